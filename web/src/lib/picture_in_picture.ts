interface DocumentPictureInPictureLike {
  requestWindow?: unknown;
  window?: Window | null;
}

function document_pip(): DocumentPictureInPictureLike | undefined {
  if (typeof window === 'undefined') return undefined;
  return (window as unknown as { documentPictureInPicture?: DocumentPictureInPictureLike }).documentPictureInPicture;
}

export function is_document_pip_available(): boolean {
  return typeof document_pip()?.requestWindow === 'function';
}

/** True while this page holds a Picture-in-Picture window, which stays in sight when the page does not. */
export function holds_pip_window(): boolean {
  return Boolean(document_pip()?.window);
}

/** Shrinks a window to nothing; browsers that refuse a script resize simply keep its size. */
export function collapse_window(target?: Window): void {
  const win = target ?? (typeof window === 'undefined' ? undefined : window);
  if (!win || typeof win.resizeTo !== 'function') return;
  try {
    win.resizeTo(0, 0);
  } catch {
    // A refused resize is not worth telling anyone about.
  }
}

/** The HUD's own dark ground: the window's page shows in the panel's rounded corners and when it is empty. */
export const PIP_BACKGROUND = '#0B0E14';

export function prepare_pip_document(pipWindow: Window): void {
  const pipDocument = pipWindow.document;
  for (const node of document.querySelectorAll('link[rel="stylesheet"], style')) {
    pipDocument.head.appendChild(node.cloneNode(true));
  }
  const body = pipDocument.body.style;
  body.margin = '0';
  body.padding = '0';
  body.backgroundColor = PIP_BACKGROUND;
  pipDocument.documentElement.style.backgroundColor = PIP_BACKGROUND;
  body.color = '#F1F5F9';
  body.fontFamily = 'system-ui, -apple-system, BlinkMacSystemFont, "Segoe UI", Roboto, sans-serif';
  pipDocument.title = 'Quorvant · Live Companion HUD';
}
