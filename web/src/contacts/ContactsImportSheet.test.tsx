import { fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { build_contact_candidates } from './contact_candidates';
import { ContactsImportSheet, type ContactsImportSheetProps } from './ContactsImportSheet';


const candidates = build_contact_candidates([
  { id: 'c-ana', givenName: 'Ana', familyName: 'Silva', birthday: { month: 3, day: 5, year: 1990 }, city: 'Sao Paulo' },
  { id: 'c-bo', givenName: 'Bo', familyName: 'Lee', birthday: '--7-9' },
  { id: 'c-cy', givenName: 'Cy', city: 'Tokyo' },
]);
// Bo is already a friend, so he starts unselected.
const existingFriends = [{ friendName: ' bo  LEE' }];

function open_sheet(props: Partial<ContactsImportSheetProps> = {}) {
  const onImport = vi.fn();
  const onClose = vi.fn();
  const utils = render(<ContactsImportSheet candidates={candidates} existingFriends={existingFriends} onClose={onClose} onImport={onImport} {...props} />);
  return { onImport, onClose, ...utils };
}

const dialog = () => screen.getByRole('dialog');
/** Elements whose whole text is `text`, however it is split among child nodes. */
const with_text = (text: string) => screen.getAllByText((_, el) => el?.textContent === text);
const toggle = (name: string) => fireEvent.click(screen.getByRole('checkbox', { name: `Select ${name}` }));
const imported_names = (onImport: ReturnType<typeof vi.fn>) => onImport.mock.calls.map(([list]) => list.map((c: { friendName: string }) => c.friendName));

afterEach(() => {
  window.history.replaceState(null, '', '/');
});

describe('ContactsImportSheet styles', () => {
  it.each([
    [
      'ios',
      'Import Contacts',
      'Done (2)',
      ['Contacts with Birthdays', 'In Vault', 'AS', '🎂 3/5 · Sao Paulo', '🎂 7/9', '· Tokyo', 'Quorvant parses contacts directly on this iPhone to show local times in Discord. Contact details never leave your hardware.'],
    ],
    [
      'android',
      'Import contacts',
      'Import (2)',
      ['Select friends to save to your local vault. Kept 100% on this phone.', 'Already saved', '🎂 3/5', 'Sao Paulo'],
    ],
    [
      'macos',
      'Quorvant — Import Contacts (Apple Contacts)',
      'Import (2)',
      ['DISCOVERED CONTACTS (3)', 'Already in Vault', '🎂 3/5  Sao Paulo', 'Tue Oct 13 \u00A09:41 AM', 'Kept 100% on this Mac · Apple Contacts never leave your computer'],
    ],
    [
      'web',
      'Import from Native Contacts',
      'Import 2 Contacts',
      [
        'Address Book Preview • Zero-PII Cloud Transmission',
        '100% On-Device Personal Vault',
        '(1 already in vault)',
        'Already in Vault',
        '3/5 (1990)',
        'Sao Paulo(America/Sao_Paulo)',
        '2 of 3 selected',
      ],
    ],
  ])('%s draws its title, counts and texts', (platform, title, importLabel, texts) => {
    open_sheet({ platform });
    expect(dialog()).toHaveAttribute('aria-modal', 'true');
    expect(dialog()).toHaveAccessibleName(title);
    expect(screen.getByRole('button', { name: importLabel })).toBeEnabled();
    for (const text of texts) expect(with_text(text)).not.toHaveLength(0);
  });

  it.each([
    ['ios', 'Done (1)'],
    ['android', 'Import (1)'],
    ['macos', 'Import (1)'],
    ['web', 'Import 1 Contact'],
  ])('%s names the selected count: %s', (platform, label) => {
    open_sheet({ platform });
    toggle('Ana Silva');
    expect(screen.getByRole('button', { name: label })).toBeEnabled();
  });

  it('shows the web style for an unknown platform, with no switcher button highlighted', () => {
    open_sheet({ platform: 'windows' });
    expect(dialog()).toHaveAccessibleName('Import from Native Contacts');
    const switcher = screen.getByTestId('sheet-style-switcher');
    expect(within(switcher).getAllByRole('button').map((b) => b.getAttribute('aria-pressed'))).toEqual(['false', 'false', 'false', 'false']);
  });

  it('takes its style from the page query when no platform is given', () => {
    window.history.replaceState(null, '', '/?platform=android');
    open_sheet();
    expect(dialog()).toHaveAccessibleName('Import contacts');
  });

  it.each([
    ['ios', '', true],
    ['ios', '?switcher=false', false],
    ['android', '?switcher=false', false],
    ['macos', '?switcher=false', false],
    ['web', '?switcher=false', true],
    ['macos', '?switcher=no', true],
  ])('%s with %j shows the switcher: %s', (platform, search, shown) => {
    window.history.replaceState(null, '', `/${search}`);
    open_sheet({ platform });
    expect(screen.queryByTestId('sheet-style-switcher') !== null).toBe(shown);
  });

  it('switches style keeping the search and the selection', () => {
    open_sheet({ platform: 'ios' });
    fireEvent.change(screen.getByPlaceholderText('Search'), { target: { value: 'tok' } });
    toggle('Cy');
    fireEvent.click(screen.getByRole('button', { name: '🖥️ macOS Sheet' }));
    expect(dialog()).toHaveAccessibleName('Quorvant — Import Contacts (Apple Contacts)');
    expect(screen.getByRole('button', { name: '🖥️ macOS Sheet' })).toHaveAttribute('aria-pressed', 'true');
    // The macOS list has no search field but still follows the search typed before.
    expect(screen.getByText('DISCOVERED CONTACTS (1)')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Import (1)' })).toBeEnabled();
    fireEvent.click(screen.getByRole('button', { name: '🌐 Web Modal' }));
    expect(screen.getAllByTestId('contact-row')).toHaveLength(3);
  });
});

describe('ContactsImportSheet selection and import', () => {
  it('hands over the selected candidates in list order, and stays open', () => {
    const { onImport } = open_sheet({ platform: 'web' });
    toggle('Bo Lee');
    toggle('Ana Silva');
    fireEvent.click(screen.getByRole('button', { name: 'Import 2 Contacts' }));
    expect(imported_names(onImport)).toEqual([['Bo Lee', 'Cy']]);
    expect(dialog()).toBeInTheDocument();
  });

  it('selects everything with Select All, the entries a search hides included', () => {
    const { onImport } = open_sheet({ platform: 'android' });
    fireEvent.change(screen.getByPlaceholderText('Search contacts'), { target: { value: 'ana' } });
    expect(screen.getAllByTestId('contact-row')).toHaveLength(1);
    fireEvent.click(screen.getByRole('button', { name: '\uF8FF iOS Sheet' }));
    fireEvent.click(screen.getByRole('button', { name: 'Select All' }));
    fireEvent.click(screen.getByRole('button', { name: 'Done (3)' }));
    expect(imported_names(onImport)).toEqual([['Ana Silva', 'Bo Lee', 'Cy']]);
    fireEvent.click(screen.getByRole('button', { name: 'Deselect All' }));
    expect(screen.getByRole('button', { name: 'Done (0)' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Select All' })).toBeInTheDocument();
  });

  it('draws contacts that share a store id as rows toggled together', () => {
    open_sheet({ platform: 'macos', candidates: [candidates[0], candidates[0]] });
    const boxes = screen.getAllByRole('checkbox', { name: 'Select Ana Silva' });
    expect(boxes).toHaveLength(2);
    fireEvent.click(boxes[1]);
    expect(boxes.map((box) => (box as HTMLInputElement).checked)).toEqual([false, false]);
    expect(screen.getByRole('button', { name: 'Import (0)' })).toBeDisabled();
  });

  it('starts again from the default selection when the opener hands new lists', () => {
    const props = { onClose: () => {}, onImport: () => {}, platform: 'web' };
    const { rerender } = render(<ContactsImportSheet candidates={candidates} existingFriends={existingFriends} {...props} />);
    fireEvent.click(screen.getByRole('button', { name: 'Select All' }));
    expect(with_text('3 of 3 selected')).not.toHaveLength(0);
    rerender(<ContactsImportSheet candidates={candidates} existingFriends={[{ name: 'Cy' }]} {...props} />);
    expect(screen.getByRole('checkbox', { name: 'Select Bo Lee' })).toBeChecked();
    expect(screen.getByRole('checkbox', { name: 'Select Cy' })).not.toBeChecked();
  });

  it('keeps the import and web Cancel controls disabled while importing', () => {
    const { onImport } = open_sheet({ platform: 'web', isImporting: true });
    expect(screen.getByRole('button', { name: 'Importing...' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Cancel' })).toBeDisabled();
    fireEvent.click(screen.getByRole('button', { name: 'Importing...' }));
    expect(onImport).not.toHaveBeenCalled();
  });

  it('with no candidates lists nothing and offers no import', () => {
    open_sheet({ platform: 'web', candidates: [] });
    expect(screen.getByText('No contacts with detected birthdays or cities found.')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Import 0 Contacts' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Select All' })).toBeInTheDocument();
  });

  it.each([
    ['ios', 'Cancel'],
    ['android', 'Cancel'],
    ['macos', 'Cancel'],
    ['web', 'Close contacts modal'],
  ])('%s closes through %s', (platform, control) => {
    const { onClose } = open_sheet({ platform });
    fireEvent.click(screen.getByRole('button', { name: control }));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('shows nothing while closed', () => {
    const { container } = open_sheet({ isOpen: false });
    expect(container).toBeEmptyDOMElement();
  });
});
