import { type CSSProperties, type ReactNode, type RefObject, useLayoutEffect, useRef } from 'react';
import { createPortal } from 'react-dom';

const FOCUSABLE = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]:not([tabindex="-1"])',
].join(',');

/** Keeps Tab inside the dialog: the browser moves the focus within it, this only turns it round at the ends. */
function wrap_tab(dialog: HTMLElement, event: KeyboardEvent): void {
  const items = Array.from(dialog.querySelectorAll<HTMLElement>(FOCUSABLE));
  const first = event.shiftKey ? items[items.length - 1] : items[0];
  const last = event.shiftKey ? items[0] : items[items.length - 1];
  const active = document.activeElement;
  const within = active !== dialog && active instanceof Node && dialog.contains(active);
  if (within && active !== last) return;
  event.preventDefault();
  (first ?? dialog).focus();
}

/**
 * Makes the element behind the returned ref a modal dialog for the keyboard while it is mounted:
 * it takes the focus (or hands it to `initialFocus`), keeps Tab inside, answers Escape with
 * `onClose` and gives the focus back to what held it before. The element needs tabIndex -1.
 */
function useModalDialog(onClose: () => void, initialFocus?: RefObject<HTMLElement | null>): RefObject<HTMLDivElement | null> {
  const dialogRef = useRef<HTMLDivElement>(null);
  const closeRef = useRef(onClose);
  useLayoutEffect(() => {
    closeRef.current = onClose;
  });

  useLayoutEffect(() => {
    const dialog = dialogRef.current;
    if (!dialog) return;
    const opener = document.activeElement;
    (initialFocus?.current ?? dialog).focus();

    const on_key = (event: KeyboardEvent) => {
      if (event.defaultPrevented) return;
      if (event.key === 'Tab') {
        wrap_tab(dialog, event);
      } else if (event.key === 'Escape') {
        event.preventDefault();
        closeRef.current();
      }
    };
    document.addEventListener('keydown', on_key);
    return () => {
      document.removeEventListener('keydown', on_key);
      if (opener instanceof HTMLElement && opener.isConnected) opener.focus();
    };
  }, [initialFocus]);

  return dialogRef;
}

interface ModalDialogProps {
  labelledBy: string;
  onClose: () => void;
  /** What takes the focus on opening; the dialog itself when not given. */
  initialFocus?: RefObject<HTMLElement | null>;
  /** The full-window overlay's own look (backdrop, stacking, font). */
  overlayClassName: string;
  /** The dialog's box inside the overlay, at least the window's height: where its panel sits in it. */
  className: string;
  style?: CSSProperties;
  children: ReactNode;
}

/**
 * A full-window overlay holding the element with the dialog role, which holds the keyboard while
 * it is mounted (see `useModalDialog`). The overlay is the body's own child, so no column's spacing
 * or stacking can shift it off the window's edges, and it scrolls by itself: a panel taller than the
 * window (a 380 x 220 one, say) starts at the top, where a wheel or the scroll bar reaches every
 * control, instead of being centred off both ends. A panel centres itself with `m-auto`.
 */
export function ModalDialog({ labelledBy, onClose, initialFocus, overlayClassName, className, style, children }: ModalDialogProps) {
  const dialogRef = useModalDialog(onClose, initialFocus);
  return createPortal(
    <div className={`fixed inset-0 overflow-y-auto overscroll-contain ${overlayClassName}`} style={style}>
      <div
        ref={dialogRef}
        tabIndex={-1}
        role="dialog"
        aria-modal="true"
        aria-labelledby={labelledBy}
        className={`relative min-h-full flex outline-none ${className}`}
      >
        {children}
      </div>
    </div>,
    document.body,
  );
}
