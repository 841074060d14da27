import { Cake } from 'lucide-react';

export interface BirthdayBadgeProps {
  badgeLabel: string;
  month?: number;
  day?: number;
  className?: string;
}

export function BirthdayBadge({ badgeLabel, month, day, className = '' }: BirthdayBadgeProps) {
  if (!badgeLabel) return null;
  return (
    <span
      className={`inline-flex items-center space-x-1 px-2 py-0.5 rounded-full bg-gradient-to-r from-pink-500/20 to-amber-500/20 border border-pink-500/30 text-amber-200 text-[11px] font-semibold shadow-sm ${className}`}
    >
      <Cake className="w-3 h-3 text-pink-400" aria-hidden="true" />
      <span>{badgeLabel}</span>
      {/* Zero is a date the record did not give. */}
      {(month ?? 0) > 0 && (day ?? 0) > 0 && (
        <span className="text-slate-400 text-[10px] ml-1">
          ({month}/{day})
        </span>
      )}
    </span>
  );
}
