import { type RefObject, useEffect, useLayoutEffect, useRef } from 'react';
import { fit_popup } from './popup_fit';

/** Room a pop-up keeps from the window's edges and from the top of the imitation. */
const MARGIN = 8;

/**
 * Places a `fixed` pop-up where `wanted` puts its top left corner, from its anchor's box and its own
 * size, but inside the window under the imitation's top (`area`'s); one taller than that room
 * scrolls inside itself. `widthOf` gives the width of a pop-up that follows its anchor's; others
 * keep the width their classes give. Placed again on every drawing of its owner and when the
 * window is resized, as the anchor moves with the banner, the bar's wrapping and the window's size.
 */
export function useFittedPopup(
  area: RefObject<HTMLElement | null>,
  anchor: RefObject<HTMLElement | null>,
  wanted: (anchor: DOMRect, width: number, height: number) => { left: number; top: number },
  widthOf?: (anchor: DOMRect) => number,
): RefObject<HTMLDivElement | null> {
  const popupRef = useRef<HTMLDivElement>(null);
  const placeRef = useRef(() => {});
  useLayoutEffect(() => {
    placeRef.current = () => {
      const [popup, box, room] = [popupRef.current, anchor.current?.getBoundingClientRect(), area.current?.getBoundingClientRect()];
      if (!popup || !box || !room) return;
      if (widthOf) popup.style.width = `${widthOf(box)}px`;
      // Its own size, before any room held it.
      popup.style.maxWidth = popup.style.maxHeight = '';
      const { width, height } = popup.getBoundingClientRect();
      const at = wanted(box, width, height);
      const { clientWidth, clientHeight } = document.documentElement;
      const room_box = { left: MARGIN, top: room.top + MARGIN, right: clientWidth - MARGIN, bottom: clientHeight - MARGIN };
      const place = fit_popup(at.left, at.top, width, height, room_box);
      Object.assign(popup.style, {
        left: `${place.left}px`,
        top: `${place.top}px`,
        maxWidth: `${place.maxWidth}px`,
        maxHeight: `${place.maxHeight}px`,
      });
    };
    placeRef.current();
  });
  useEffect(() => {
    const place = () => placeRef.current();
    window.addEventListener('resize', place);
    return () => window.removeEventListener('resize', place);
  }, []);
  return popupRef;
}

/**
 * A pop-up opened by a press takes the focus, so the keyboard goes on inside it; when it closes
 * with the focus inside, the focus goes back to what opened it. The element needs tabIndex -1.
 */
export function useTakesFocus(popup: RefObject<HTMLElement | null>): void {
  useLayoutEffect(() => {
    const element = popup.current;
    if (!element) return;
    const opener = document.activeElement;
    element.focus({ preventScroll: true });
    return () => {
      if (element.contains(document.activeElement) && opener instanceof HTMLElement && opener !== document.body && opener.isConnected) {
        opener.focus({ preventScroll: true });
        // What the press did may have moved it: the bar's buttons widen with the mode.
        opener.scrollIntoView({ block: 'nearest', inline: 'nearest' });
      }
    };
  }, [popup]);
}
