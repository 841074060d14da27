import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { reset_session_mirror } from '../lib/session_storage';
import { create_friend, delete_friend, fetch_friends } from '../net/rest_client';
import { deferred } from '../test/deferred';
import { AWAKE, friend_view } from '../test/friends';
import { lay_out_at } from '../test/short_window';
import { SquadDirectory } from './SquadDirectory';
import { USAGE_RECORD_KEY } from './usage_record';

vi.mock('../net/rest_client', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../net/rest_client')>()),
  fetch_friends: vi.fn(),
  create_friend: vi.fn(),
  delete_friend: vi.fn(),
}));

const USER = 'demo-discord-user';

beforeEach(() => {
  sessionStorage.clear();
  reset_session_mirror();
  vi.mocked(fetch_friends).mockReset().mockRejectedValue(new TypeError('Failed to fetch'));
  vi.mocked(create_friend).mockReset();
  vi.mocked(delete_friend).mockReset();
});

function card_names(): string[] {
  return screen.queryAllByTestId('friend-card').map((card) => card.querySelector('.font-bold.text-sm')?.textContent ?? '');
}

async function open_directory(): Promise<void> {
  render(<SquadDirectory userId={USER} />);
  await waitFor(() => expect(fetch_friends).toHaveBeenCalledWith(USER));
  await act(async () => {});
}

function shown_dialog(): HTMLElement | null {
  return document.querySelector('[role="dialog"]');
}

function card_of(name: string): HTMLElement {
  const card = screen.getAllByTestId('friend-card').find((element) => within(element).queryByText(name));
  if (!card) throw new Error(`no card for ${name}`);
  return card;
}

describe('SquadDirectory roster', () => {
  it('shows the three fallback friends when the server does not answer', async () => {
    await open_directory();
    expect(screen.getByText('All (3)')).toHaveAttribute('aria-pressed', 'true');
    expect(card_names()).toEqual(['Aiko', 'Oliver', 'Mei']);
    expect(card_of('Aiko')).toHaveTextContent(/Tokyo.*Current Local Time02:30 AM\+9hLate Night \(Sleeping\)10\/10🎂 in 3d/);
    expect(card_of('Oliver')).toHaveTextContent(/London.*06:30 PM\+1hDaytime \(Awake\)12\/558d left$/);
    expect(card_of('Mei')).toHaveTextContent(/Taipei.*01:30 AM\+8h.*3\/22165d left$/);
  });

  it.each([
    ['search TOK', 'TOK', null, ['Aiko']],
    ['search by name', 'oLi', null, ['Oliver']],
    ['a search matching nobody', 'Reykjavik', null, []],
    ['the awake filter', '', 'Awake ☀️', ['Oliver']],
    ['the sleeping filter', '', 'Sleeping 🌙', ['Aiko', 'Mei']],
    ['a search within a filter', 'tai', 'Sleeping 🌙', ['Mei']],
  ])('%s', async (_, search, filter, expected) => {
    await open_directory();
    fireEvent.change(screen.getByPlaceholderText('Search by name or city...'), { target: { value: search } });
    if (filter) fireEvent.click(screen.getByText(filter));
    expect(card_names()).toEqual(expected);
    expect(screen.getByText('All (3)')).toBeInTheDocument();
  });

  it('lists a winding-down friend only under All', async () => {
    const evening = friend_view({ friendId: 'ana', name: 'Ana', circadianState: 'evening_winddown' });
    vi.mocked(fetch_friends).mockResolvedValue([evening]);
    await open_directory();
    expect(card_names()).toEqual(['Ana']);
    for (const filter of ['Awake ☀️', 'Sleeping 🌙']) {
      fireEvent.click(screen.getByText(filter));
      expect(card_names()).toEqual([]);
    }
  });

  it.each([
    ['an answer without a list', undefined],
    ['a list that is not a list', { friends: [] }],
    ['a text', 'friends'],
  ])('falls back on %s', async (_, answer) => {
    vi.mocked(fetch_friends).mockResolvedValue(answer);
    await open_directory();
    expect(card_names()).toEqual(['Aiko', 'Oliver', 'Mei']);
  });

  it('reads each record as the bus does, an odd field costing one cell, and leaves out what has no id to remove it by', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const kept = friend_view({ friendId: 'kai', name: 'Kai', ...AWAKE });
    const records = [
      { friendId: 'x', name: 'No times' },
      kept,
      { ...friend_view({ friendId: 'y', name: 'No birthday' }), birthday: null },
      { ...friend_view({ friendId: 'z', name: 'Bad ring' }), circadianInfo: { label: 'Day' } },
      { ...friend_view({ friendId: 'w', name: 'Odd birthday' }), birthday: { month: '5', day: 2, daysUntilBirthday: Infinity, isToday: false, badgeLabel: '🎂 in 1d' } },
      { ...friend_view({ name: 'No id' }), friendId: 7 },
      null,
    ];
    vi.mocked(fetch_friends).mockResolvedValue(records);
    await open_directory();
    expect(card_names()).toEqual(['No times', 'Kai', 'No birthday', 'Bad ring', 'Odd birthday']);
    expect(screen.getByText('All (5)')).toBeInTheDocument();
    expect(card_of('No times')).toHaveTextContent(/^N.*Current Local Time0\/0-1d left$/);
    expect(card_of('No birthday')).toHaveTextContent(/0\/0-1d left$/);
    expect(card_of('Odd birthday')).toHaveTextContent(/0\/2🎂 in 1d$/);
    expect(warn).toHaveBeenCalledTimes(2);
  });

  it('shows the stored month and day and -1d left for a friend without a valid birthday', async () => {
    vi.mocked(fetch_friends).mockResolvedValue([
      friend_view({ name: 'Noor', birthday: { month: 0, day: 0, daysUntilBirthday: -1, isToday: false, badgeLabel: '' } }),
    ]);
    await open_directory();
    expect(card_of('Noor')).toHaveTextContent(/0\/0-1d left$/);
  });
  it('draws the cards of the first window only, counting all friends', async () => {
    const many = Array.from({ length: 5000 }, (_, i) => friend_view({ friendId: `pal-${i}`, name: `Pal ${i}` }));
    vi.mocked(fetch_friends).mockResolvedValue(many);
    await open_directory();
    expect(screen.getByText('All (5000)')).toBeInTheDocument();
    expect(card_names().slice(0, 2)).toEqual(['Pal 0', 'Pal 1']);
    expect(card_names().length).toBeLessThan(30);
  });
});

