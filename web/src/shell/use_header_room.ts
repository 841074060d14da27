import { type RefObject, useLayoutEffect } from 'react';

/** Room below the header, so a focus ring drawn around a control shows whole too. */
const AIR_PX = 8;

/** Whether `element` lies, at least in part, where `bar` is drawn over it. */
function covered_by(bar: HTMLElement, element: Element): boolean {
  const seen = element.getBoundingClientRect();
  const over = bar.getBoundingClientRect();
  const top = Math.max(seen.top, over.top);
  const bottom = Math.min(seen.bottom, over.bottom);
  if (bottom <= top || seen.right <= over.left || seen.left >= over.right) return false;
  const x = Math.min(Math.max(seen.left + seen.width / 2, over.left), over.right - 1);
  const hit = document.elementFromPoint(x, (top + bottom) / 2);
  return hit !== null && bar.contains(hit);
}

/**
 * The page scrolls under the portal's sticky header. The page's scroll padding keeps the
 * header's room, following its height, and a little air, so whatever the page or the browser scrolls into view (a
 * Tab stop, a found word, a press's outcome) lands below it. A control that takes the focus and
 * still lies under the header (an engine leaves one in place that shows a pixel of itself) is
 * brought out from under it.
 */
export function useHeaderRoom(header: RefObject<HTMLElement | null>): void {
  useLayoutEffect(() => {
    const bar = header.current;
    if (!bar) return;
    const root = document.documentElement;
    const fit = () => root.style.setProperty('scroll-padding-top', `${bar.getBoundingClientRect().height + AIR_PX}px`);
    fit();
    const watcher = typeof ResizeObserver === 'undefined' ? undefined : new ResizeObserver(fit);
    watcher?.observe(bar);

    let frame = 0;
    // After the engine's own scroll to the focus, which follows the event.
    const on_focus = (event: FocusEvent) => {
      const target = event.target;
      if (!(target instanceof Element) || bar.contains(target)) return;
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(() => {
        if (document.activeElement === target && covered_by(bar, target)) target.scrollIntoView({ block: 'nearest' });
      });
    };
    document.addEventListener('focusin', on_focus);
    return () => {
      watcher?.disconnect();
      cancelAnimationFrame(frame);
      document.removeEventListener('focusin', on_focus);
      root.style.removeProperty('scroll-padding-top');
    };
  }, [header]);
}
