/** A rectangle in the window's coordinates, in CSS pixels. */
export interface Room {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export interface PopupPlace {
  left: number;
  top: number;
  /** The room's size where the pop-up is larger: it scrolls inside itself. */
  maxWidth: number;
  maxHeight: number;
}

/** One axis: the wanted start, moved back inside [low, high] as far as the length allows. */
function fit_axis(wanted: number, length: number, low: number, high: number): [start: number, max: number] {
  const start = Math.max(low, Math.min(wanted, high - length));
  return [start, Math.max(0, high - start)];
}

/**
 * Where a pop-up of `width` x `height` goes that would like its top left corner at
 * (`left`, `top`): there when it fits in `room`, else moved just far enough to fit; one larger
 * than the room starts at the room's edge and is held to the room's size.
 */
export function fit_popup(left: number, top: number, width: number, height: number, room: Room): PopupPlace {
  const [x, maxWidth] = fit_axis(left, width, room.left, room.right);
  const [y, maxHeight] = fit_axis(top, height, room.top, room.bottom);
  return { left: x, top: y, maxWidth, maxHeight };
}