describe('SquadDirectory removal', () => {
  const KEPT = 'The server kept this friend. Try again later.';
  const UNREACHED = 'The server could not be reached. Try again later.';
  const notice = () => screen.queryByRole('alert');

  async function remove_aiko(): Promise<void> {
    await open_directory();
    fireEvent.click(within(card_of('Aiko')).getByTitle('Remove friend'));
    await waitFor(() => expect(delete_friend).toHaveBeenCalledWith('aiko-tokyo', USER));
    await act(async () => {});
  }

  it('takes the card away when the server let the friend go', async () => {
    vi.mocked(delete_friend).mockResolvedValue('removed');
    await remove_aiko();
    expect(card_names()).toEqual(['Oliver', 'Mei']);
    expect(notice()).toBeNull();
  });

  describe.each([
    ['the server kept the friend', 'kept', KEPT],
    ['the request never reached the server', 'unreached', UNREACHED],
  ] as const)('when %s', (_when, outcome, text) => {
    it('keeps the card and says so on it', async () => {
      const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
      vi.mocked(delete_friend).mockResolvedValue(outcome);
      await remove_aiko();
      expect(card_names()).toEqual(['Aiko', 'Oliver', 'Mei']);
      expect(notice()).toHaveTextContent(new RegExp(`^${text}$`));
      expect(card_of('Aiko')).toContainElement(notice());
      expect(warn).toHaveBeenCalledOnce();
    });

    it.each([
      ['below the window', 260, true],
      ['in the window', 100, false],
    ])('brings the notice %s before the user at each removal, and focuses it', async (_where, top, scrolls) => {
      vi.spyOn(console, 'warn').mockImplementation(() => {});
      vi.mocked(delete_friend).mockResolvedValue(outcome);
      Object.defineProperty(document.documentElement, 'clientHeight', { value: 220, configurable: true });
      const box = { top, bottom: top + 17, left: 0, right: 300, width: 300, height: 17, x: 0, y: top };
      vi.spyOn(Element.prototype, 'getBoundingClientRect').mockReturnValue({ ...box, toJSON: () => box });
      const scrolled = vi.spyOn(Element.prototype, 'scrollIntoView');
      try {
        await remove_aiko();
        expect(notice()).toHaveFocus();
        fireEvent.click(within(card_of('Aiko')).getByTitle('Remove friend'));
        await act(async () => {});
        expect(notice()).toHaveFocus();
        expect(scrolled.mock.contexts).toEqual(scrolls ? [notice(), notice()] : []);
      } finally {
        Reflect.deleteProperty(document.documentElement, 'clientHeight');
      }
    });

    it.each([
      ['typing a search', () => fireEvent.change(screen.getByPlaceholderText('Search by name or city...'), { target: { value: 'a' } })],
      ['choosing a filter', () => fireEvent.click(screen.getByText('Sleeping 🌙'))],
      ['opening the dialog', () => fireEvent.click(screen.getByText('Add Friend'))],
      ['removing again', () => fireEvent.click(within(card_of('Mei')).getByTitle('Remove friend'))],
    ])('puts the notice away on %s', async (_, next_step) => {
      vi.spyOn(console, 'warn').mockImplementation(() => {});
      vi.mocked(delete_friend).mockResolvedValue(outcome);
      await remove_aiko();
      expect(notice()).toHaveTextContent(text);
      vi.mocked(delete_friend).mockImplementation(() => new Promise(() => {}));
      next_step();
      expect(notice()).toBeNull();
    });
  });
});

