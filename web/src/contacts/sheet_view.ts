import type { MouseEvent, ReactNode, Ref } from 'react';
import type { ContactCandidate } from './contact_candidates';
import type { SheetEntry } from './sheet_entries';

export type SheetStyle = 'ios' | 'android' | 'macos' | 'web';

export const SHEET_STYLES: readonly SheetStyle[] = ['ios', 'android', 'macos', 'web'];

/** What every style of the sheet draws from; the styles differ only in markup. */
export interface SheetView {
  entries: readonly SheetEntry[];
  /** The entries the search leaves; the web style ignores the search. */
  listed: readonly SheetEntry[];
  selectedKeys: ReadonlySet<string>;
  selectedCount: number;
  allSelected: boolean;
  duplicateCount: number;
  search: string;
  onSearch: (text: string) => void;
  onToggle: (key: string) => void;
  /** Select All / Deselect All, from the control pressed. */
  onToggleAll: (event: MouseEvent<HTMLElement>) => void;
  canImport: boolean;
  isImporting: boolean;
  onImport: () => void;
  onClose: () => void;
  /** The style switcher, or null where it is hidden. */
  switcher: ReactNode;
}

/** Where what Select All / Deselect All changed shows: the import control and the first row listed. */
export interface SelectionShownAt {
  importRef: Ref<HTMLButtonElement>;
  firstRowRef: Ref<HTMLLabelElement>;
}

export function select_all_label(view: SheetView): string {
  return view.allSelected ? 'Deselect All' : 'Select All';
}

/** "m/d" when the candidate has both; the sheets show no birthday otherwise. */
export function month_day(candidate: ContactCandidate): string | undefined {
  const { birth_month: month, birth_day: day } = candidate;
  return month && day ? `${month}/${day}` : undefined;
}

/** First letters of the first two words, upper-cased. */
export function initials(name: string): string {
  return name
    .split(' ')
    .filter((word) => word !== '')
    .slice(0, 2)
    .map((word) => Array.from(word)[0])
    .join('')
    .toUpperCase();
}
