import { Coffee, Sparkles, Star, X } from 'lucide-react';
import type { Ref } from 'react';
import type { MilestoneOffer } from './usage_record';

export interface MilestoneBannerProps {
  milestone: MilestoneOffer;
  onDismiss: () => void;
  onOpenPatronage?: (tier: string) => void;
  ref?: Ref<HTMLElement>;
}

function TipButton({ tier, onOpen }: { tier: string; onOpen: (tier: string) => void }) {
  const Icon = tier === 'coffee_tip' ? Coffee : Star;
  return (
    <button
      type="button"
      onClick={() => onOpen(tier)}
      className="px-4 py-2 rounded-xl bg-gradient-to-r from-amber-500 to-amber-600 hover:from-amber-400 hover:to-amber-500 text-black text-xs font-bold shadow-lg shadow-amber-500/20 flex items-center space-x-1.5 transition-all"
    >
      <Icon className="w-3.5 h-3.5 fill-black/20" aria-hidden="true" />
      <span>{tier === 'coffee_tip' ? 'Coffee Tip ($2.99)' : 'Annual Backer ($4.99)'}</span>
    </button>
  );
}

export function MilestoneBanner({ milestone, onDismiss, onOpenPatronage, ref }: MilestoneBannerProps) {
  return (
    <section
      ref={ref}
      aria-label="Anniversary Milestone"
      className="relative overflow-hidden rounded-2xl bg-gradient-to-r from-amber-500/15 via-sky-500/10 to-indigo-500/15 border border-amber-500/30 p-4 sm:p-5 shadow-xl shadow-amber-500/5 transition-all select-none"
    >
      <div className="absolute -top-12 -right-12 w-32 h-32 rounded-full bg-amber-400/10 blur-2xl pointer-events-none" />
      <button
        type="button"
        aria-label="Dismiss milestone"
        onClick={onDismiss}
        className="absolute top-3 right-3 text-slate-400 hover:text-white p-1 rounded-full bg-white/5 hover:bg-white/10 transition-colors"
      >
        <X className="w-4 h-4" aria-hidden="true" />
      </button>
      <div className="flex flex-col sm:flex-row items-start sm:items-center justify-between gap-4">
        <div className="space-y-1.5 max-w-xl">
          <div className="flex items-center space-x-2">
            <span className="inline-flex items-center space-x-1 px-2.5 py-0.5 rounded-full text-[11px] font-bold bg-amber-500/20 text-amber-300 border border-amber-500/30">
              <Sparkles className="w-3 h-3 text-amber-300" aria-hidden="true" />
              <span>{milestone.isSupporter ? 'Valued Patron' : 'Usage Milestone'}</span>
            </span>
            <span className="text-xs text-slate-400">{milestone.activeDaysCount} active days</span>
          </div>
          <h3 className="text-base sm:text-lg font-bold text-white tracking-tight">{milestone.title}</h3>
          <p className="text-xs sm:text-sm text-slate-300 leading-relaxed">{milestone.message}</p>
        </div>
        <div className="flex items-center space-x-2.5 shrink-0 self-end sm:self-center">
          {milestone.isSupporter ? (
            <button
              type="button"
              onClick={onDismiss}
              className="px-4 py-2 rounded-xl bg-white/10 hover:bg-white/15 text-white text-xs font-semibold border border-white/10 transition-colors"
            >
              Thank You! Close
            </button>
          ) : (
            <>
              <button
                type="button"
                onClick={onDismiss}
                className="px-3.5 py-2 rounded-xl text-slate-400 hover:text-white text-xs font-medium hover:bg-white/5 transition-colors"
              >
                Maybe Later
              </button>
              {onOpenPatronage && <TipButton tier={milestone.suggestedTier} onOpen={onOpenPatronage} />}
            </>
          )}
        </div>
      </div>
    </section>
  );
}
