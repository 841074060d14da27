import { ArrowRight, CircleAlert, CircleCheck, FileSpreadsheet, ShieldCheck, Smartphone } from 'lucide-react';
import { type Ref, useLayoutEffect, useRef, useState } from 'react';
import { build_contact_candidates, type ContactCandidate } from '../contacts/contact_candidates';
import { ContactsImportSheet } from '../contacts/ContactsImportSheet';
import { DEMO_ADDRESS_BOOK, DEMO_ROSTER_EXISTING_FRIENDS } from '../contacts/demo_address_book';
import { present_outcome } from '../lib/present_outcome';
import { useInFlight } from '../lib/use_in_flight';
import { import_roster_csv } from '../net/rest_client';
import { type ImportResult, contacts_imported, import_failed, import_succeeded } from './import_outcome';
import { ROSTER_SAMPLE_CSV } from './roster_sample';
import { RosterPreviewTable, RosterWarnings } from './RosterPreview';
import { useRosterText } from './use_roster_text';

export interface RosterImportViewProps {
  userId: string;
  onImportComplete?: () => void;
}

function ResultBox({ result, boxRef }: { result: ImportResult; boxRef: Ref<HTMLDivElement> }) {
  const Icon = result.failed ? CircleAlert : CircleCheck;
  return (
    <div
      ref={boxRef}
      role={result.failed ? 'alert' : 'status'}
      tabIndex={-1}
      className={`flex items-center gap-2 p-3 rounded-xl border text-sm ${result.failed ? 'bg-amber-500/10 border-amber-500/30 text-amber-300' : 'bg-emerald-500/10 border-emerald-500/30 text-emerald-300'}`}
      data-testid="roster-result"
    >
      <Icon className="w-4 h-4 shrink-0" aria-hidden />
      <span>{result.message}</span>
    </div>
  );
}

function ContactsCard({ onLaunch }: { onLaunch: () => void }) {
  return (
    // The glass panel's own background and border come after the utilities; the card's tint must override them.
    <section className="glass-panel rounded-2xl p-6 !bg-gradient-to-br from-indigo-500/15 to-sky-500/10 !border-sky-500/30">
      <div className="flex flex-col sm:flex-row sm:items-center gap-4">
        <div className="w-12 h-12 shrink-0 rounded-xl bg-sky-500/15 border border-sky-500/30 flex items-center justify-center">
          <Smartphone className="w-6 h-6 text-sky-300" aria-hidden />
        </div>
        <div className="flex-1 min-w-0 space-y-1">
          <div className="flex flex-wrap items-center gap-2">
            <h2 className="text-lg font-bold text-white">Native Mobile Contacts Import</h2>
            <span className="flex items-center gap-1 px-2 py-0.5 rounded-full bg-emerald-500/10 border border-emerald-500/25 text-[11px] font-semibold text-emerald-300">
              <ShieldCheck className="w-3 h-3" aria-hidden />
              100% On-Device / Zero-PII
            </span>
          </div>
          <p className="text-sm text-slate-400">
            Parse contacts from iOS <code className="font-mono text-sky-300">CNContactStore</code> and Android{' '}
            <code className="font-mono text-sky-300">ContactsContract</code> with duplicate detection.
          </p>
        </div>
        <button
          type="button"
          onClick={onLaunch}
          className="flex items-center justify-center gap-2 px-4 py-2.5 rounded-xl text-sm font-semibold text-white bg-gradient-to-r from-indigo-500 to-sky-500 shadow-lg shadow-sky-500/20 hover:brightness-110"
        >
          <Smartphone className="w-4 h-4" aria-hidden />
          Launch Contacts Modal
        </button>
      </div>
    </section>
  );
}

