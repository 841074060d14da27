import { act, fireEvent, render, screen } from '@testing-library/react';
import type { ReactElement } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FriendCardPortal } from '../claim/FriendCardPortal';
import { SquadDirectory } from '../directory/SquadDirectory';
import { fetch_friends } from '../net/rest_client';
import { RosterImportView } from '../roster/RosterImportView';

vi.mock('../net/rest_client', () => ({
  fetch_claim: vi.fn(),
  submit_claim: vi.fn(),
  fetch_friends: vi.fn(),
  create_friend: vi.fn(),
  delete_friend: vi.fn(),
  import_roster_csv: vi.fn(),
}));

beforeEach(() => {
  vi.mocked(fetch_friends).mockRejectedValue(new TypeError('Failed to fetch'));
});

afterEach(() => {
  window.history.replaceState(null, '', '/');
});

const ROSTER = <RosterImportView userId="demo-discord-user" />;

// Every overlay that declares itself modal, reached the way a user opens it.
const OVERLAYS: [name: string, view: ReactElement, query: string, opener: string, firstFocus: 'dialog' | string][] = [
  ['Add Friend', <SquadDirectory userId="demo-discord-user" />, '', 'Add Friend', 'Friend Name'],
  ['the web contacts sheet', ROSTER, '', 'Launch Contacts Modal', 'dialog'],
  ['the iOS contacts sheet', ROSTER, '?platform=ios', 'Launch Contacts Modal', 'dialog'],
  ['the Android contacts sheet', ROSTER, '?platform=android', 'Launch Contacts Modal', 'dialog'],
  ['the macOS contacts sheet', ROSTER, '?platform=macos', 'Launch Contacts Modal', 'dialog'],
  ['About', <FriendCardPortal />, '', 'About', 'dialog'],
  ['Privacy', <FriendCardPortal />, '', 'Privacy', 'dialog'],
];

function focusable_in(dialog: HTMLElement): HTMLElement[] {
  return Array.from(dialog.querySelectorAll<HTMLElement>('button:not([disabled]), input:not([disabled]), select, textarea, a[href]'));
}

async function open(view: ReactElement, query: string, openerText: string) {
  window.history.replaceState(null, '', `/${query}`);
  render(view);
  await act(async () => {});
  const opener = screen.getByText(openerText, { selector: 'button, button *' }).closest('button') as HTMLButtonElement;
  opener.focus();
  fireEvent.click(opener);
  const dialog = document.querySelector<HTMLElement>('[aria-modal="true"]');
  if (!dialog) throw new Error('no modal opened');
  return { opener, dialog };
}

describe.each(OVERLAYS)('%s', (_name, view, query, openerText, firstFocus) => {
  it('takes the focus on opening and gives it back to its opener on Escape', async () => {
    const { opener, dialog } = await open(view, query, openerText);
    const expected = firstFocus === 'dialog' ? dialog : screen.getByLabelText(firstFocus);
    expect(document.activeElement).toBe(expected);

    fireEvent.keyDown(document.activeElement as HTMLElement, { key: 'Escape' });
    expect(document.querySelector('[aria-modal="true"]')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it('turns Tab round at both ends and pulls a focus from the page behind back in', async () => {
    const { opener, dialog } = await open(view, query, openerText);
    const items = focusable_in(dialog);
    const [first, last] = [items[0], items[items.length - 1]];

    last.focus();
    fireEvent.keyDown(last, { key: 'Tab' });
    expect(document.activeElement).toBe(first);

    fireEvent.keyDown(first, { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(last);

    opener.focus();
    fireEvent.keyDown(opener, { key: 'Tab' });
    expect(document.activeElement).toBe(first);
  });
});