describe('SquadDirectory focus after a removal', () => {
  const remove_button = (name: string) => within(card_of(name)).getByTitle('Remove friend');
  const add_friend = () => screen.getByText('Add Friend').closest('button');
  const search = () => screen.getByPlaceholderText('Search by name or city...');

  // The fallback roster lists Aiko, Oliver and Mei; a roster of Ana alone has no neighbour.
  it.each([
    ['the first card', null, 'Aiko', () => remove_button('Oliver')],
    ['a middle card', null, 'Oliver', () => remove_button('Mei')],
    ['the last card', null, 'Mei', () => remove_button('Oliver')],
    ['the only card', [friend_view({ friendId: 'ana', name: 'Ana' })], 'Ana', add_friend],
  ])('hands the focus of %s on to its neighbour, else to Add Friend', async (_, roster, removed, next) => {
    if (roster) vi.mocked(fetch_friends).mockResolvedValue(roster);
    vi.mocked(delete_friend).mockResolvedValue('removed');
    await open_directory();
    remove_button(removed).focus();
    fireEvent.click(remove_button(removed));
    await waitFor(() => expect(card_names()).not.toContain(removed));
    expect(next()).toHaveFocus();
  });

  it.each([
    ['a press that did not focus the card', false, () => document.body],
    ['a focus the user moved on before the answer', true, search],
  ])('takes nothing from %s', async (_, focused, holder) => {
    const answer = deferred<'removed'>();
    vi.mocked(delete_friend).mockReturnValue(answer.promise);
    await open_directory();
    if (focused) remove_button('Aiko').focus();
    fireEvent.click(remove_button('Aiko'));
    holder().focus();
    await act(async () => answer.resolve('removed'));
    expect(card_names()).toEqual(['Oliver', 'Mei']);
    expect(holder()).toHaveFocus();
  });
});

describe('SquadDirectory removal that cannot be sent', () => {
  // No request can name these friends: the card stays and claims nothing of the server.
  it.each(['..', '.'])('keeps the friend with the id %j and says it cannot be removed, asking no one', async (friendId) => {
    const rest = await vi.importActual<typeof import('../net/rest_client')>('../net/rest_client');
    vi.mocked(delete_friend).mockImplementation(rest.delete_friend);
    const request = vi.spyOn(globalThis, 'fetch').mockRejectedValue(new TypeError('Failed to fetch'));
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    vi.mocked(fetch_friends).mockResolvedValue([friend_view({ friendId, name: 'Dot' })]);
    await open_directory();
    fireEvent.click(within(card_of('Dot')).getByTitle('Remove friend'));
    const notice = await screen.findByRole('alert');
    expect(notice).toHaveTextContent(/^This friend cannot be removed\.$/);
    expect(card_of('Dot')).toContainElement(notice);
    expect(card_names()).toEqual(['Dot']);
    expect(request).not.toHaveBeenCalled();
    expect(warn).toHaveBeenCalledOnce();
  });
});

