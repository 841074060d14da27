import { Check } from 'lucide-react';
import { BOTTOM_SHEET_HEIGHT, ContactRows, SheetDialog, SheetSearchField, sheet_font, switcher_band } from './sheet_parts';
import type { SheetView } from './sheet_view';

export function AndroidContactsSheet({ view }: { view: SheetView }) {
  return (
    <SheetDialog
      titleId="android-sheet-title"
      onClose={view.onClose}
      overlayClassName="bg-black/80"
      className={`flex-col items-center justify-end ${switcher_band(view)}`}
      fontFamily={sheet_font('Roboto')}
    >
      {view.switcher}
      <div className={`w-full max-w-md ${BOTTOM_SHEET_HEIGHT} flex flex-col bg-[#1E1F25] rounded-t-[28px] text-[#E3E2E9] overflow-hidden`}>
        <div className="flex justify-center pt-3 pb-2">
          <div className="w-8 h-1 rounded-full bg-[#44474E]" />
        </div>
        <div className="px-6 pt-2 pb-4">
          <h2 id="android-sheet-title" className="text-2xl">
            Import contacts
          </h2>
          <p className="mt-1 text-sm text-[#C4C6D0]">Select friends to save to your local vault. Kept 100% on this phone.</p>
        </div>
        <div className="px-6 pb-4">
          <SheetSearchField
            view={view}
            placeholder="Search contacts"
            className="gap-3 h-12 px-4 rounded-full bg-[#2B2D35] text-[#C4C6D0]"
            iconClassName="w-5 h-5"
            inputClassName="text-base text-[#E3E2E9] placeholder-[#C4C6D0]"
          />
        </div>
        <div className="flex-1 min-h-0 overflow-y-auto custom-scrollbar px-4 space-y-2">
          <ContactRows
            view={view}
            className={(selected) =>
              `flex items-center gap-4 p-4 rounded-2xl border ${selected ? 'bg-[#2B2D35] border-[#A8C7FA]/30' : 'bg-[#25272F] border-transparent'}`
            }
          >
            {({ candidate, name, birthday, selected, isDuplicate }) => (
              <>
                {selected ? (
                  <span className="w-5 h-5 shrink-0 rounded-[4px] bg-[#A8C7FA] flex items-center justify-center">
                    <Check className="w-4 h-4 text-[#042F64]" strokeWidth={3} aria-hidden />
                  </span>
                ) : (
                  <span className="w-5 h-5 shrink-0 rounded-[4px] border-2 border-[#8E9099]" />
                )}
                <span className="flex-1 min-w-0">
                  <span className="flex items-center gap-2">
                    <span className="text-base truncate">{name}</span>
                    {isDuplicate && <span className="px-2 py-0.5 rounded-md bg-[#4D3A1F] text-[#FFDCC2] text-xs font-medium">Already saved</span>}
                  </span>
                  <span className="mt-1 flex flex-wrap items-center gap-2 text-xs text-[#C4C6D0]">
                    {birthday && <span className="px-2 py-0.5 rounded-lg border border-[#44474E]">{`🎂 ${birthday}`}</span>}
                    {candidate.city_name && <span>{candidate.city_name}</span>}
                  </span>
                </span>
              </>
            )}
          </ContactRows>
        </div>
        <div className="flex items-center gap-3 px-6 pt-4 pb-3">
          <button type="button" onClick={view.onClose} className="px-4 h-10 rounded-full text-sm font-medium text-[#A8C7FA]">
            Cancel
          </button>
          <button
            type="button"
            onClick={view.onImport}
            disabled={!view.canImport}
            className="flex-1 h-10 rounded-full bg-[#A8C7FA] text-[#042F64] text-sm font-medium disabled:opacity-40"
          >
            {`Import (${view.selectedCount})`}
          </button>
        </div>
        <div className="flex justify-center pb-2">
          <div className="w-28 h-1 rounded-full bg-[#E3E2E9]/40" />
        </div>
      </div>
    </SheetDialog>
  );
}
