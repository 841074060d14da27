import { Clock } from 'lucide-react';

export type ChipPlacement = 'header' | 'row' | 'card';

export interface CountdownChipProps {
  seconds: number;
  onExtend?: () => void;
  placement: ChipPlacement;
}

/** The seconds left of a one-to-one glance, in the header or, when the header is hidden, in each row. */
export function CountdownChip({ seconds, onExtend, placement }: CountdownChipProps) {
  const inHeader = placement === 'header';
  const padding = inHeader ? 'px-1.5 py-0.5' : 'px-1 py-0.2';
  const margin = placement === 'card' ? ' mr-1' : '';
  return (
    <span
      className={`flex items-center space-x-1 bg-sky-500/20 text-sky-300 ${padding} rounded text-[10px] font-mono border border-sky-500/30${margin}`}
    >
      <Clock className={inHeader ? 'w-3 h-3 text-sky-400' : 'w-2.5 h-2.5 text-sky-400'} aria-hidden="true" />
      <span>{seconds}s</span>
      {onExtend && (
        <button
          type="button"
          title="Add 180s (+3m)"
          onClick={onExtend}
          className="ml-0.5 px-1 rounded bg-sky-500/30 hover:bg-sky-500/50 text-sky-100 font-bold"
        >
          +3m
        </button>
      )}
    </span>
  );
}

export function shows_countdown(contextMode: string, seconds: number | null | undefined): seconds is number {
  return contextMode === 'one_on_one_zev' && typeof seconds === 'number';
}