describe('SquadDirectory add dialog', () => {
  function open_dialog(): HTMLElement {
    fireEvent.click(screen.getByText('Add Friend'));
    return shown_dialog() as HTMLElement;
  }

  it('sends the untouched form with a name, then closes and reloads', async () => {
    vi.mocked(create_friend).mockResolvedValue({ friendId: 'zev' });
    await open_directory();
    const dialog = open_dialog();
    expect(within(dialog).getByLabelText('Home City')).toHaveDisplayValue('Tokyo (Japan)');
    expect([...dialog.querySelectorAll('option')].map((option) => option.value)).toEqual([
      'Tokyo', 'Taipei', 'London', 'New York', 'San Francisco', 'Paris', 'Berlin', 'Sydney',
    ]);
    fireEvent.change(within(dialog).getByLabelText('Friend Name'), { target: { value: 'Zev' } });
    vi.mocked(fetch_friends).mockClear();
    fireEvent.click(within(dialog).getByText('Add Friend', { selector: 'button' }));

    await waitFor(() => expect(shown_dialog()).toBeNull());
    expect(JSON.stringify(vi.mocked(create_friend).mock.calls[0][0])).toBe(
      '{"ownerUserId":"demo-discord-user","friendName":"Zev","cityName":"Tokyo","birthMonth":10,"birthDay":10}',
    );
    expect(fetch_friends).toHaveBeenCalledOnce();
    await act(async () => {});
    expect(card_names()).toEqual(['Aiko', 'Oliver', 'Mei']);
    const reopened = open_dialog();
    expect(within(reopened).getByLabelText('Friend Name')).toHaveValue('');
  });

  it("brings the added friend's card before the user and focuses it, once", async () => {
    const known = [friend_view({ friendId: 'ana', name: 'Ana' }), friend_view({ friendId: 'bo', name: 'Bo' })];
    vi.mocked(fetch_friends).mockResolvedValue(known);
    vi.mocked(create_friend).mockResolvedValue({ friendId: 'zev' });
    await open_directory();
    const dialog = open_dialog();
    fireEvent.change(within(dialog).getByLabelText('Friend Name'), { target: { value: 'Zev' } });
    vi.mocked(fetch_friends).mockResolvedValue([...known, friend_view({ friendId: 'zev', name: 'Zev' })]);
    // jsdom lays nothing out: the window is 220 px high, and every box stands below it.
    Object.defineProperty(document.documentElement, 'clientHeight', { value: 220, configurable: true });
    const box = { top: 400, bottom: 590, left: 0, right: 300, width: 300, height: 190, x: 0, y: 400 };
    vi.spyOn(Element.prototype, 'getBoundingClientRect').mockReturnValue({ ...box, toJSON: () => box });
    const scrolled = vi.spyOn(Element.prototype, 'scrollIntoView');
    try {
      fireEvent.click(within(dialog).getByText('Add Friend', { selector: 'button' }));
      await waitFor(() => expect(card_of('Zev')).toHaveFocus());
    } finally {
      Reflect.deleteProperty(document.documentElement, 'clientHeight');
    }
    expect(scrolled.mock.contexts).toEqual([card_of('Zev')]);

    // Another render leaves the focus where the user takes it.
    screen.getByPlaceholderText('Search by name or city...').focus();
    fireEvent.click(screen.getByText('All (3)'));
    expect(scrolled).toHaveBeenCalledOnce();
    expect(card_of('Zev')).not.toHaveFocus();
  });

  it('sends one friend for a second press while the first is on its way', async () => {
    vi.mocked(create_friend).mockImplementation(() => new Promise(() => {}));
    await open_directory();
    const dialog = open_dialog();
    fireEvent.change(within(dialog).getByLabelText('Friend Name'), { target: { value: 'Zev' } });
    const add = within(dialog).getByText('Add Friend', { selector: 'button' });
    fireEvent.click(add);
    fireEvent.click(add);
    await act(async () => {});
    expect(create_friend).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['the server refuses it', new Error('Friend store full'), 'Friend store full'],
    // What the REST client makes of the desktop host's page document, or of an empty error.
    ['the answer is no JSON', new Error('Failed to create friend'), 'Failed to create friend'],
    ['the request cannot be made', new TypeError('Failed to fetch'), 'Failed to create friend'],
  ])('keeps the dialog and its values and says why when %s, until the next submit', async (_, failure, message) => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    vi.mocked(create_friend).mockRejectedValue(failure);
    await open_directory();
    const dialog = open_dialog();
    fireEvent.change(within(dialog).getByLabelText('Friend Name'), { target: { value: 'Zev' } });
    fireEvent.change(within(dialog).getByLabelText('Birth Day'), { target: { value: '2' } });
    const add = within(dialog).getByText('Add Friend', { selector: 'button' });
    fireEvent.click(add);
    await waitFor(() => expect(error).toHaveBeenCalled());
    expect(shown_dialog()).toBeInTheDocument();
    expect(within(dialog).getByRole('alert')).toHaveTextContent(new RegExp(`^${message}$`));
    expect(within(dialog).getByLabelText('Friend Name')).toHaveValue('Zev');
    expect(within(dialog).getByLabelText('Birth Day')).toHaveValue(2);

    vi.mocked(create_friend).mockImplementation(() => new Promise(() => {}));
    fireEvent.click(add);
    await act(async () => {});
    expect(create_friend).toHaveBeenCalledTimes(2);
    expect(within(dialog).queryByRole('alert')).toBeNull();
  });

  describe('in a short window', () => {
    const SENDS: Record<string, (dialog: HTMLElement) => void> = {
      // What Enter in a field does: the form is submitted, no button pressed.
      'Enter in the name field': (dialog) => fireEvent.submit(within(dialog).getByLabelText('Friend Name')),
      'a click on Add Friend': (dialog) => fireEvent.click(within(dialog).getByText('Add Friend', { selector: 'button' })),
    };

    it.each([
      ['Enter in the name field', 'below the window', 297, true],
      ['Enter in the name field', 'in the window', 100, false],
      ['a click on Add Friend', 'below the window', 297, true],
      ['a click on Add Friend', 'in the window', 100, false],
    ])('brings the refusal of a form sent by %s %s before the user and focuses it', async (how, _where, top, scrolls) => {
      vi.spyOn(console, 'error').mockImplementation(() => {});
      vi.mocked(create_friend).mockRejectedValue(new Error('Friend store full'));
      await open_directory();
      const dialog = open_dialog();
      fireEvent.change(within(dialog).getByLabelText('Friend Name'), { target: { value: 'Zev' } });
      lay_out_at(top);
      const scrolled = vi.spyOn(Element.prototype, 'scrollIntoView');
      for (const round of [1, 2]) {
        await act(async () => SENDS[how](dialog));
        const words = within(dialog).getByRole('alert');
        expect(words).toHaveTextContent('Friend store full');
        expect(words).toHaveFocus();
        // The same words again are brought back again.
        expect(scrolled.mock.contexts).toEqual(scrolls ? Array(round).fill(words) : []);
        within(dialog).getByLabelText('Friend Name').focus();
      }
    });
  });

  it('keeps what was typed across Cancel', async () => {
    await open_directory();
    let dialog = open_dialog();
    fireEvent.change(within(dialog).getByLabelText('Friend Name'), { target: { value: 'Lena' } });
    fireEvent.change(within(dialog).getByLabelText('Home City'), { target: { value: 'Berlin' } });
    fireEvent.change(within(dialog).getByLabelText('Birth Month'), { target: { value: '3' } });
    fireEvent.click(within(dialog).getByText('Cancel'));
    expect(shown_dialog()).toBeNull();

    dialog = open_dialog();
    expect(within(dialog).getByLabelText('Friend Name')).toHaveValue('Lena');
    expect(within(dialog).getByLabelText('Home City')).toHaveValue('Berlin');
    expect(within(dialog).getByLabelText('Birth Month')).toHaveValue(3);
    expect(within(dialog).getByLabelText('Birth Day')).toHaveValue(10);
    expect(create_friend).not.toHaveBeenCalled();
  });

  // The values stay for the next opening; why the last submit failed belongs to the dialog it was made in.
  it.each([
    ['Cancel', (dialog: HTMLElement) => fireEvent.click(within(dialog).getByText('Cancel'))],
    ['Escape', (dialog: HTMLElement) => fireEvent.keyDown(within(dialog).getByLabelText('Friend Name'), { key: 'Escape' })],
  ])('lets a failed add\'s words go with the dialog on %s', async (_, close) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    vi.mocked(create_friend).mockRejectedValue(new Error('Friend store full'));
    await open_directory();
    let dialog = open_dialog();
    fireEvent.change(within(dialog).getByLabelText('Friend Name'), { target: { value: 'Zev' } });
    fireEvent.click(within(dialog).getByText('Add Friend', { selector: 'button' }));
    await waitFor(() => expect(within(dialog).getByRole('alert')).toHaveTextContent('Friend store full'));
    close(dialog);
    expect(shown_dialog()).toBeNull();

    dialog = open_dialog();
    expect(within(dialog).queryByRole('alert')).toBeNull();
    expect(within(dialog).getByLabelText('Friend Name')).toHaveValue('Zev');
  });

  it('says nothing on the next opening of an add that failed after Cancel', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const answer = deferred<unknown>();
    vi.mocked(create_friend).mockReturnValue(answer.promise);
    await open_directory();
    let dialog = open_dialog();
    fireEvent.change(within(dialog).getByLabelText('Friend Name'), { target: { value: 'Zev' } });
    fireEvent.click(within(dialog).getByText('Add Friend', { selector: 'button' }));
    fireEvent.click(within(dialog).getByText('Cancel'));
    await act(async () => answer.reject(new Error('Friend store full')));
    expect(error).toHaveBeenCalled();

    dialog = open_dialog();
    expect(within(dialog).queryByRole('alert')).toBeNull();
    expect(within(dialog).getByLabelText('Friend Name')).toHaveValue('Zev');
  });

  it.each(['Birth Month', 'Birth Day'])('does not send the form while %s is empty', async (field) => {
    await open_directory();
    const dialog = open_dialog();
    fireEvent.change(within(dialog).getByLabelText('Friend Name'), { target: { value: 'Zev' } });
    fireEvent.change(within(dialog).getByLabelText(field), { target: { value: '' } });
    expect(within(dialog).getByLabelText(field)).toBeInvalid();
    fireEvent.click(within(dialog).getByText('Add Friend', { selector: 'button' }));
    await act(async () => {});
    expect(create_friend).not.toHaveBeenCalled();
    expect(shown_dialog()).toBeInTheDocument();
  });
});

