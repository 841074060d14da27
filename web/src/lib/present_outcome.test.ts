import { afterEach, describe, expect, it, vi } from 'vitest';
import { lay_out_at } from '../test/short_window';
import { present_outcome } from './present_outcome';

/** Where the words stand (their top), the page's scroll padding, their own scroll margin, and whether they lie in a fixed layer. */
type Stand = { top: number; padding?: number; margin?: number; fixed?: boolean };

describe('present_outcome in a 220 px window', () => {
  afterEach(() => {
    document.documentElement.removeAttribute('style');
    document.body.replaceChildren();
  });

  // The page's scroll padding is the sticky header's room; the words' own margin keeps more.
  it.each<[string, Stand, boolean]>([
    ['in the clear part', { top: 100, padding: 73 }, false],
    ['partly below the window', { top: 200 }, true],
    ["under the header's room", { top: 40, padding: 73 }, true],
    ['within their own scroll margin', { top: 40, margin: 72 }, true],
    ["in a fixed overlay, which the page's padding does not reach", { top: 40, padding: 73, fixed: true }, false],
  ])('words %s are brought into view only if they must be, and take the focus', (_, { top, padding = 0, margin = 0, fixed = false }, scrolls) => {
    document.documentElement.style.scrollPaddingTop = `${padding}px`;
    const layer = document.createElement('div');
    if (fixed) layer.style.position = 'fixed';
    const words = document.createElement('p');
    words.tabIndex = -1;
    words.style.scrollMarginTop = `${margin}px`;
    layer.append(words);
    document.body.append(layer);
    lay_out_at(top);
    const scrolled = vi.spyOn(Element.prototype, 'scrollIntoView');

    present_outcome(words);

    expect(scrolled.mock.contexts).toEqual(scrolls ? [words] : []);
    expect(words).toHaveFocus();
  });
});
