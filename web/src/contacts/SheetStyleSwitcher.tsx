import { useSidewaysScroll } from '../lib/use_sideways_scroll';
import type { SheetStyle } from './sheet_view';

const BUTTONS: readonly [SheetStyle, string][] = [
  ['ios', '\uF8FF iOS Sheet'],
  ['android', '🤖 Android M3'],
  ['macos', '🖥️ macOS Sheet'],
  ['web', '🌐 Web Modal'],
];

export function SheetStyleSwitcher({ active, onSelect }: { active: string; onSelect: (style: SheetStyle) => void }) {
  const { rowRef, onFocus } = useSidewaysScroll();
  // Centred within the screen's margins: on a phone it scrolls sideways instead of clipping both ends,
  // and stays one row high so it covers no more of the sheet's header than it does on a desktop.
  return (
    <div
      ref={rowRef}
      onFocus={onFocus}
      className="absolute top-4 inset-x-4 mx-auto w-max max-w-[calc(100%-2rem)] z-50 flex items-center gap-1 p-1 overflow-x-auto [scrollbar-width:none] rounded-full bg-black/60 backdrop-blur-md border border-white/15 text-xs whitespace-nowrap"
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
