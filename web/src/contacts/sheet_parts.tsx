import { Search } from 'lucide-react';
import type { ReactNode, Ref } from 'react';
import { ModalDialog } from '../lib/modal_dialog';
import type { ContactCandidate } from './contact_candidates';
import { type SheetEntry, candidate_name } from './sheet_entries';
import { type SheetView, month_day } from './sheet_view';

/**
 * The full-screen modal frame every style draws in, labelled by its title; Escape does what its
 * Cancel does. `overlayClassName` paints the screen behind the sheet, `className` places the sheet.
 */
export function SheetDialog({
  titleId,
  overlayClassName,
  className,
  fontFamily,
  onClose,
  children,
}: {
  titleId: string;
  overlayClassName: string;
  className: string;
  fontFamily?: string;
  onClose: () => void;
  children: ReactNode;
}) {
  return (
    <ModalDialog
      labelledBy={titleId}
      onClose={onClose}
      overlayClassName={`z-[100] ${overlayClassName}`}
      className={className}
      style={fontFamily ? { fontFamily } : undefined}
    >
      {children}
    </ModalDialog>
  );
}

/**
 * A platform's own faces, then the page's bundled Inter before the generic family: where none of
 * the platform's faces is installed, some engines' generic face (WebKitGTK's) is far wider than the
 * sheets' narrow layouts allow, and wraps or clips their bars and titles in a small window.
 */
export function sheet_font(...platformFaces: string[]): string {
  return [...platformFaces, 'Inter', 'sans-serif'].join(', ');
}

/**
 * Room above a bottom sheet for the style switcher, which would otherwise lie over the sheet's
 * header once the window is too low for both.
 */
export function switcher_band(view: SheetView): string {
  return view.switcher ? 'pt-14' : '';
}

/**
 * A bottom sheet takes at most 85 % of the window's height, but never less than its header, a row
 * or two and its footer need: in a lower window the overlay scrolls it instead of cutting it off.
 */
export const BOTTOM_SHEET_HEIGHT = 'max-h-[max(85vh,22rem)]';

export function SheetSearchField({
  view,
  placeholder,
  className,
  iconClassName,
  inputClassName,
}: {
  view: SheetView;
  placeholder: string;
  className: string;
  iconClassName: string;
  inputClassName: string;
}) {
  return (
    <div className={`flex items-center ${className}`}>
      <Search className={`shrink-0 ${iconClassName}`} aria-hidden />
      <input
        type="search"
        value={view.search}
        onChange={(event) => view.onSearch(event.target.value)}
        placeholder={placeholder}
        className={`flex-1 min-w-0 bg-transparent outline-none ${inputClassName}`}
      />
    </div>
  );
}

export interface ContactRow {
  candidate: ContactCandidate;
  name: string;
  /** "m/d", or undefined without both parts. */
  birthday: string | undefined;
  selected: boolean;
  isDuplicate: boolean;
}

/**
 * One row per entry that toggles on a click anywhere in it. Each row is a label around
 * a real check box, so keyboards and screen readers get the selection for free.
 */
export function ContactRows({
  view,
  entries = view.listed,
  className,
  checkboxClassName = 'sr-only',
  firstRowRef,
  children,
}: {
  view: SheetView;
  entries?: readonly SheetEntry[];
  className: (selected: boolean) => string;
  checkboxClassName?: string;
  firstRowRef?: Ref<HTMLLabelElement>;
  children: (row: ContactRow) => ReactNode;
}) {
  // Contacts may share a store id; React still needs one key per row.
  const seen = new Map<string, number>();
  return entries.map(({ candidate, uniqueKey, isDuplicate }, index) => {
    const name = candidate_name(candidate);
    const selected = view.selectedKeys.has(uniqueKey);
    const repeat = seen.get(uniqueKey) ?? 0;
    seen.set(uniqueKey, repeat + 1);
    return (
      <label
        key={`${uniqueKey}#${repeat}`}
        ref={index === 0 ? firstRowRef : undefined}
        className={`cursor-pointer ${className(selected)}`}
        data-testid="contact-row"
      >
        <input type="checkbox" className={checkboxClassName} checked={selected} onChange={() => view.onToggle(uniqueKey)} aria-label={`Select ${name}`} />
        {children({ candidate, name, birthday: month_day(candidate), selected, isDuplicate })}
      </label>
    );
  });
}
