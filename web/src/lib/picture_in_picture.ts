interface DocumentPictureInPictureLike {
  requestWindow?: unknown;
}

export function is_document_pip_available(): boolean {
  if (typeof window === 'undefined') return false;
  if (!('documentPictureInPicture' in window)) return false;
  const pip = (window as unknown as { documentPictureInPicture?: DocumentPictureInPictureLike }).documentPictureInPicture;
  return typeof pip?.requestWindow === 'function';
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

export function prepare_pip_document(pipWindow: Window): void {
  const pipDocument = pipWindow.document;
  for (const node of document.querySelectorAll('link[rel="stylesheet"], style')) {
    pipDocument.head.appendChild(node.cloneNode(true));
  }
  const body = pipDocument.body.style;
  body.margin = '0';
  body.padding = '0';
  body.backgroundColor = 'transparent';
  body.color = '#F1F5F9';
  body.fontFamily = 'system-ui, -apple-system, BlinkMacSystemFont, "Segoe UI", Roboto, sans-serif';
  pipDocument.title = 'Quorvant · Live Companion HUD';
}
