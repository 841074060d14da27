import { ContactRows, SheetDialog, sheet_font } from './sheet_parts';
import { type SelectionShownAt, type SheetView, select_all_label } from './sheet_view';

const MAC_FONT = sheet_font('-apple-system', 'BlinkMacSystemFont', '"SF Pro Text"');
const MENU_ITEMS = ['File', 'Edit', 'Contacts', 'Window', 'Help'];
const WINDOW_DOTS = ['bg-[#FF5F56] border-[#E0443E]', 'bg-[#FFBD2E] border-[#DEA123]', 'bg-[#27C93F] border-[#1AAB29]'];

export function MacosContactsSheet({ view, importRef, firstRowRef }: { view: SheetView } & SelectionShownAt) {
  return (
    <SheetDialog
      titleId="macos-sheet-title"
      onClose={view.onClose}
      overlayClassName="bg-gradient-to-br from-[#1E2333] via-[#0F131D] to-[#080A10] text-slate-100"
      className="flex-col"
      fontFamily={MAC_FONT}
    >
      {/* As on a narrow Mac screen, the menus that do not fit beside the status items give way
          whole: they wrap onto a second line that the bar's height hides, never half drawn. */}
      <div className="h-7 shrink-0 flex items-center gap-4 px-4 whitespace-nowrap bg-black/30 backdrop-blur-md text-[13px] text-white/90">
        <div className="flex-1 min-w-0 h-7 flex flex-wrap content-start gap-x-4 leading-7 overflow-hidden">
          <span aria-hidden>{'\uF8FF'}</span>
          <span className="font-bold">Quorvant</span>
          {MENU_ITEMS.map((item) => (
            <span key={item}>{item}</span>
          ))}
        </div>
        <span>100%</span>
        <span>{'Tue Oct 13 \u00A09:41 AM'}</span>
      </div>
      {view.switcher}
      {/* Its padding keeps the window's title clear of the switcher, which lies over the menu bar. */}
      <div className="flex-1 flex px-3 sm:px-6 py-8">
        <div className="m-auto w-full max-w-xl flex flex-col rounded-xl bg-[#1E2028]/95 backdrop-blur-xl border border-white/10 shadow-2xl shadow-black/70 overflow-hidden">
          {/* The title is centred between the dots and a blank as wide, and wraps in a narrow window rather than lose its end. */}
          <div className="min-h-10 shrink-0 flex items-center gap-2 px-3 py-1.5 sm:px-4 bg-white/5 border-b border-black/40">
            <div className="w-14 shrink-0 flex items-center gap-2">
              {WINDOW_DOTS.map((colours) => (
                <span key={colours} className={`w-3 h-3 rounded-full border ${colours}`} />
              ))}
            </div>
            <h2 id="macos-sheet-title" className="flex-1 min-w-0 text-center text-[13px] leading-4 font-semibold text-white/85 text-balance">
              Quorvant — Import Contacts (Apple Contacts)
            </h2>
            <span className="w-14 shrink-0" aria-hidden />
          </div>
          <div className="flex items-center justify-between px-4 py-2 border-b border-white/5 text-[11px] font-semibold tracking-wide text-slate-400">
            <span>{`DISCOVERED CONTACTS (${view.listed.length})`}</span>
            <button type="button" onClick={view.onToggleAll} className="text-[#0A84FF]">
              {select_all_label(view)}
            </button>
          </div>
          <div className="max-h-[50vh] overflow-y-auto custom-scrollbar py-1">
            <ContactRows
              view={view}
              firstRowRef={firstRowRef}
              checkboxClassName="w-4 h-4 shrink-0 accent-[#0A84FF]"
              className={(selected) => `flex items-center gap-3 mx-2 px-3 py-2 rounded-md ${selected ? 'bg-[#0A84FF]/20' : 'hover:bg-white/5'}`}
            >
              {({ candidate, name, birthday, isDuplicate }) => (
                <>
                  <span className="flex-1 min-w-0 flex items-center gap-2">
                    <span className="text-sm truncate">{name}</span>
                    {isDuplicate && (
                      <span className="px-1.5 py-0.5 rounded bg-amber-500/15 text-amber-300 text-[10px] font-semibold">Already in Vault</span>
                    )}
                  </span>
                  <span className="shrink-0 font-mono text-xs text-slate-400">
                    {[birthday && `🎂 ${birthday}`, candidate.city_name].filter(Boolean).join('  ')}
                  </span>
                </>
              )}
            </ContactRows>
          </div>
          <div className="flex items-center gap-3 px-4 py-3 border-t border-white/5 bg-black/10">
            <span className="flex-1 text-[11px] text-slate-500">Kept 100% on this Mac · Apple Contacts never leave your computer</span>
            <button type="button" onClick={view.onClose} className="px-3 py-1 rounded-md bg-white/10 text-[13px] hover:bg-white/15">
              Cancel
            </button>
            <button
              ref={importRef}
              type="button"
              onClick={view.onImport}
              disabled={!view.canImport}
              className="px-3 py-1 rounded-md bg-[#0A84FF] text-[13px] font-medium text-white disabled:opacity-40"
            >
              {`Import (${view.selectedCount})`}
            </button>
          </div>
        </div>
      </div>
    </SheetDialog>
  );
}
