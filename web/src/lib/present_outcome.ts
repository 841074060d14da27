function length_of(value: string): number {
  return Number.parseFloat(value) || 0;
}

/**
 * The rows of the window in which `element` can be seen, as scrolling into view would place it:
 * inside every box that clips it, short of each scroller's scroll padding (the page's keeps its
 * sticky header's room). A fixed overlay does not move with the page, so the page's padding does
 * not reach into it.
 */
function clear_rows(element: HTMLElement): { top: number; bottom: number } {
  const root = document.documentElement;
  let top = 0;
  let bottom = root.clientHeight;
  let fixed = false;
  for (let box = element.parentElement; box && box !== root; box = box.parentElement) {
    if (box === document.body) continue;
    const style = getComputedStyle(box);
    if (/auto|scroll|hidden/.test(style.overflowY)) {
      const frame = box.getBoundingClientRect().top + box.clientTop;
      top = Math.max(top, frame + length_of(style.scrollPaddingTop));
      bottom = Math.min(bottom, frame + box.clientHeight - length_of(style.scrollPaddingBottom));
    }
    if (style.position === 'fixed') fixed = true;
  }
  if (!fixed) {
    const page = getComputedStyle(root);
    top = Math.max(top, length_of(page.scrollPaddingTop));
    bottom -= length_of(page.scrollPaddingBottom);
  }
  return { top, bottom };
}

/**
 * Puts what a press led to before the user, in a window too short to show the whole view: when
 * `words` are not wholly in the window's clear part, the window scrolls `top` (the words, or the
 * box they head) to the start of that part; a window that already shows them does not move. The
 * words then take the focus, so a keyboard or a screen reader lands on them as well.
 *
 * The clear part is where scrolling into view puts things: below the page's sticky header, by
 * the page's scroll padding, and `top`'s own scroll margin below that.
 * The focus waits for the transitions of `top` and of every box around the words, since an
 * element the engine has not drawn yet cannot take it. Gives a function that drops a focus still waiting.
 */
export function present_outcome(words: HTMLElement, top: HTMLElement = words): () => void {
  const clear = clear_rows(top);
  const seen = words.getBoundingClientRect();
  if (seen.top < clear.top + length_of(getComputedStyle(top).scrollMarginTop) || seen.bottom > clear.bottom) {
    top.scrollIntoView({ block: 'start' });
  }

  const focus = () => words.focus({ preventScroll: true });
  // A box around the words that is still turning or fading in may hide them until it is done.
  const running = (document.getAnimations?.() ?? []).filter((animation) => {
    const target = animation.effect instanceof KeyframeEffect ? animation.effect.target : null;
    return target !== null && (target === top || target.contains(words)) && animation.effect?.getTiming().iterations !== Infinity;
  });
  if (running.length === 0) {
    focus();
    return () => {};
  }
  let live = true;
  Promise.all(running.map((animation) => animation.finished)).then(
    () => {
      if (live) focus();
    },
    // A transition cut short means the box turned away again: nothing to land on.
    () => {},
  );
  return () => {
    live = false;
  };
}
