import { afterEach, vi } from 'vitest';

// jsdom lays nothing out: a window 220 px high, in which every box stands where the case puts it.
export function lay_out_at(top: number, height = 40) {
  Object.defineProperty(document.documentElement, 'clientHeight', { value: 220, configurable: true });
  const box = { top, bottom: top + height, left: 0, right: 300, width: 300, height, x: 0, y: top };
  vi.spyOn(Element.prototype, 'getBoundingClientRect').mockReturnValue({ ...box, toJSON: () => box });
}

afterEach(() => {
  Reflect.deleteProperty(document.documentElement, 'clientHeight');
});