describe('SquadDirectory anniversary banner', () => {
  // Thirty days of use counted on this opening, with a first use too recent for any anniversary.
  const DUE = {
    first_active_at: Date.now(),
    last_active_date: '1999-12-31',
    active_days_count: 29,
    dismissed_milestones: ['month_6'],
    supporter_tier: 'free',
  };

  function stored() {
    return JSON.parse(sessionStorage.getItem(USAGE_RECORD_KEY) ?? 'null');
  }

  it('shows no banner on the first opening', async () => {
    await open_directory();
    expect(screen.queryByLabelText('Anniversary Milestone')).toBeNull();
    expect(stored()).toMatchObject({ active_days_count: 1, supporter_tier: 'free' });
  });

  it('shows the day_30 offer between the header and the search, and Maybe Later stores its dismissal', async () => {
    sessionStorage.setItem(USAGE_RECORD_KEY, JSON.stringify(DUE));
    await open_directory();
    const banner = screen.getByLabelText('Anniversary Milestone');
    expect(within(banner).getByText('🎉 1 Month of Staying Connected Across Timezones').tagName).toBe('H3');
    expect(within(banner).getByText('30 active days')).toBeInTheDocument();
    const search = screen.getByPlaceholderText('Search by name or city...');
    expect(screen.getByText('Friends & Timezones Roster').compareDocumentPosition(banner)).toBe(
      Node.DOCUMENT_POSITION_FOLLOWING,
    );
    expect(banner.compareDocumentPosition(search) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();

    fireEvent.click(within(banner).getByText('Maybe Later'));
    expect(screen.queryByLabelText('Anniversary Milestone')).toBeNull();
    expect(stored().dismissed_milestones).toEqual(['month_6', 'day_30']);
  });

  it.each(['Maybe Later', 'Dismiss milestone'])('hands the focus of %s on to the first filter after the banner', async (name) => {
    sessionStorage.setItem(USAGE_RECORD_KEY, JSON.stringify(DUE));
    await open_directory();
    const control = within(screen.getByLabelText('Anniversary Milestone')).getByRole('button', { name });
    control.focus();
    fireEvent.click(control);
    expect(screen.queryByLabelText('Anniversary Milestone')).toBeNull();
    expect(screen.getByText('All (3)')).toHaveFocus();
  });

  it('leaves the focus alone when the banner did not hold it', async () => {
    sessionStorage.setItem(USAGE_RECORD_KEY, JSON.stringify(DUE));
    await open_directory();
    fireEvent.click(screen.getByText('Maybe Later'));
    expect(screen.queryByLabelText('Anniversary Milestone')).toBeNull();
    expect(document.body).toHaveFocus();
  });

  it('the tip button only alerts', async () => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    sessionStorage.setItem(USAGE_RECORD_KEY, JSON.stringify(DUE));
    await open_directory();
    const before = sessionStorage.getItem(USAGE_RECORD_KEY);
    fireEvent.click(screen.getByText('Coffee Tip ($2.99)'));
    expect(alert).toHaveBeenCalledWith('Opening voluntary patronage for coffee_tip tier!');
    expect(screen.getByLabelText('Anniversary Milestone')).toBeInTheDocument();
    expect(sessionStorage.getItem(USAGE_RECORD_KEY)).toBe(before);
  });
});
