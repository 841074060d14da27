import { type FocusEvent, useEffect, useRef } from 'react';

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
      if (event.ctrlKey || Math.abs(event.deltaY) <= Math.abs(event.deltaX)) return;
      const before = row.scrollLeft;
      // A wheel that counts in lines moves the bar about a line of text per line.
      row.scrollLeft += event.deltaMode === WheelEvent.DOM_DELTA_PIXEL ? event.deltaY : event.deltaY * 16;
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
