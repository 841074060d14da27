export interface TimeDisplayProps {
  timeStr: string;
  offsetStr?: string;
  ringColorHex?: string;
  size?: 'sm' | 'md' | 'lg';
  className?: string;
}

const TIME_SIZES = { sm: 'text-xs', md: 'text-base', lg: 'text-xl' } as const;

export function TimeDisplay({ timeStr, offsetStr, ringColorHex = '#38BDF8', size = 'md', className = '' }: TimeDisplayProps) {
  return (
    <div className={`text-right ${className}`}>
      <div className={`font-mono font-bold tabular-nums ${TIME_SIZES[size] ?? TIME_SIZES.md}`} style={{ color: ringColorHex }}>
        {timeStr}
      </div>
      {offsetStr && <div className={`font-mono text-slate-400 ${size === 'sm' ? 'text-[9px]' : 'text-xs'}`}>{offsetStr}</div>}
    </div>
  );
}
