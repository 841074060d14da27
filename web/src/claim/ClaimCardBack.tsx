import type { Ref } from 'react';
import { CircleCheck, Copy, ExternalLink, Globe, RotateCcw, Sparkles } from 'lucide-react';
import { DOWNLOAD_LINK } from './claim_form';
import { type ClaimPreview, NameInLine } from './ClaimCardFront';
import { type CopyOutcome, useCopyFeedback } from './useCopyFeedback';

export interface ClaimCardBackProps {
  brandName: string;
  hidden: boolean;
  inviterName: string;
  city: string;
  cardLink: string;
  preview: ClaimPreview;
  /** The face and its heading, which the view brings before the user once the card is saved. */
  faceRef?: Ref<HTMLDivElement>;
  headingRef?: Ref<HTMLHeadingElement>;
  onEdit: () => void;
  onWithdraw: () => void;
}

const COPY_LABELS: Record<CopyOutcome, string> = {
  idle: 'Copy',
  copied: 'Copied!',
  failed: 'Copy blocked',
};

export function ClaimCardBack({
  brandName,
  hidden,
  inviterName,
  city,
  cardLink,
  preview,
  faceRef,
  headingRef,
  onEdit,
  onWithdraw,
}: ClaimCardBackProps) {
  const [copyOutcome, copy] = useCopyFeedback();
  return (
    <div
      ref={faceRef}
      className="card-back absolute top-0 left-0 w-full glass-panel rounded-3xl p-6 sm:p-7 shadow-2xl border border-white/10 overflow-hidden"
      aria-hidden={hidden}
      inert={hidden}
      data-testid="claim-back"
    >
      <div className="flex flex-col items-center text-center">
        <div className="w-14 h-14 rounded-full bg-emerald-500/15 border border-emerald-500/30 flex items-center justify-center mb-3">
          <CircleCheck className="w-7 h-7 text-emerald-400" aria-hidden="true" />
        </div>
        <div className="text-[10px] font-semibold uppercase tracking-widest text-emerald-400">Friend Card Synced</div>
        <h2 ref={headingRef} tabIndex={-1} className="mt-1 text-xl font-extrabold text-white tracking-tight">
          Your Card is Saved! 🎉
        </h2>
        <p className="mt-2 w-full text-sm text-slate-300 leading-relaxed" data-testid="claim-synced-sentence">
          <NameInLine name={inviterName}>
            <strong className="text-white">{inviterName}</strong>&apos;s
          </NameInLine>{' '}
          companion is now synced with your local time in{' '}
          <strong className="text-white">{city}</strong> ({preview.localTime} {preview.circadian.emoji}).
        </p>
      </div>

      <div className="mt-5 p-4 rounded-2xl bg-black/30 border border-white/10 space-y-2.5">
        <div className="flex items-center justify-between">
          <label htmlFor="claim-card-link" className="flex items-center space-x-1.5 text-xs font-semibold text-slate-200">
            <Globe className="w-3.5 h-3.5 text-brand-sky" aria-hidden="true" />
            <span>Your Reusable Card Link</span>
          </label>
          <span className="text-[10px] text-slate-500">Save to bookmarks</span>
        </div>
        <div className="flex items-center gap-2">
          <input
            id="claim-card-link"
            type="text"
            readOnly
            value={cardLink}
            onClick={(event) => event.currentTarget.select()}
            className="flex-1 min-w-0 px-3 py-2 rounded-xl bg-black/40 border border-white/10 font-mono text-xs text-sky-300 focus:outline-none"
          />
          <button
            type="button"
            onClick={() => void copy(cardLink)}
            className="shrink-0 flex items-center space-x-1.5 px-3 py-2 rounded-xl bg-white/10 border border-white/10 text-xs font-semibold text-white hover:bg-white/15 transition-colors"
          >
            <Copy className="w-3.5 h-3.5" aria-hidden="true" />
            <span aria-live="polite">{COPY_LABELS[copyOutcome]}</span>
          </button>
        </div>
        <p className="text-[11px] text-slate-400 leading-snug">
          If you travel or move, reopen this link to update your city. All linked companions update automatically!
        </p>
      </div>

      <div className="mt-4 grid grid-cols-2 gap-3">
        <button
          type="button"
          onClick={onEdit}
          className="flex items-center justify-center space-x-1.5 px-3 py-2.5 rounded-xl bg-white/5 border border-white/10 text-xs font-semibold text-slate-200 hover:bg-white/10 transition-colors"
        >
          <RotateCcw className="w-3.5 h-3.5" aria-hidden="true" />
          <span>Edit Details</span>
        </button>
        <button
          type="button"
          onClick={onWithdraw}
          className="px-3 py-2.5 rounded-xl bg-rose-500/10 border border-rose-500/25 text-xs font-semibold text-rose-300 hover:bg-rose-500/20 transition-colors"
        >
          Withdraw Card
        </button>
      </div>

      <div className="mt-5 p-4 rounded-2xl bg-gradient-to-br from-brand-blurple/15 via-brand-sky/10 to-transparent border border-brand-sky/20">
        <div className="flex items-start space-x-3">
          <div className="w-9 h-9 shrink-0 rounded-xl bg-brand-halverin flex items-center justify-center shadow-lg shadow-sky-500/20">
            <Sparkles className="w-4 h-4 text-white" aria-hidden="true" />
          </div>
          <div>
            <div className="text-sm font-bold text-white">Want this for your own squad?</div>
            <div className="text-xs text-slate-400 leading-snug">
              Track your cross-border friends across timezones with zero idle clutter.
            </div>
          </div>
        </div>
        <a
          href={DOWNLOAD_LINK}
          target="_blank"
          rel="noopener noreferrer"
          className="mt-3 w-full flex items-center justify-center space-x-1.5 px-4 py-2.5 rounded-xl bg-brand-halverin text-white text-xs font-bold border border-white/20 hover:brightness-110 transition-all"
        >
          <span>Get {brandName} for Discord &amp; Mobile</span>
          <ExternalLink className="w-3.5 h-3.5" aria-hidden="true" />
        </a>
        <div className="mt-2.5 flex items-center justify-between text-[10px] text-slate-500">
          <span>Free on iOS · Android · macOS · Windows</span>
          <span className="text-emerald-400/80 font-semibold">Zero Cloud DB</span>
        </div>
      </div>
    </div>
  );
}
