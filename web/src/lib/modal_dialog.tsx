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

// Open dialogs, the newest last: only the newest one answers the keyboard.
const open_dialogs: HTMLElement[] = [];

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
    open_dialogs.push(dialog);
    (initialFocus?.current ?? dialog).focus();

    const on_key = (event: KeyboardEvent) => {
      if (open_dialogs[open_dialogs.length - 1] !== dialog || event.defaultPrevented) return;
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
      open_dialogs.splice(open_dialogs.indexOf(dialog), 1);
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
  className: string;
  style?: CSSProperties;
  children: ReactNode;
}

/** The element with the dialog role, holding the keyboard while it is mounted (see `useModalDialog`). */
export function ModalDialog({ labelledBy, onClose, initialFocus, className, style, children }: ModalDialogProps) {
  const dialogRef = useModalDialog(onClose, initialFocus);
  return (
    <div ref={dialogRef} tabIndex={-1} role="dialog" aria-modal="true" aria-labelledby={labelledBy} className={`outline-none ${className}`} style={style}>
      {children}
    </div>
  );
}

/**
 * Draws a full-window overlay as the body's own child, so wherever it is mounted no column's
 * spacing or stacking can shift it off the window's edges.
 */
export function in_body_layer(overlay: ReactNode): ReactNode {
  return createPortal(overlay, document.body);
}