/** Paste a roster, see how each line reads, send it; the server parses the text again itself. */
export function RosterImportView({ userId, onImportComplete }: RosterImportViewProps) {
  const { text: csvText, parsed, change: setCsvText } = useRosterText(ROSTER_SAMPLE_CSV);
  const { busy: importing, run } = useInFlight();
  const [result, setResult] = useState<ImportResult | null>(null);
  const [sheetOpen, setSheetOpen] = useState(false);
  const [candidates] = useState(() => build_contact_candidates(DEMO_ADDRESS_BOOK));
  const { entries, errors } = parsed;
  const resultBox = useRef<HTMLDivElement>(null);

  // The words may land far from the press that made them: below the contacts modal's opener, or
  // above an Import button at the foot of a small window. A new result is a new object, so the
  // same words twice are brought before the user twice. This runs after a closing modal has handed
  // the focus back to its opener, so the words keep it.
  useLayoutEffect(() => {
    if (result && resultBox.current) return present_outcome(resultBox.current);
  }, [result]);
  // A big text's parse is still on its way: what shows belongs to the text before.
  const stale = parsed.text !== csvText;

  // What is sent is the text of the parse the button counted, never a text it has not read yet;
  // the request and its messages keep it, whatever is typed meanwhile.
  function submit() {
    const { text, entries: sent } = parsed;
    if (sent.length === 0) return;
    return run(async () => {
      setResult(null);
      try {
        const answer = await import_roster_csv(userId, text);
        setResult(import_succeeded(answer, sent.length));
        onImportComplete?.();
      } catch (error) {
        setResult(import_failed(error));
      }
    });
  }

  function import_contacts(selected: ContactCandidate[]) {
    setSheetOpen(false);
    setResult(contacts_imported(selected.length));
  }

  return (
    <div className="max-w-4xl mx-auto py-8 px-4 space-y-6">
      <ContactsCard onLaunch={() => setSheetOpen(true)} />
      <section className="glass-panel rounded-2xl p-6 space-y-5">
        <div className="flex items-center gap-4">
          <div className="w-12 h-12 shrink-0 rounded-xl bg-blue-500/15 border border-blue-500/30 flex items-center justify-center">
            <FileSpreadsheet className="w-6 h-6 text-blue-300" aria-hidden />
          </div>
          <div>
            <h2 className="text-lg font-bold text-white">Batch Spreadsheet / CSV Importer</h2>
            <p className="text-sm text-slate-400">Import your friends roster at once (3 Columns: Name, City, Birthday)</p>
          </div>
        </div>
        <div className="flex flex-col gap-4">
          <div className="flex items-center justify-between">
            <label htmlFor="roster-csv" className="text-sm font-semibold text-slate-300">
              Paste CSV or Edit Below:
            </label>
            <button type="button" onClick={() => setCsvText(ROSTER_SAMPLE_CSV)} className="text-xs font-semibold text-sky-400 hover:text-sky-300 hover:underline">
              Reset to Sample
            </button>
          </div>
          <textarea
            id="roster-csv"
            rows={6}
            value={csvText}
            onChange={(event) => setCsvText(event.target.value)}
            spellCheck={false}
            className="w-full p-3 rounded-xl bg-black/30 border border-white/10 font-mono text-sm text-slate-200 focus:outline-none focus:border-sky-500/50 custom-scrollbar"
          />
          {errors.length > 0 && (
            <div className={stale ? 'opacity-60' : undefined} aria-busy={stale}>
              <RosterWarnings errors={errors} />
            </div>
          )}
          {entries.length > 0 && (
            <div className={`space-y-2 ${stale ? 'opacity-60' : ''}`} aria-busy={stale}>
              <p className="text-sm font-semibold text-slate-300">{`Parsed Friends Preview (${entries.length} valid records):`}</p>
              <RosterPreviewTable entries={entries} />
            </div>
          )}
          {result && <ResultBox result={result} boxRef={resultBox} />}
          <button
            type="button"
            onClick={submit}
            disabled={importing || stale || entries.length === 0}
            className="w-full flex items-center justify-center gap-2 py-3 rounded-xl text-sm font-bold text-white bg-gradient-to-r from-[#5865F2] to-[#38BDF8] shadow-lg shadow-sky-500/20 disabled:opacity-50"
          >
            {importing ? 'Importing...' : stale ? 'Reading sheet…' : `Import ${entries.length} Friends to Directory`}
            <ArrowRight className="w-4 h-4" aria-hidden />
          </button>
        </div>
      </section>
      {sheetOpen && (
        <ContactsImportSheet
          isOpen
          candidates={candidates}
          existingFriends={DEMO_ROSTER_EXISTING_FRIENDS}
          onClose={() => setSheetOpen(false)}
          onImport={import_contacts}
        />
      )}
    </div>
  );
}
