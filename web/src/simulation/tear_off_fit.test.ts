import { describe, expect, it, vi } from 'vitest';
import { fit_size, fit_tear_off_window, tear_off_size } from './tear_off_fit';

describe('tear_off_size', () => {
  it.each([
    ['one_on_one_zev', 'compact', 310, 100],
    ['one_on_one_zev', 'normal', 340, 130],
    ['group_voice', 'compact', 310, 190],
    ['group_voice', 'normal', 340, 280],
    ['idle_alone', 'compact', 310, 120],
    ['idle_alone', 'normal', 340, 120],
  ] as const)('%s in %s density asks for %i by %i', (mode, density, width, height) => {
    expect(tear_off_size(mode, density)).toEqual({ width, height });
  });
});

describe('fit_size', () => {
  const base = { outerWidth: 310, outerHeight: 190, innerHeight: 160, densityMode: 'compact' as const };
  it.each([
    ['chrome below 34 counts as 34', { contentHeight: 120 }, { width: 310, height: 162 }],
    ['taller chrome counts as it is', { contentHeight: 100, innerHeight: 130 }, { width: 310, height: 168 }],
    ['a fractional height rounds up', { contentHeight: 120.2 }, { width: 310, height: 163 }],
    ['the idle wrapper shrinks to the 70 px floor', { contentHeight: 8 }, { width: 310, height: 70 }],
    ['a window of no width takes the compact width', { contentHeight: 120, outerWidth: 0 }, { width: 310, height: 162 }],
    ['a window of no width takes the normal width', { contentHeight: 120, outerWidth: 0, densityMode: 'normal' as const }, { width: 340, height: 162 }],
    ['2 px off is near enough', { contentHeight: 150 }, null],
    ['3 px off resizes', { contentHeight: 151 }, { width: 310, height: 193 }],
    ['no content height, no fit', { contentHeight: 0 }, null],
  ])('%s', (_case, measure, expected) => {
    expect(fit_size({ ...base, ...measure })).toEqual(expected);
  });
});

describe('fit_tear_off_window', () => {
  function window_with(content?: { scrollHeight: number; offsetHeight: number }, resizeTo = vi.fn()) {
    const target = document.createElement('div');
    if (content) {
      const child = document.createElement('div');
      Object.defineProperties(child, { scrollHeight: { value: content.scrollHeight }, offsetHeight: { value: content.offsetHeight } });
      target.appendChild(child);
    }
    const win = { closed: false, outerWidth: 300, outerHeight: 190, innerHeight: 160, resizeTo } as unknown as Window;
    return { win, target, resizeTo };
  }

  it('falls back to the offset height when the scroll height is 0', () => {
    const { win, target, resizeTo } = window_with({ scrollHeight: 0, offsetHeight: 100 });
    fit_tear_off_window(win, target, 'compact');
    expect(resizeTo).toHaveBeenCalledWith(300, 142);
  });

  it('does nothing for a closed window or an empty target', () => {
    const closed = window_with({ scrollHeight: 100, offsetHeight: 100 });
    (closed.win as { closed: boolean }).closed = true;
    fit_tear_off_window(closed.win, closed.target, 'compact');
    const empty = window_with();
    fit_tear_off_window(empty.win, empty.target, 'compact');
    expect(closed.resizeTo).not.toHaveBeenCalled();
    expect(empty.resizeTo).not.toHaveBeenCalled();
  });

  it('ends quietly when the engine refuses the resize', () => {
    const refusing = vi.fn(() => {
      throw new DOMException('refused', 'NotAllowedError');
    });
    const { win, target } = window_with({ scrollHeight: 100, offsetHeight: 100 }, refusing);
    expect(() => fit_tear_off_window(win, target, 'compact')).not.toThrow();
    expect(refusing).toHaveBeenCalledOnce();
  });
});
