import { ArrowRight, Cake, MapPin, ShieldCheck, Users, X } from 'lucide-react';
import { ContactRows, SheetDialog } from './sheet_parts';
import { type SelectionShownAt, type SheetView, select_all_label } from './sheet_view';

function import_label(view: SheetView): string {
  if (view.isImporting) return 'Importing...';
  const n = view.selectedCount;
  return `Import ${n} Contact${n === 1 ? '' : 's'}`;
}

export function WebContactsSheet({ view, importRef, firstRowRef }: { view: SheetView } & SelectionShownAt) {
  return (
    // The list's own cap keeps the panel within 90 % of any window high enough for its header and
    // footer; in a lower one the panel grows and the overlay scrolls. Padding as deep as the switcher
    // lets it lie over no more than the panel's top padding.
    <SheetDialog titleId="contacts-modal-title" onClose={view.onClose} overlayClassName="bg-black/75 backdrop-blur-sm" className="px-4 py-10">
      {view.switcher}
      <div className="glass-panel m-auto w-full max-w-xl flex flex-col rounded-2xl text-slate-100 overflow-hidden">
        <div className="flex items-start gap-3 p-5 border-b border-white/10">
          <div className="w-10 h-10 shrink-0 rounded-xl bg-violet-500/15 border border-violet-500/30 flex items-center justify-center">
            <Users className="w-5 h-5 text-violet-300" aria-hidden />
          </div>
          <div className="flex-1 min-w-0">
            <h2 id="contacts-modal-title" className="text-lg font-bold text-white">
              Import from Native Contacts
            </h2>
            <p className="text-xs text-slate-400">Address Book Preview • Zero-PII Cloud Transmission</p>
          </div>
          <button
            type="button"
            onClick={view.onClose}
            aria-label="Close contacts modal"
            className="p-1.5 rounded-lg text-slate-400 hover:text-white hover:bg-white/10"
          >
            <X className="w-5 h-5" aria-hidden />
          </button>
        </div>
        <div className="mx-5 mt-4 flex gap-3 p-3 rounded-xl bg-emerald-500/10 border border-emerald-500/25">
          <ShieldCheck className="w-5 h-5 shrink-0 text-emerald-400" aria-hidden />
          <div>
            <p className="text-sm font-semibold text-emerald-300">100% On-Device Personal Vault</p>
            <p className="text-xs text-emerald-100/70">
              Imported contacts are saved strictly into your private on-device vault. No phone numbers, addresses, or names are ever uploaded to
              cloud relays.
            </p>
          </div>
        </div>
        <div className="flex items-center justify-between gap-3 px-5 py-3 text-sm text-slate-300">
          <span>
            Found <strong className="text-white">{view.entries.length}</strong> contacts
            {view.duplicateCount > 0 && <span className="ml-1 text-amber-400">{`(${view.duplicateCount} already in vault)`}</span>}
          </span>
          <button type="button" onClick={view.onToggleAll} className="text-xs font-semibold text-violet-300 hover:text-violet-200">
            {select_all_label(view)}
          </button>
        </div>
        <div className="px-5 max-h-[46vh] overflow-y-auto custom-scrollbar space-y-2">
          {view.entries.length === 0 && <p className="py-8 text-center text-sm text-slate-400">No contacts with detected birthdays or cities found.</p>}
          {/* The web modal lists every entry, whatever a search typed in another style. */}
          <ContactRows
            view={view}
            entries={view.entries}
            firstRowRef={firstRowRef}
            checkboxClassName="mt-1 w-4 h-4 shrink-0 accent-violet-500"
            className={(selected) =>
              `flex items-start gap-3 p-3 rounded-xl border transition-colors ${selected ? 'bg-violet-500/10 border-violet-500/40' : 'bg-white/[0.03] border-white/10 hover:bg-white/[0.06]'}`
            }
          >
            {({ candidate, name, isDuplicate }) => (
              <span className="flex-1 min-w-0">
                <span className="flex flex-wrap items-center gap-2">
                  <span className="font-semibold text-white">{name}</span>
                  {isDuplicate && (
                    <span className="px-1.5 py-0.5 rounded-md bg-amber-500/15 border border-amber-500/30 text-amber-300 text-[10px] font-semibold">
                      Already in Vault
                    </span>
                  )}
                  <span className="px-1.5 py-0.5 rounded-md bg-white/5 border border-white/10 text-slate-400 text-[10px]">Unlinked</span>
                </span>
                <span className="mt-1 flex flex-wrap items-center gap-x-4 gap-y-1 text-xs text-slate-400">
                  {candidate.birth_month !== null && candidate.birth_day !== null && (
                    <span className="flex items-center gap-1">
                      <Cake className="w-3.5 h-3.5 text-pink-400" aria-hidden />
                      {`${candidate.birth_month}/${candidate.birth_day}`}
                      {candidate.birth_year !== null && ` (${candidate.birth_year})`}
                    </span>
                  )}
                  {candidate.city_name !== null && (
                    <span className="flex items-center gap-1">
                      <MapPin className="w-3.5 h-3.5 text-sky-400" aria-hidden />
                      {candidate.city_name}
                      {candidate.iana_timezone && <span className="font-mono text-sky-300/80">{`(${candidate.iana_timezone})`}</span>}
                    </span>
                  )}
                </span>
              </span>
            )}
          </ContactRows>
        </div>
        <div className="flex items-center justify-between gap-3 p-5 mt-2 border-t border-white/10">
          <span className="text-sm text-slate-400">
            <strong className="text-white">{view.selectedCount}</strong> of {view.entries.length} selected
          </span>
          <div className="flex items-center gap-2">
            <button
              type="button"
              onClick={view.onClose}
              disabled={view.isImporting}
              className="px-4 py-2 rounded-xl text-sm font-semibold text-slate-300 hover:bg-white/5 disabled:opacity-50"
            >
              Cancel
            </button>
            <button
              ref={importRef}
              type="button"
              onClick={view.onImport}
              disabled={!view.canImport}
              className="flex items-center gap-2 px-4 py-2 rounded-xl text-sm font-semibold text-white bg-gradient-to-r from-violet-600 to-sky-500 shadow-lg shadow-violet-500/20 disabled:opacity-50"
            >
              {import_label(view)}
              <ArrowRight className="w-4 h-4" aria-hidden />
            </button>
          </div>
        </div>
      </div>
    </SheetDialog>
  );
}
