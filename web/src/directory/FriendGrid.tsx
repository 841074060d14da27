import { type Range, type Virtualizer, defaultRangeExtractor, useWindowVirtualizer } from '@tanstack/react-virtual';
import { type FocusEvent, useCallback, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { present_outcome } from '../lib/present_outcome';
import { measure_or_estimate } from '../lib/windowed_list';
import type { FriendView } from '../time/friend_view';
import { FriendCard, type KeptRemoval, remove_button_of } from './FriendCard';

// The grid's columns: one, two from 768 px wide, three from 1024 px (the md and lg breakpoints).
const GRID = 'grid grid-cols-1 md:grid-cols-2 lg:grid-cols-3 gap-4';
const WIDER_THAN: readonly [string, number][] = [
  ['(min-width: 1024px)', 3],
  ['(min-width: 768px)', 2],
];
const ROW_GAP = 16;
const CARD_HEIGHT = 190;
const OVERSCAN_ROWS = 2;

function column_count(): number {
  if (typeof window.matchMedia !== 'function') return 1;
  return WIDER_THAN.find(([query]) => window.matchMedia(query).matches)?.[1] ?? 1;
}

function window_width(): number {
  return window.innerWidth;
}

function on_resize(changed: () => void): () => void {
  window.addEventListener('resize', changed);
  return () => window.removeEventListener('resize', changed);
}

function on_width_change(changed: () => void): () => void {
  if (typeof window.matchMedia !== 'function') return () => {};
  const lists = WIDER_THAN.map(([query]) => window.matchMedia(query));
  for (const list of lists) list.addEventListener('change', changed);
  return () => lists.forEach((list) => list.removeEventListener('change', changed));
}

/** The friend whose last removal left its card, and why. */
export interface KeptRemovalNotice {
  friendId: string;
  outcome: KeptRemoval;
}

/**
 * A card's control that takes the focus once, a new record each time: the card itself for a friend
 * just added, the remove button of the card next to one just removed.
 */
export interface CardFocus {
  friendId: string;
  control: 'card' | 'remove';
}

export interface FriendGridProps {
  friends: readonly FriendView[];
  onRemove: (friendId: string) => void;
  /** Its card says why the friend is still there. */
  keptRemoval: KeptRemovalNotice | null;
  /** Its card is brought before the user once, and the control named takes the focus. */
  focusCard?: CardFocus | null;
}

/**
 * The cards, drawn only for the rows in and near the window: thousands of friends
 * would otherwise take seconds to draw, and again on every search keystroke.
 */
export function FriendGrid({ friends, onRemove, keptRemoval, focusCard = null }: FriendGridProps) {
  const columns = useSyncExternalStore(on_width_change, column_count);
  const rows = useMemo(() => {
    const grouped: FriendView[][] = [];
    for (let i = 0; i < friends.length; i += columns) grouped.push(friends.slice(i, i + columns));
    return grouped;
  }, [friends, columns]);

  const grid = useRef<HTMLDivElement>(null);
  const width = useSyncExternalStore(on_resize, window_width);
  const [top, setTop] = useState(0);
  // The rows are placed from the page's top. What stands above the grid (a banner, a header that
  // wraps) moves it when the directory renders again, which hands new rows, or when the width changes;
  // the grid's own renders, as rows scroll in and out, leave it where it is.
  useLayoutEffect(() => {
    const element = grid.current;
    if (!element) return;
    setTop(element.getBoundingClientRect().top + window.scrollY);
  }, [rows, width]);

  // The row holding the keyboard focus stays drawn with its neighbours, so Tab and Shift+Tab always
  // find the next card, and a focused card scrolled out of sight keeps its focus.
  const [focusedRow, setFocusedRow] = useState<number | null>(null);
  const on_focus = (event: FocusEvent<HTMLDivElement>) => {
    const row = event.target.closest<HTMLElement>('[data-index]')?.dataset.index;
    setFocusedRow(row === undefined ? null : Number(row));
  };
  const on_blur = (event: FocusEvent<HTMLDivElement>) => {
    if (!event.currentTarget.contains(event.relatedTarget)) setFocusedRow(null);
  };
  const range_with_focus = useCallback(
    (range: Range) => {
      const drawn = defaultRangeExtractor(range);
      if (focusedRow === null) return drawn;
      const near = [focusedRow - 1, focusedRow, focusedRow + 1].filter((row) => row >= 0 && row < range.count);
      return [...new Set([...drawn, ...near])].sort((a, b) => a - b);
    },
    [focusedRow],
  );

  // Every row holds cards of one build, so the last row drawn tells the height of those not drawn
  // yet. A wrong guess moves the page under the reader as rows come into sight: Home stopped short
  // of the top, End short of the end.
  const rowHeight = useRef(CARD_HEIGHT);
  const measure_row = useCallback((element: Element, entry: ResizeObserverEntry | undefined, instance: Virtualizer<Window, Element>) => {
    rowHeight.current = measure_or_estimate(element, entry, instance);
    return rowHeight.current;
  }, []);

  // The words why a removal left its card show below the button pressed, at the window's foot or
  // beyond it: they come before the user once, not again when their row is drawn anew after a scroll.
  const presented = useRef(new WeakSet<KeptRemovalNotice>());
  const show_kept_removal = useCallback(
    (words: HTMLParagraphElement | null) => {
      if (!words || !keptRemoval || presented.current.has(keptRemoval)) return;
      presented.current.add(keptRemoval);
      return present_outcome(words);
    },
    [keptRemoval],
  );

  const window_rows = useWindowVirtualizer({
    rangeExtractor: range_with_focus,
    count: rows.length,
    estimateSize: () => rowHeight.current,
    gap: ROW_GAP,
    overscan: OVERSCAN_ROWS,
    scrollMargin: top,
    getItemKey: (index) => rows[index][0].friendId,
    measureElement: measure_row,
  });

  // The card may sit in a row not drawn yet: the window goes there first, and the card, once
  // drawn, is brought clear of the header and its control focused.
  const focused = useRef<CardFocus | null>(null);
  useLayoutEffect(() => {
    if (focusCard === null || focused.current === focusCard) return;
    const row = rows.findIndex((cards) => cards.some((friend) => friend.friendId === focusCard.friendId));
    if (row < 0) return;
    const card = [...(grid.current?.querySelectorAll<HTMLElement>('[data-friend-id]') ?? [])].find(
      (element) => element.dataset.friendId === focusCard.friendId,
    );
    if (!card) {
      window_rows.scrollToIndex(row, { align: 'center' });
      return;
    }
    focused.current = focusCard;
    present_outcome((focusCard.control === 'remove' && remove_button_of(card)) || card, card);
  });

  return (
    <div ref={grid} className="relative" style={{ height: window_rows.getTotalSize() }} onFocus={on_focus} onBlur={on_blur}>
      {window_rows.getVirtualItems().map((item) => (
        <div
          key={item.key}
          data-index={item.index}
          ref={window_rows.measureElement}
          className={`${GRID} absolute inset-x-0 top-0`}
          style={{ transform: `translateY(${item.start - top}px)` }}
        >
          {rows[item.index].map((friend) => (
            <FriendCard
              key={friend.friendId}
              friend={friend}
              onRemove={onRemove}
              keptRemoval={friend.friendId === keptRemoval?.friendId ? keptRemoval.outcome : null}
              keptRemovalRef={friend.friendId === keptRemoval?.friendId ? show_kept_removal : undefined}
            />
          ))}
        </div>
      ))}
    </div>
  );
}
