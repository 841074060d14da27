import type { SheetStyle } from './sheet_view';

const BUTTONS: readonly [SheetStyle, string][] = [
  ['ios', '\uF8FF iOS Sheet'],
  ['android', '🤖 Android M3'],
  ['macos', '🖥️ macOS Sheet'],
  ['web', '🌐 Web Modal'],
];

export function SheetStyleSwitcher({ active, onSelect }: { active: string; onSelect: (style: SheetStyle) => void }) {
  return (
    <div
      className="absolute top-4 left-1/2 -translate-x-1/2 z-50 flex items-center gap-1 p-1 rounded-full bg-black/60 backdrop-blur-md border border-white/15 text-xs whitespace-nowrap"
      data-testid="sheet-style-switcher"
    >
      {BUTTONS.map(([style, label]) => (
        <button
          key={style}
          type="button"
          aria-pressed={style === active}
          onClick={() => onSelect(style)}
          className={`px-3 py-1.5 rounded-full transition-colors ${style === active ? 'bg-white/20 text-white font-semibold' : 'text-slate-400 hover:text-white'}`}
        >
          {label}
        </button>
      ))}
    </div>
  );
}
