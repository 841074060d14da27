import { useLayoutEffect, useMemo, useRef, useState } from 'react';
import { AndroidContactsSheet } from './AndroidContactsSheet';
import type { ContactCandidate } from './contact_candidates';
import { IosContactsSheet } from './IosContactsSheet';
import { MacosContactsSheet } from './MacosContactsSheet';
import {
  type ExistingFriend,
  type SheetEntry,
  are_all_selected,
  build_sheet_entries,
  existing_friend_names,
  initial_selection,
  search_entries,
  selected_candidates,
  toggled,
} from './sheet_entries';
import { SheetStyleSwitcher } from './SheetStyleSwitcher';
import { SHEET_STYLES, type SheetStyle, type SheetView } from './sheet_view';
import { WebContactsSheet } from './WebContactsSheet';

export interface ContactsImportSheetProps {
  isOpen?: boolean;
  candidates: readonly ContactCandidate[];
  existingFriends?: readonly ExistingFriend[];
  onClose: () => void;
  onImport: (selected: ContactCandidate[]) => unknown;
  isImporting?: boolean;
  platform?: string;
}

const NO_FRIENDS: readonly ExistingFriend[] = [];

function page_query(): URLSearchParams {
  return new URLSearchParams(typeof window === 'undefined' ? '' : window.location.search);
}

function initial_style(platform: string | undefined): string {
  if (platform !== undefined) return platform;
  const fromQuery = page_query().get('platform');
  return SHEET_STYLES.find((style) => style === fromQuery) ?? 'web';
}

/** Any style the sheet does not know is drawn as the web modal. */
function drawn_style(style: string): SheetStyle {
  return SHEET_STYLES.find((known) => known === style) ?? 'web';
}

/**
 * In a window too low for the whole sheet, what Select All / Deselect All changed (the rows' marks,
 * the import control's count) comes into view beside the control pressed, which comes last so that
 * it stays in view, with the focus, where not everything fits.
 */
function show_selection_change(pressed: HTMLElement, changed: readonly (HTMLElement | null)[]): void {
  for (const element of [...changed, pressed]) element?.scrollIntoView({ block: 'nearest' });
}

interface Selection {
  entries: readonly SheetEntry[];
  keys: ReadonlySet<string>;
}

/** The selection belongs to one list of entries: new entries start from their own default. */
function useEntrySelection(entries: readonly SheetEntry[]) {
  const [selection, setSelection] = useState<Selection>(() => ({ entries, keys: initial_selection(entries) }));
  let keys = selection.keys;
  if (selection.entries !== entries) {
    keys = initial_selection(entries);
    setSelection({ entries, keys });
  }
  return [keys, (next: ReadonlySet<string>) => setSelection({ entries, keys: next })] as const;
}

function OpenContactsSheet({
  candidates,
  existingFriends = NO_FRIENDS,
  onClose,
  onImport,
  isImporting = false,
  platform,
}: Omit<ContactsImportSheetProps, 'isOpen'>) {
  const [style, setStyle] = useState(() => initial_style(platform));
  const [switcherShown] = useState(() => page_query().get('switcher') !== 'false');
  const [search, setSearch] = useState('');
  const existingNames = useMemo(() => existing_friend_names(existingFriends), [existingFriends]);
  // Rebuilt only when the opener hands over other lists, since a rebuild resets the selection.
  const entries = useMemo(() => build_sheet_entries(candidates, existingNames), [candidates, existingNames]);
  const [selectedKeys, setSelectedKeys] = useEntrySelection(entries);
  const listed = useMemo(() => search_entries(entries, search), [entries, search]);
  const selected = useMemo(() => selected_candidates(entries, selectedKeys), [entries, selectedKeys]);
  const duplicateCount = useMemo(() => entries.filter((entry) => entry.isDuplicate).length, [entries]);
  const allSelected = are_all_selected(entries, selectedKeys);
  const kind = drawn_style(style);
  const importRef = useRef<HTMLButtonElement>(null);
  const firstRowRef = useRef<HTMLLabelElement>(null);
  // The last Select All / Deselect All pressed, shown with what it changed once that is drawn.
  const [toggledAll, setToggledAll] = useState<{ control: HTMLElement } | null>(null);
  useLayoutEffect(() => {
    if (toggledAll) show_selection_change(toggledAll.control, [importRef.current, firstRowRef.current]);
  }, [toggledAll]);

  const view: SheetView = {
    entries,
    listed,
    selectedKeys,
    selectedCount: selected.length,
    allSelected,
    duplicateCount,
    search,
    onSearch: setSearch,
    onToggle: (key) => setSelectedKeys(toggled(selectedKeys, key)),
    // Select All reaches the entries a search hides too.
    onToggleAll: (event) => {
      setSelectedKeys(allSelected ? new Set() : new Set(entries.map((entry) => entry.uniqueKey)));
      setToggledAll({ control: event.currentTarget });
    },
    canImport: selected.length > 0 && !isImporting,
    isImporting,
    onImport: async () => {
      if (selected.length === 0 || isImporting) return;
      await onImport(selected);
    },
    onClose,
    switcher: kind === 'web' || switcherShown ? <SheetStyleSwitcher active={style} onSelect={setStyle} /> : null,
  };

  switch (kind) {
    case 'ios':
      return <IosContactsSheet view={view} importRef={importRef} firstRowRef={firstRowRef} />;
    case 'android':
      return <AndroidContactsSheet view={view} />;
    case 'macos':
      return <MacosContactsSheet view={view} importRef={importRef} firstRowRef={firstRowRef} />;
    case 'web':
      return <WebContactsSheet view={view} importRef={importRef} firstRowRef={firstRowRef} />;
  }
}

/** Lists address-book candidates for the user to pick; importing hands them to the opener, which decides what follows. */
export function ContactsImportSheet({ isOpen = true, ...props }: ContactsImportSheetProps) {
  // Closing unmounts the open sheet, so the next opening starts afresh.
  return isOpen ? <OpenContactsSheet {...props} /> : null;
}
