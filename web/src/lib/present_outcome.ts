/**
 * Puts what a press led to before the user, in a window too short to show the whole view: when
 * `words` are not wholly in the window's clear part, the window scrolls `top` (the words, or the
 * box they head) to the start of that part; a window that already shows them does not move. The
 * words then take the focus, so a keyboard or a screen reader lands on them as well.
 *
 * The clear part begins at `top`'s scroll margin, the room a bar stuck over the page keeps.
 * The focus waits for `top`'s own transitions, since an element the engine has not drawn yet
 * cannot take it. Gives a function that drops a focus still waiting.
 */
export function present_outcome(words: HTMLElement, top: HTMLElement = words): () => void {
  const clear = Number.parseFloat(getComputedStyle(top).scrollMarginTop) || 0;
  const seen = words.getBoundingClientRect();
  if (seen.top < clear || seen.bottom > document.documentElement.clientHeight) {
    top.scrollIntoView({ block: 'start' });
  }

  const focus = () => words.focus({ preventScroll: true });
  const running = top.getAnimations?.() ?? [];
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
