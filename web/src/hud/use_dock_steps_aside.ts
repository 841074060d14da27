import { type RefObject, useEffect } from 'react';

/** Whether `dock`, drawn as it is now, lies over part of `element`. */
function drawn_over(dock: HTMLElement, element: Element): boolean {
  const seen = element.getBoundingClientRect();
  const over = dock.getBoundingClientRect();
  const left = Math.max(seen.left, over.left);
  const right = Math.min(seen.right, over.right);
  const top = Math.max(seen.top, over.top);
  const bottom = Math.min(seen.bottom, over.bottom);
  if (right <= left || bottom <= top) return false;
  const hit = document.elementFromPoint((left + right) / 2, (top + bottom) / 2);
  return hit !== null && dock.contains(hit);
}

/**
 * The docked HUD stands over the page it floats on; in a small window it covers most of it. While
 * the focus, and with it the keyboard, is on a control the dock lies over, the dock steps aside
 * (the dock's `data-stepped-aside`, which the style sheet hides), and comes back once the focus
 * moves to a control in the clear, into the dock, or away.
 */
export function useDockStepsAside(dockRef: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    let frame = 0;
    // After the focus has settled and the engine has scrolled to it.
    const check = () => {
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(() => {
        const dock = dockRef.current;
        if (!dock) return;
        const focused = document.activeElement;
        // Measured with the dock in place: a pop-up stacked above it is not hidden by it.
        dock.removeAttribute('data-stepped-aside');
        const hides = focused !== null && focused !== document.body && !dock.contains(focused) && drawn_over(dock, focused);
        if (hides) dock.setAttribute('data-stepped-aside', '');
      });
    };
    document.addEventListener('focusin', check);
    document.addEventListener('focusout', check);
    return () => {
      cancelAnimationFrame(frame);
      document.removeEventListener('focusin', check);
      document.removeEventListener('focusout', check);
    };
  }, [dockRef]);
}
