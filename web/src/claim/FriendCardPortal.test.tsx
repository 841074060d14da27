import { act, configure, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as rest_client from '../net/rest_client';
import { fetch_claim, submit_claim } from '../net/rest_client';
import { deferred } from '../test/deferred';
import { lay_out_at } from '../test/short_window';
import { normalise_blanks } from '../test/text';
import { FriendCardPortal } from './FriendCardPortal';

vi.mock('../net/rest_client', () => ({ fetch_claim: vi.fn(), submit_claim: vi.fn() }));

// Weighing every element's visibility, and naming every candidate, makes role queries slow in
// jsdom; the queries below go by label and text instead. Both faces stay in the document anyway,
// and which one is out of reach is checked on the faces themselves.
configure({ defaultHidden: true });

const fetch_claim_mock = vi.mocked(fetch_claim);
const submit_claim_mock = vi.mocked(submit_claim);

/** Lets pending promise callbacks and the renders they cause run. */
async function settle() {
  await act(async () => {});
}

const resolved = Intl.DateTimeFormat.prototype.resolvedOptions;

function platform_zone(zone: string) {
  vi.spyOn(Intl.DateTimeFormat.prototype, 'resolvedOptions').mockImplementation(function (this: Intl.DateTimeFormat) {
    return { ...resolved.call(this), timeZone: zone };
  });
}

/** The face within the user's reach; the other is hidden from them (and turned away, as the browser suite sees). */
function shown_face(): string {
  return ['claim-front', 'claim-back']
    .filter((id) => {
      const face = screen.getByTestId(id);
      return face.getAttribute('aria-hidden') !== 'true' && !face.hasAttribute('inert');
    })
    .join(' and ');
}

function submit_button() {
  return screen.getByTestId('claim-submit') as HTMLButtonElement;
}

function claim_form() {
  return submit_button().form as HTMLFormElement;
}

function button(text: string) {
  return screen.getByText(text).closest('button') as HTMLButtonElement;
}

function field(label: string | RegExp) {
  return screen.getByLabelText(label) as HTMLSelectElement;
}

function select(label: string, value: string) {
  fireEvent.change(field(label), { target: { value } });
}

async function submit_and_settle() {
  fireEvent.click(submit_button());
  await settle();
}

function set_clipboard(clipboard: unknown) {
  Object.defineProperty(navigator, 'clipboard', { value: clipboard, configurable: true });
}

beforeEach(() => {
  fetch_claim_mock.mockReset();
  submit_claim_mock.mockReset();
  submit_claim_mock.mockResolvedValue({ ok: true });
  platform_zone('Asia/Tokyo');
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  Reflect.deleteProperty(navigator, 'clipboard');
});

describe('FriendCardPortal: lookup and preset', () => {
  it('looks the invitation up and shows its names on both faces', async () => {
    fetch_claim_mock.mockResolvedValue({ inviterName: 'Lena', suggestedName: 'Mika' });
    render(<FriendCardPortal initialToken="abc" />);
    await settle();
    expect(fetch_claim_mock).toHaveBeenCalledExactlyOnceWith('abc');
    expect(screen.getByTestId('claim-friend-name')).toHaveTextContent('Mika');
    expect(screen.getByText(/^Invited by/)).toHaveTextContent('Invited by Lena');
    expect(submit_button()).toHaveTextContent("Save My Card to Lena's Companion");
    expect(screen.getByTestId('claim-synced-sentence')).toHaveTextContent(/^Lena's companion is now synced/);
  });

  it('sends no lookup without a token, and claims as a manual claim', async () => {
    render(<FriendCardPortal />);
    await submit_and_settle();
    expect(fetch_claim_mock).not.toHaveBeenCalled();
    expect(submit_claim_mock).toHaveBeenCalledExactlyOnceWith('manual-claim', {
      friendName: 'Aiko',
      cityName: 'Tokyo',
      birthMonth: 10,
      birthDay: 10,
    });
  });

  it('shows a failed lookup in the error box and keeps the form usable', async () => {
    fetch_claim_mock.mockRejectedValue(new Error('Claim not found'));
    render(<FriendCardPortal initialToken="gone" />);
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent('Claim not found');
    expect(screen.getByText(/^Invited by/)).toHaveTextContent('Invited by Rowan');
    expect(submit_button()).toBeEnabled();
  });

  it('presets a city outside the list and shows it as the chosen option', async () => {
    platform_zone('America/New_York');
    render(<FriendCardPortal />);
    const city = field('Your Home City');
    expect(city.value).toBe('New york');
    expect(city.selectedOptions[0]).toHaveTextContent('New york');
    expect(screen.getByText('IANA: America/New_York')).toBeInTheDocument();
    await submit_and_settle();
    expect(submit_claim_mock.mock.calls[0][1]).toMatchObject({ cityName: 'New york' });
  });

  it('presets a listed city as the list entry itself', () => {
    platform_zone('Europe/Berlin');
    render(<FriendCardPortal />);
    const city = field('Your Home City');
    expect(city.selectedOptions[0]).toHaveTextContent('Berlin, Germany (CET · +2h)');
    expect(city.options).toHaveLength(12);
  });
});

describe('FriendCardPortal: submission', () => {
  it('flips to the saved face when the claim is taken, with the current values', async () => {
    fetch_claim_mock.mockResolvedValue({});
    render(<FriendCardPortal initialToken="abc" />);
    select('Your Home City', 'Seoul');
    select('Birth month', '3');
    select('Birth day', '5');
    await submit_and_settle();
    expect(submit_claim_mock).toHaveBeenCalledExactlyOnceWith('abc', {
      friendName: 'Aiko',
      cityName: 'Seoul',
      birthMonth: 3,
      birthDay: 5,
    });
    expect(shown_face()).toBe('claim-back');
    expect(screen.getByTestId('claim-back')).not.toHaveAttribute('inert');
    expect(screen.getByTestId('claim-back')).toContainElement(screen.getByText('Your Card is Saved! 🎉'));
    expect(field('Your Reusable Card Link')).toHaveValue('https://quorvant.app/c/aiko');
  });

  it('tells of a failed claim and keeps every value on the front face', async () => {
    submit_claim_mock.mockRejectedValue(new Error('Failed to submit claim'));
    render(<FriendCardPortal />);
    select('Your Home City', 'Sydney');
    select('Birth month', '2');
    select('Birth day', '29');
    await submit_and_settle();
    expect(shown_face()).toBe('claim-front');
    expect(screen.getByRole('alert')).toHaveTextContent('Failed to submit claim');
    expect(field('Your Home City')).toHaveValue('Sydney');
    expect(field('Birth month')).toHaveValue('2');
    expect(field('Birth day')).toHaveValue('29');
    expect(submit_button()).toBeEnabled();
  });

  it('runs one submission at a time and hides the earlier error while it runs', async () => {
    fetch_claim_mock.mockRejectedValue(new Error('Claim not found'));
    const pending = deferred<unknown>();
    submit_claim_mock.mockReturnValue(pending.promise);
    render(<FriendCardPortal initialToken="t" />);
    await settle();
    fireEvent.click(submit_button());
    expect(submit_button()).toBeDisabled();
    expect(submit_button()).toHaveTextContent('Encrypting & Saving...');
    expect(screen.queryByRole('alert')).toBeNull();
    fireEvent.click(submit_button());
    fireEvent.submit(claim_form());
    expect(submit_claim_mock).toHaveBeenCalledOnce();
    await act(async () => pending.resolve({ ok: true }));
    expect(shown_face()).toBe('claim-back');
  });

  it('shares nothing while the consent to share is off', async () => {
    render(<FriendCardPortal />);
    const consent = field(/^Share city & birthday with Rowan/);
    fireEvent.click(consent);
    expect(submit_button()).toBeDisabled();
    expect(submit_button()).toHaveTextContent('Allow sharing with Rowan to save');
    fireEvent.submit(claim_form());
    await settle();
    expect(submit_claim_mock).not.toHaveBeenCalled();

    // The other two choices are not consent to anything the claim sends.
    fireEvent.click(consent);
    fireEvent.click(field(/^Allow birthday announcement/));
    fireEvent.click(field(/^Publish timezone to Discord/));
    await submit_and_settle();
    expect(submit_claim_mock).toHaveBeenCalledOnce();
  });

  it('offers only the days of the chosen month', async () => {
    render(<FriendCardPortal />);
    select('Birth day', '31');
    select('Birth month', '2');
    const day = field('Birth day');
    expect(day.options).toHaveLength(29);
    expect(day).toHaveValue('29');
    await submit_and_settle();
    expect(submit_claim_mock.mock.calls[0][1]).toMatchObject({ birthMonth: 2, birthDay: 29 });
  });

  it.each([
    ['through a shorter month', '31', [['1', '31'], ['2', '29'], ['3', '31']], { birthMonth: 3, birthDay: 31 }],
    ['into a shorter month', '31', [['4', '30'], ['5', '31'], ['6', '30']], { birthMonth: 6, birthDay: 30 }],
    ['through February', '30', [['2', '29'], ['11', '30']], { birthMonth: 11, birthDay: 30 }],
  ])('keeps the chosen day %s, showing and sending what the month allows', async (_case, day, months, sent) => {
    render(<FriendCardPortal />);
    select('Birth day', day);
    for (const [month, shown] of months) {
      select('Birth month', month);
      expect(field('Birth day')).toHaveValue(shown);
    }
    await submit_and_settle();
    expect(submit_claim_mock.mock.calls[0][1]).toMatchObject(sent);
  });

  it('shows a claim the server stored without an answer as saved, after one request', async () => {
    const { submit_claim: real_submit_claim } = await vi.importActual<typeof rest_client>('../net/rest_client');
    submit_claim_mock.mockImplementation(real_submit_claim);
    const fetch_mock = vi.fn(async () => new Response(null, { status: 204 }));
    vi.stubGlobal('fetch', fetch_mock);
    render(<FriendCardPortal />);
    await submit_and_settle();
    expect(fetch_mock).toHaveBeenCalledOnce();
    expect(shown_face()).toBe('claim-back');
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('Edit Details returns to the form, and the next claim carries the new values', async () => {
    render(<FriendCardPortal />);
    await submit_and_settle();
    fireEvent.click(button('Edit Details'));
    expect(shown_face()).toBe('claim-front');
    select('Your Home City', 'Paris');
    select('Birth month', '12');
    await submit_and_settle();
    expect(submit_claim_mock).toHaveBeenCalledTimes(2);
    expect(submit_claim_mock.mock.calls[1]).toEqual([
      'manual-claim',
      { friendName: 'Aiko', cityName: 'Paris', birthMonth: 12, birthDay: 10 },
    ]);
    expect(shown_face()).toBe('claim-back');
  });

  it('Withdraw Card alerts, sends nothing and keeps the values', async () => {
    const alert = vi.fn();
    vi.stubGlobal('alert', alert);
    render(<FriendCardPortal />);
    select('Your Home City', 'London');
    await submit_and_settle();
    fireEvent.click(button('Withdraw Card'));
    expect(alert).toHaveBeenCalledExactlyOnceWith('Your Friend Card has been revoked and removed from all friend vaults.');
    expect(shown_face()).toBe('claim-front');
    expect(field('Your Home City')).toHaveValue('London');
    expect(submit_claim_mock).toHaveBeenCalledOnce();
    expect(fetch_claim_mock).not.toHaveBeenCalled();
  });

  it('keeps the hidden face out of reach', async () => {
    render(<FriendCardPortal />);
    const front = screen.getByTestId('claim-front');
    const back = screen.getByTestId('claim-back');
    expect(back).toHaveAttribute('inert');
    expect(back).toHaveAttribute('aria-hidden', 'true');
    expect(front).not.toHaveAttribute('inert');
    await submit_and_settle();
    expect(front).toHaveAttribute('inert');
    expect(front).toHaveAttribute('aria-hidden', 'true');
    expect(back).not.toHaveAttribute('inert');
  });
});

describe('FriendCardPortal: what Save led to, in a short window', () => {
  it.each([
    ['above the window', -480, true],
    ['in the window', 100, false],
  ])('focuses the failure words %s, scrolling to them only when they are out of sight', async (_case, top, scrolls) => {
    fetch_claim_mock.mockRejectedValue(new Error('Claim not found'));
    submit_claim_mock.mockRejectedValue(new Error('Failed to submit claim'));
    lay_out_at(top);
    const scrolled = vi.spyOn(Element.prototype, 'scrollIntoView');
    render(<FriendCardPortal initialToken="t" />);
    await settle();
    // Words nobody asked for by a press leave the focus and the view where they are.
    expect(screen.getByRole('alert')).toHaveTextContent('Claim not found');
    expect(document.body).toHaveFocus();
    expect(scrolled).not.toHaveBeenCalled();

    submit_button().focus();
    await submit_and_settle();
    const words = screen.getByRole('alert');
    expect(words).toHaveTextContent('Failed to submit claim');
    expect(words).toHaveFocus();
    expect(scrolled.mock.contexts).toEqual(scrolls ? [words] : []);
  });

  it.each([
    ['above the window', -520, true],
    ['in the window', 100, false],
  ])('focuses the saved heading %s, scrolling the card top into view only when out of sight', async (_case, top, scrolls) => {
    lay_out_at(top);
    const scrolled = vi.spyOn(Element.prototype, 'scrollIntoView');
    render(<FriendCardPortal />);
    submit_button().focus();
    await submit_and_settle();
    expect(screen.getByText('Your Card is Saved! 🎉')).toHaveFocus();
    expect(scrolled.mock.contexts).toEqual(scrolls ? [screen.getByTestId('claim-back')] : []);
  });

  it.each([
    ['Edit Details', 'above the window', -520, true],
    ['Edit Details', 'in the window', 100, false],
    ['Withdraw Card', 'above the window', -520, true],
  ])('%s turns back to the form with its city field focused %s, scrolling the field and its label into view only when out of sight', async (press, _where, top, scrolls) => {
    vi.stubGlobal('alert', vi.fn());
    render(<FriendCardPortal />);
    await submit_and_settle();
    lay_out_at(top);
    const scrolled = vi.spyOn(Element.prototype, 'scrollIntoView');
    button(press).focus();
    fireEvent.click(button(press));
    await settle();
    expect(shown_face()).toBe('claim-front');
    expect(field('Your Home City')).toHaveFocus();
    expect(scrolled.mock.contexts).toEqual(scrolls ? [field('Your Home City').parentElement] : []);
  });

  it('brings the same failure back before the user at every Save', async () => {
    submit_claim_mock.mockRejectedValue(new Error('Failed to submit claim'));
    lay_out_at(-480);
    const scrolled = vi.spyOn(Element.prototype, 'scrollIntoView');
    render(<FriendCardPortal />);
    await submit_and_settle();
    submit_button().focus();
    await submit_and_settle();
    expect(screen.getByRole('alert')).toHaveFocus();
    expect(scrolled).toHaveBeenCalledTimes(2);
  });
});

describe('FriendCardPortal: copy', () => {
  async function flipped_portal() {
    vi.useFakeTimers();
    render(<FriendCardPortal />);
    await submit_and_settle();
    return () => screen.getByText(/^Cop/).closest('button') as HTMLButtonElement;
  }

  it('reports "Copied!" from the first press until 2,500 ms after it', async () => {
    const writeText = vi.fn().mockResolvedValue(undefined);
    set_clipboard({ writeText });
    const copy_button = await flipped_portal();
    fireEvent.click(copy_button());
    await settle();
    expect(copy_button()).toHaveTextContent('Copied!');
    act(() => vi.advanceTimersByTime(2_000));
    fireEvent.click(copy_button());
    await settle();
    act(() => vi.advanceTimersByTime(499));
    expect(copy_button()).toHaveTextContent('Copied!');
    act(() => vi.advanceTimersByTime(1));
    expect(copy_button()).toHaveTextContent('Copy');
    expect(writeText).toHaveBeenCalledTimes(2);
    expect(writeText).toHaveBeenLastCalledWith('https://quorvant.app/c/aiko');
  });

  it.each([
    ['a refused write', { writeText: vi.fn().mockRejectedValue(new DOMException('denied', 'NotAllowedError')) }],
    ['no clipboard', undefined],
  ])('with %s says the link was not copied', async (_case, clipboard) => {
    set_clipboard(clipboard);
    const copy_button = await flipped_portal();
    fireEvent.click(copy_button());
    await settle();
    expect(copy_button()).toHaveTextContent('Copy blocked');
    act(() => vi.advanceTimersByTime(2_500));
    expect(copy_button()).toHaveTextContent('Copy');
  });
});

describe('FriendCardPortal: live preview', () => {
  it('moves the local time and state across a minute boundary without input', () => {
    vi.useFakeTimers();
    // 20:59:59.5 in Tokyo: the evening begins half a second later.
    vi.setSystemTime(Date.UTC(2026, 2, 10, 11, 59, 59, 500));
    render(<FriendCardPortal />);
    const preview = screen.getByTestId('claim-preview');
    expect(normalise_blanks(screen.getByTestId('claim-local-time').textContent)).toBe('08:59 PM');
    expect(preview).toHaveTextContent('Daytime (Awake)');
    act(() => vi.advanceTimersByTime(1_000));
    expect(normalise_blanks(screen.getByTestId('claim-local-time').textContent)).toBe('09:00 PM');
    expect(preview).toHaveTextContent('🌇');
    expect(preview).toHaveTextContent('Evening Wind-Down');
    expect(screen.getByTestId('claim-local-time')).toHaveStyle({ color: '#F97316' });
  });

  // The name a preset city takes from the zone may not lead back to it; the preview keeps the zone.
  it.each([
    ['Asia/Calcutta', 'Calcutta', 'Asia/Calcutta', '05:30 PM'],
    ['Asia/Kolkata', 'Kolkata', 'Asia/Kolkata', '05:30 PM'],
    ['America/Buenos_Aires', 'Buenos Aires', 'America/Buenos_Aires', '09:00 AM'],
    ['Etc/GMT+5', 'GMT+5', 'Etc/GMT+5', '07:00 AM'],
    ['America/Port_of_Spain', 'Port of Spain', 'America/Port_of_Spain', '08:00 AM'],
    ['Mars/Olympus_Mons', 'Olympus Mons', 'UTC', '12:00 PM'],
  ])('previews the platform zone %s for its preset city', async (platform, city, zone, time) => {
    vi.useFakeTimers();
    vi.setSystemTime(Date.UTC(2026, 2, 10, 12, 0));
    platform_zone(platform);
    render(<FriendCardPortal />);
    expect(screen.getByTestId('claim-preview')).toHaveTextContent(city);
    expect(screen.getByText(`IANA: ${zone}`)).toBeInTheDocument();
    expect(normalise_blanks(screen.getByTestId('claim-local-time').textContent)).toBe(time);
    await submit_and_settle();
    expect(submit_claim_mock.mock.calls[0][1]).toMatchObject({ cityName: city });
  });

  it('previews a listed city chosen after the preset by its own zone', () => {
    platform_zone('Asia/Calcutta');
    render(<FriendCardPortal />);
    select('Your Home City', 'Seoul');
    expect(screen.getByText('IANA: Asia/Seoul')).toBeInTheDocument();
  });
});

describe('FriendCardPortal: dialogs', () => {
  it.each([
    ['About', 'About Quorvant', 'Close'],
    ['About Quorvant', 'About Quorvant', 'Close dialog'],
    ['Privacy', 'Minimal Cloud Ledger & Privacy', 'Close dialog'],
    ['Zero-Cloud Privacy Policy', 'Minimal Cloud Ledger & Privacy', 'Close'],
  ])('%s opens "%s", which its %s control closes and a click beside it leaves open', (opener, title, closer) => {
    render(<FriendCardPortal />);
    fireEvent.click(button(opener));
    const dialog = screen.getByRole('dialog');
    expect(dialog).toHaveAccessibleName(title);
    fireEvent.click(dialog.parentElement as HTMLElement);
    expect(screen.getByRole('dialog')).toBe(dialog);
    fireEvent.click(within(dialog).getByRole('button', { name: closer }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('tells the About story with the brand name', () => {
    render(<FriendCardPortal brandName="Nimbus" />);
    fireEvent.click(button('About'));
    const dialog = screen.getByRole('dialog');
    expect(dialog).toHaveAccessibleName('About Nimbus');
    expect(dialog).toHaveTextContent(
      'Nimbus is an ambient, local-first companion built for cross-border friend circles, gaming squads, and creative teams.',
    );
    expect(dialog).toHaveTextContent('The Pure Ephemeral ("Ghost HUD") Model');
    expect(dialog).toHaveTextContent(
      'Nimbus is 100% free with zero ads. Optional voluntary cosmetic passes directly fuel independent development:',
    );
    expect(dialog).toHaveTextContent('Coffee Tip$2.99One-time tipAnnual Backer$4.9912-month passFounding Patron$9.99Lifetime pass');
    expect(dialog).toHaveTextContent('not affiliated with or endorsed by Discord');
  });

  it('lays the privacy ledger out as a table', () => {
    render(<FriendCardPortal />);
    fireEvent.click(button('Privacy'));
    const dialog = screen.getByRole('dialog');
    expect(dialog).toHaveAccessibleName('Minimal Cloud Ledger & Privacy');
    const rows = within(dialog)
      .getAllByRole('row')
      .map((row) => Array.from(row.querySelectorAll('th, td'), (cell) => cell.textContent));
    expect(rows).toEqual([
      ['Data Item', 'Storage Location', 'Retention'],
      ['Friend Lists & Notes', 'User Devices Only', 'Permanent local'],
      ['Encrypted Card Drop', 'Encrypted Ciphertext', 'Max 72 hours (purged on delivery)'],
      ['Self-Published City/TZ', 'Cloud Routing Registry', 'Until /forget or withdrawal'],
    ]);
    expect(dialog).toHaveTextContent(
      'We adhere strictly to our Zero Backend PII and Zero Relationship Data in the Cloud standard:',
    );
    expect(dialog).toHaveTextContent(
      'You can withdraw your Friend Card at any time using /forget in Discord or tapping Withdraw on your card.',
    );
  });
});
