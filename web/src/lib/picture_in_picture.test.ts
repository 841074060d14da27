import { afterEach, describe, expect, it, vi } from 'vitest';
import { collapse_window, is_document_pip_available, prepare_pip_document } from './picture_in_picture';

afterEach(() => {
  delete (window as { documentPictureInPicture?: unknown }).documentPictureInPicture;
  document.head.innerHTML = '';
});

describe('is_document_pip_available', () => {
  it.each([
    ['absent', undefined, false],
    ['without requestWindow', {}, false],
    ['with a requestWindow that is not a function', { requestWindow: true }, false],
    ['with requestWindow', { requestWindow: () => undefined }, true],
  ])('is %s → %s', (_case, value, available) => {
    if (value !== undefined) Object.defineProperty(window, 'documentPictureInPicture', { value, configurable: true });
    expect(is_document_pip_available()).toBe(available);
  });
});

describe('collapse_window', () => {
  it('resizes the given window to nothing and swallows a refusal', () => {
    const refusing = { resizeTo: vi.fn(() => { throw new Error('not allowed'); }) } as unknown as Window;
    expect(() => collapse_window(refusing)).not.toThrow();
    expect(refusing.resizeTo).toHaveBeenCalledWith(0, 0);
  });

  it('resizes the page window when no target is given', () => {
    const resize = vi.spyOn(window, 'resizeTo').mockImplementation(() => undefined);
    collapse_window();
    expect(resize).toHaveBeenCalledWith(0, 0);
  });

  it('does nothing for a window without resizeTo', () => {
    expect(() => collapse_window({} as Window)).not.toThrow();
  });
});

describe('prepare_pip_document', () => {
  it('copies the style sheets in order, styles the page in the HUD colours and sets the title', () => {
    document.head.innerHTML = '<link rel="stylesheet" href="/a.css"><style>.x{}</style><link rel="icon" href="/i.svg">';
    const pipDocument = document.implementation.createHTMLDocument('');
    prepare_pip_document({ document: pipDocument } as unknown as Window);
    expect([...pipDocument.head.querySelectorAll('link, style')].map((node) => node.outerHTML)).toEqual([
      '<link rel="stylesheet" href="/a.css">',
      '<style>.x{}</style>',
    ]);
    expect(pipDocument.body.style.margin).toBe('0px');
    // The HUD's dark ground, not the engine's white page, shows in its rounded corners.
    expect(pipDocument.body.style.backgroundColor).toBe('rgb(11, 14, 20)');
    expect(pipDocument.documentElement.style.backgroundColor).toBe('rgb(11, 14, 20)');
    expect(pipDocument.body.style.color).toBe('rgb(241, 245, 249)');
    expect(pipDocument.body.style.fontFamily).toContain('system-ui');
    expect(pipDocument.title).toBe('Quorvant · Live Companion HUD');
  });
});
