import { type Virtualizer, measureElement, observeElementRect } from '@tanstack/react-virtual';

/**
 * A row's drawn height, or its estimate where nothing is laid out (a test DOM):
 * rows of height zero would all fit in the window and every one would be drawn.
 */
export function measure_or_estimate<S extends Element | Window>(
  element: Element,
  entry: ResizeObserverEntry | undefined,
  instance: Virtualizer<S, Element>,
): number {
  return measureElement(element, entry, instance) || instance.options.estimateSize(instance.indexFromElement(element));
}

/** The scroll box's size, or `fallbackHeight` while it has none laid out, so a first window is still drawn. */
export function observe_rect_or<S extends HTMLElement>(fallbackHeight: number) {
  return (instance: Virtualizer<S, Element>, report: (rect: { width: number; height: number }) => void) =>
    observeElementRect(instance, (rect) => report(rect.height > 0 ? rect : { width: rect.width, height: fallbackHeight }));
}
