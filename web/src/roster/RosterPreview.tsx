import { useVirtualizer } from '@tanstack/react-virtual';
import { CircleAlert } from 'lucide-react';
import { useRef } from 'react';
import { measure_or_estimate, observe_rect_or } from '../lib/windowed_list';
import type { RosterEntry } from './parse_roster_csv';

// Only the rows in sight are drawn: a pasted sheet can hold hundreds of thousands of lines.
// Each box stays lower than most of the window, so a short window still shows it whole.
const PREVIEW_MAX_HEIGHT = 384;
const PREVIEW_ROW_HEIGHT = 37;
const WARNINGS_MAX_HEIGHT = 160;
const WARNING_LINE_HEIGHT = 18;
const OVERSCAN = 8;
// Lines of one height keep the scroll box's length exact, so End and the scroll bar reach the last line
// at once; a narrow window scrolls a box sideways instead of wrapping a row or a warning.
const CELL = 'px-3 py-2 whitespace-nowrap';
const WARNING = 'pb-0.5 whitespace-nowrap';

/** A scroll box of at most `maxHeight` that draws the `count` lines in and near its window. */
function useWindowedLines(count: number, lineHeight: number, maxHeight: number) {
  const box = useRef<HTMLDivElement>(null);
  // The page is not built with the React compiler, which is what this rule guards.
  // eslint-disable-next-line react-hooks/incompatible-library
  const lines = useVirtualizer({
    count,
    getScrollElement: () => box.current,
    estimateSize: () => lineHeight,
    overscan: OVERSCAN,
    measureElement: measure_or_estimate,
    observeElementRect: observe_rect_or(maxHeight),
  });
  const items = lines.getVirtualItems();
  const before = items.length > 0 ? items[0].start : 0;
  const after = items.length > 0 ? lines.getTotalSize() - items[items.length - 1].end : 0;
  // A box that scrolls is a stop for the keyboard, so its lines can be scrolled without a mouse.
  const scrolls = lines.getTotalSize() > (lines.scrollRect?.height ?? maxHeight);
  const style = { maxHeight: `min(${maxHeight}px, 60vh)` };
  return { box, lines, items, before, after, style, focusable: scrolls ? 0 : undefined };
}

export function RosterWarnings({ errors }: { errors: readonly string[] }) {
  const { box, lines, items, before, after, style, focusable } = useWindowedLines(errors.length, WARNING_LINE_HEIGHT, WARNINGS_MAX_HEIGHT);
  return (
    <div className="p-3 rounded-xl bg-amber-500/10 border border-amber-500/30 text-sm text-amber-300" data-testid="roster-warnings">
      <p className="flex items-center gap-2 font-semibold">
        <CircleAlert className="w-4 h-4 shrink-0" aria-hidden />
        {`Found ${errors.length} formatting warnings:`}
      </p>
      <div ref={box} tabIndex={focusable} role="region" aria-label="Formatting warnings" className="mt-1 overflow-auto custom-scrollbar" style={style}>
        <ul className="w-max min-w-full text-xs text-amber-200/90" style={{ paddingTop: before, paddingBottom: after }}>
          {items.map((item) => (
            <li key={item.index} data-index={item.index} ref={lines.measureElement} className={WARNING}>
              {`• ${errors[item.index]}`}
            </li>
          ))}
        </ul>
      </div>
    </div>
  );
}

export function RosterPreviewTable({ entries }: { entries: readonly RosterEntry[] }) {
  const { box, lines, items, before, after, style, focusable } = useWindowedLines(entries.length, PREVIEW_ROW_HEIGHT, PREVIEW_MAX_HEIGHT);
  return (
    <div
      ref={box}
      tabIndex={focusable}
      role="region"
      aria-label="Parsed friends preview"
      className="overflow-auto rounded-xl border border-white/10 custom-scrollbar"
      style={style}
    >
      <table className="w-full text-sm text-left" data-testid="roster-preview" aria-rowcount={entries.length + 1}>
        {/* The header stays over the rows scrolling beneath it, so it needs the panel's colour made opaque. */}
        <thead className="sticky top-0 bg-[#1f242d] text-xs text-slate-400">
          <tr aria-rowindex={1}>
            <th className={`${CELL} font-semibold`}>Name</th>
            <th className={`${CELL} font-semibold`}>City</th>
            <th className={`${CELL} font-semibold`}>Resolved Timezone</th>
            <th className={`${CELL} font-semibold`}>Birthday</th>
          </tr>
        </thead>
        <tbody className="divide-y divide-white/5">
          {before > 0 && <tr role="presentation" style={{ height: before }} />}
          {items.map((item) => {
            const entry = entries[item.index];
            return (
              <tr key={item.index} data-index={item.index} ref={lines.measureElement} aria-rowindex={item.index + 2}>
                <td className={`${CELL} max-w-[16rem] truncate font-bold text-white`} title={entry.name}>
                  {entry.name}
                </td>
                <td className={`${CELL} max-w-[12rem] truncate text-slate-300`} title={entry.cityName}>
                  {entry.cityName}
                </td>
                <td className={`${CELL} font-mono text-xs text-sky-400`}>{entry.ianaTimezone}</td>
                <td className={`${CELL} tabular-nums text-slate-300`}>{`${entry.birthMonth}/${entry.birthDay}`}</td>
              </tr>
            );
          })}
          {after > 0 && <tr role="presentation" style={{ height: after }} />}
        </tbody>
      </table>
    </div>
  );
}
