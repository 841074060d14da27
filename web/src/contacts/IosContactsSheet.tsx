import { Check } from 'lucide-react';
import { BOTTOM_SHEET_HEIGHT, ContactRows, SheetDialog, SheetSearchField, sheet_font, switcher_band } from './sheet_parts';
import { type SelectionShownAt, type SheetView, initials, select_all_label } from './sheet_view';

const IOS_FONT = sheet_font('-apple-system', 'BlinkMacSystemFont', '"SF Pro Text"', '"SF Pro Display"');

export function IosContactsSheet({ view, importRef, firstRowRef }: { view: SheetView } & SelectionShownAt) {
  return (
    <SheetDialog
      titleId="ios-sheet-title"
      onClose={view.onClose}
      overlayClassName="bg-black/80"
      className={`flex-col items-center justify-end ${switcher_band(view)}`}
      fontFamily={IOS_FONT}
    >
      {view.switcher}
      <div className={`w-full max-w-md ${BOTTOM_SHEET_HEIGHT} flex flex-col bg-[#1C1C1E] rounded-t-[36px] text-white overflow-hidden`}>
        <div className="flex justify-center pt-2 pb-1">
          <div className="w-10 h-[5px] rounded-full bg-[#48484A]" />
        </div>
        <div className="grid grid-cols-[1fr_auto_1fr] items-center px-4 py-3">
          <button type="button" onClick={view.onClose} className="justify-self-start text-[17px] text-[#0A84FF]">
            Cancel
          </button>
          <h2 id="ios-sheet-title" className="text-[17px] font-semibold">
            Import Contacts
          </h2>
          <button
            ref={importRef}
            type="button"
            onClick={view.onImport}
            disabled={!view.canImport}
            className="justify-self-end text-[17px] font-semibold text-[#0A84FF] disabled:text-[#0A84FF]/40"
          >
            {`Done (${view.selectedCount})`}
          </button>
        </div>
        <div className="px-4 pb-3">
          <SheetSearchField
            view={view}
            placeholder="Search"
            className="gap-2 h-9 px-2.5 rounded-[10px] bg-[#2C2C2E] text-[#8E8E93]"
            iconClassName="w-4 h-4"
            inputClassName="text-[17px] text-white placeholder-[#8E8E93]"
          />
        </div>
        <div className="flex-1 min-h-0 overflow-y-auto custom-scrollbar px-4 pb-4">
          <div className="flex items-center justify-between px-4 pb-1.5 pt-2">
            <h3 className="text-[13px] uppercase text-[#8E8E93]">Contacts with Birthdays</h3>
            <button type="button" onClick={view.onToggleAll} className="text-[13px] text-[#0A84FF]">
              {select_all_label(view)}
            </button>
          </div>
          <div className="rounded-xl bg-[#2C2C2E] divide-y divide-[#3A3A3C] overflow-hidden">
            <ContactRows view={view} firstRowRef={firstRowRef} className={() => 'flex items-center gap-3 px-4 py-2.5 active:bg-white/5'}>
              {({ candidate, name, birthday, selected, isDuplicate }) => (
                <>
                  <span className="w-10 h-10 shrink-0 rounded-full bg-gradient-to-br from-[#6366F1] to-[#38BDF8] flex items-center justify-center text-[15px] font-semibold">
                    {initials(name)}
                  </span>
                  <span className="flex-1 min-w-0">
                    <span className="flex items-center gap-2">
                      <span className="text-[17px] truncate">{name}</span>
                      {isDuplicate && (
                        <span className="px-1.5 py-0.5 rounded-md bg-[#FF9F0A]/20 text-[#FF9F0A] text-[11px] font-semibold">In Vault</span>
                      )}
                    </span>
                    <span className="block text-[13px] text-[#8E8E93] truncate">
                      {[birthday && `🎂 ${birthday}`, candidate.city_name && `· ${candidate.city_name}`].filter(Boolean).join(' ')}
                    </span>
                  </span>
                  {selected ? (
                    <span className="w-6 h-6 shrink-0 rounded-full bg-[#0A84FF] flex items-center justify-center">
                      <Check className="w-4 h-4 text-white" strokeWidth={3} aria-hidden />
                    </span>
                  ) : (
                    <span className="w-6 h-6 shrink-0 rounded-full border-2 border-[#48484A]" />
                  )}
                </>
              )}
            </ContactRows>
          </div>
          <p className="px-4 pt-2 text-[13px] leading-snug text-[#8E8E93]">
            Quorvant parses contacts directly on this iPhone to show local times in Discord. Contact details never leave your hardware.
          </p>
        </div>
        <div className="flex justify-center pb-2 pt-1">
          <div className="w-32 h-[5px] rounded-full bg-white/60" />
        </div>
      </div>
    </SheetDialog>
  );
}
