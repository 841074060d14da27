import { type FocusEvent, useEffect, useRef } from 'react';

/**
 * Pixels a wheel's delta counts: a line moves the bar about a line of text, a page the bar's own
 * visible width, as a page of a scroller is its visible part.
 */
function wheel_step(mode: number, row: HTMLElement): number {
  if (mode === WheelEvent.DOM_DELTA_LINE) return 16;
  if (mode === WheelEvent.DOM_DELTA_PAGE) return row.clientWidth;
  return 1;
}

/**
 * A one-row bar too narrow for its controls scrolls sideways: a mouse with only a vertical wheel
 * moves it too, and a control the keyboard reaches is brought into view (the browser leaves one
 * that shows a pixel of itself where it is). Give the row `rowRef` and `onFocus`.
 */
export function useSidewaysScroll() {
  const rowRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const row = rowRef.current;
    if (!row) return;
    const on_wheel = (event: WheelEvent) => {
      // A wheel already moving sideways, and a Ctrl+wheel zoom, are the engine's own.
      if (event.ctrlKey || Math.abs(event.deltaY) <= Math.abs(event.deltaX)) return;
      const before = row.scrollLeft;
      row.scrollLeft += event.deltaY * wheel_step(event.deltaMode, row);
      // At either end the wheel goes on to scroll what lies behind the bar.
      if (row.scrollLeft !== before) event.preventDefault();
    };
    // Not passive, so a wheel the bar takes does not scroll the page as well.
    row.addEventListener('wheel', on_wheel, { passive: false });
    return () => row.removeEventListener('wheel', on_wheel);
  }, []);
  // Only a keyboard's focus: a bar that moved under a pressed mouse button would lose the click.
  const onFocus = (event: FocusEvent<HTMLDivElement>) => {
    if (event.target.matches(':focus-visible')) event.target.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  };
  return { rowRef, onFocus };
}
