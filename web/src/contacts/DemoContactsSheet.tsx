import { useState } from 'react';
import { build_contact_candidates } from './contact_candidates';
import { ContactsImportSheet } from './ContactsImportSheet';
import { DEMO_ADDRESS_BOOK, DEMO_SHEET_EXISTING_FRIENDS } from './demo_address_book';

function leave_sheet(): void {
  // Dropping the query reloads the page on its default view.
  window.location.search = '';
}

function report_import(count: number): void {
  // Some webviews offer no alert; the import itself has nothing more to do.
  if (typeof window.alert === 'function') window.alert(`Imported ${count} contacts to vault!`);
}

/** The sheet on its own screen, as a phone or desktop app would show it, over the demo address book. */
export function DemoContactsSheet({ platform }: { platform: string }) {
  const [candidates] = useState(() => build_contact_candidates(DEMO_ADDRESS_BOOK));
  return (
    <ContactsImportSheet
      isOpen
      platform={platform}
      candidates={candidates}
      existingFriends={DEMO_SHEET_EXISTING_FRIENDS}
      onClose={leave_sheet}
      onImport={(selected) => report_import(selected.length)}
    />
  );
}
