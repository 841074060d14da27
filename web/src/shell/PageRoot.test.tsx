import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { telemetry_client } from '../telemetry/instance';
import { PageRoot } from './PageRoot';
import { reset_session_mirror } from '../lib/session_storage';
import { frame_text } from '../test/context_event';
import { FakeWebSocket } from '../test/fake_websocket';
import { AWAKE, friend_view } from '../test/friends';
import { normalise_blanks } from '../test/text';

// The portal's own behaviour is tested beside it; here only what the root hands it matters.
vi.mock('../claim/FriendCardPortal', () => ({
  FriendCardPortal: ({ brandName, initialToken }: { brandName?: string; initialToken?: string }) => (
    <div data-testid="friend-card-portal" data-brand={brandName} data-token={initialToken} />
  ),
}));

function open_page(search: string) {
  window.history.replaceState(null, '', `/${search}`);
  return render(<PageRoot />);
}

beforeEach(() => {
  sessionStorage.clear();
  reset_session_mirror();
  vi.spyOn(telemetry_client, 'logPipLifecycle').mockResolvedValue(false);
  FakeWebSocket.install();
});

afterEach(() => {
  document.documentElement.removeAttribute('style');
  document.body.removeAttribute('style');
  window.history.replaceState(null, '', '/');
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

function bus_frame(value: unknown) {
  act(() => FakeWebSocket.latest().receive(frame_text(value)));
}

describe('PageRoot', () => {
  it('without a query shows the chat simulation, writes nothing and keeps the page background', () => {
    open_page('');
    expect(screen.getByTestId('chat-simulation')).toBeInTheDocument();
    expect(sessionStorage.length).toBe(0);
    expect(document.body.style.backgroundColor).toBe('');
  });

  // The view's own ground is measured by the browser suite.
  it.each([
    ['?hud=standalone', ''],
    ['?hud=native', 'transparent'],
    ['?tab=hud-standalone&transparent=true', 'transparent'],
  ])('%s shows the stand-alone HUD with the demo friends', (search, pageBg) => {
    open_page(search);
    const view = screen.getByTestId('standalone-hud');
    expect(document.body.style.backgroundColor).toBe(pageBg);
    expect(document.documentElement.style.backgroundColor).toBe(pageBg);
    const friends = within(view).getAllByTestId('hud-friend');
    expect(friends.map((row) => row.textContent)).toEqual([
      expect.stringContaining('Zev· Tokyo'),
      expect.stringContaining('Maya· Lagos'),
    ]);
    expect(within(view).getByText('Voice (2)')).toBeInTheDocument();
    expect(screen.getByTitle('Switch to Detailed View')).toBeInTheDocument();
  });

  // The screen's ground on each platform is measured by the browser suite.
  it.each([
    ['?platform=ios', 'Import Contacts'],
    ['?platform=macos', 'Quorvant — Import Contacts (Apple Contacts)'],
  ])('%s opens the contacts sheet screen with %s', (search, title) => {
    open_page(search);
    expect(screen.getByTestId('contacts-sheet-screen')).toBeInTheDocument();
    expect(screen.getByRole('dialog', { name: title })).toBeInTheDocument();
  });

  it('lets the contacts sheet win over the stand-alone HUD, still clearing the background', () => {
    open_page('?platform=ios&hud=native');
    expect(screen.getByTestId('contacts-sheet-screen')).toBeInTheDocument();
    expect(screen.queryByTestId('standalone-hud')).toBeNull();
    expect(document.body.style.backgroundColor).toBe('transparent');
  });

  it('stores a claim token and opens the Friend Card tab', () => {
    open_page('?token=tok-123');
    expect(sessionStorage.getItem('claim_token')).toBe('tok-123');
    expect(screen.getByTestId('portal-layout')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Friend Card' })).toHaveAttribute('aria-current', 'page');
    expect(screen.getByRole('main')).toHaveAttribute('data-tab', 'claim-portal');
    const portal = within(screen.getByRole('main')).getByTestId('friend-card-portal');
    expect(portal).toHaveAttribute('data-token', 'tok-123');
    expect(portal).toHaveAttribute('data-brand', 'Quorvant');
  });

  it('stores the token out of sight when the stand-alone HUD is asked for too', () => {
    open_page('?token=tok-9&hud=standalone');
    expect(screen.getByTestId('standalone-hud')).toBeInTheDocument();
    expect(sessionStorage.getItem('claim_token')).toBe('tok-9');
  });

  it('switches tabs from the header, and the Live Ghost HUD tab leaves the portal layout', () => {
    open_page('?token=t');
    fireEvent.click(screen.getByRole('button', { name: 'Squad Directory' }));
    expect(screen.getByRole('main')).toHaveAttribute('data-tab', 'friends');
    fireEvent.click(screen.getByRole('button', { name: 'Roster Import' }));
    expect(screen.getByRole('main')).toHaveAttribute('data-tab', 'csv-import');
    fireEvent.click(screen.getByRole('button', { name: 'Live Ghost HUD' }));
    expect(screen.queryByTestId('portal-layout')).toBeNull();
    fireEvent.click(screen.getByTitle('Switch to Web Companion Portals'));
    fireEvent.click(screen.getByText('Roster Import (CSV)'));
    expect(screen.getByRole('main')).toHaveAttribute('data-tab', 'csv-import');
  });

  it('shows the brand, the sync chip and the footer in the portal layout', () => {
    open_page('?token=t');
    expect(screen.getAllByText('Quorvant')).toHaveLength(2);
    expect(screen.getByText('Companion')).toBeInTheDocument();
    expect(screen.getByText('Ephemeral Friends Timezone & Birthday HUD')).toBeInTheDocument();
    expect(screen.getByText('Connecting...')).toBeInTheDocument();
    expect(screen.getByText('Ephemeral Friends Timezone & Birthday Companion for Discord')).toBeInTheDocument();
  });

  describe('sync bus', () => {
    const ines = friend_view({ friendId: 'ines-lisbon', name: 'Ines', cityName: 'Lisbon' });

    it('subscribes once for the demo user and turns the chip live for good on the first event', () => {
      open_page('?token=t');
      expect(FakeWebSocket.instances).toHaveLength(1);
      act(() => FakeWebSocket.latest().accept());
      expect(FakeWebSocket.latest().sent).toEqual(['{"type":"SUBSCRIBE","userId":"demo-discord-user"}']);
      expect(screen.getByText('Connecting...')).toBeInTheDocument();

      bus_frame({ type: 'SUBSCRIBED' });
      expect(screen.getByText('Connecting...')).toBeInTheDocument();
      bus_frame({ eventType: 'CONTEXT_ACTIVE', activeFriends: [] });
      expect(screen.getByText('Sync Bus Online')).toBeInTheDocument();

      act(() => FakeWebSocket.latest().closed());
      expect(screen.getByText('Sync Bus Online')).toBeInTheDocument();
    });

    it('shows each event whole in the stand-alone HUD and skips one it could not show', () => {
      const console_error = vi.spyOn(console, 'error').mockImplementation(() => {});
      open_page('?hud=standalone');
      bus_frame({ eventId: 'e-1', eventType: 'CONTEXT_ACTIVE', activeFriends: [ines] });
      const rows = () => screen.getAllByTestId('hud-friend').map((row) => row.textContent);
      expect(rows()).toEqual([expect.stringContaining('Ines· Lisbon')]);

      bus_frame({ eventType: 'CONTEXT_ACTIVE', activeFriends: 'everyone' });
      act(() => FakeWebSocket.latest().receive('null'));
      expect(console_error).toHaveBeenCalledTimes(2);
      expect(rows()).toEqual([expect.stringContaining('Ines· Lisbon')]);

      bus_frame({ eventType: 'CONTEXT_ACTIVE' });
      expect(screen.queryAllByTestId('hud-friend')).toEqual([]);
    });

    // Each row puts one field of the wrong kind into an otherwise good friend.
    const ODD = { h: 1 };
    const BIRTHDAY = { month: 5, day: 2, daysUntilBirthday: 1, isToday: false, badgeLabel: '🎂 in 1d' };
    const ODD_FIELDS: Array<[string, Record<string, unknown>]> = [
      ['name', { name: ODD }],
      ['cityName', { cityName: ODD }],
      ['formattedLocalTime', { formattedLocalTime: ODD }],
      ['formattedOffset', { formattedOffset: ODD }],
      ...['label', 'emoji', 'statusSummary'].map((key): [string, Record<string, unknown>] => [
        `circadianInfo.${key}`,
        { circadianInfo: { ...AWAKE.circadianInfo, [key]: ODD } },
      ]),
      ...['badgeLabel', 'month', 'day'].map((key): [string, Record<string, unknown>] => [`birthday.${key}`, { birthday: { ...BIRTHDAY, [key]: ODD } }]),
      ['birthday.month as text', { birthday: { ...BIRTHDAY, month: '5' } }],
      ['birthday.day past the finite', { birthday: { ...BIRTHDAY, day: Infinity } }],
    ];
    const VIEWS: Array<[string, string, string | undefined]> = [
      ['the simulation', '', undefined],
      ['the simulation in detailed view', '', 'Toggle between Compact single-line cards and Detailed view'],
      ['the stand-alone HUD', '?hud=standalone', undefined],
    ];

    it.each(VIEWS.flatMap(([view, search, control]) => ODD_FIELDS.map(([field, odd]) => [field, view, search, control, odd] as const)))(
      'an odd %s costs one cell of %s, not the view',
      (field, _view, search, control, odd) => {
        vi.spyOn(console, 'error').mockImplementation(() => {});
        open_page(search);
        if (control) fireEvent.click(screen.getByTitle(control));
        const zev = { ...friend_view({ friendId: 'zev-x', name: 'Zev X', cityName: 'Quito', formattedLocalTime: '11:05 PM' }), ...AWAKE };
        bus_frame({ eventType: 'CONTEXT_ACTIVE', activeFriends: [{ ...zev, ...odd }, ines] });
        expect(screen.queryByTestId('view-fallback')).toBeNull();
        const rows = screen.getAllByTestId('hud-friend').map((row) => normalise_blanks(row.textContent));
        expect(rows).toContainEqual(expect.stringContaining(field === 'name' ? '· Quito' : 'Zev X'));
        expect(rows).toContainEqual(expect.stringContaining('Ines· Lisbon'));
        expect(document.body.textContent).not.toMatch(/object|NaN|undefined|Infinity|\(5\/2\)/);
      },
    );

    it('stops the bus when the page root goes away', () => {
      vi.useFakeTimers();
      const { unmount } = open_page('');
      const socket = FakeWebSocket.latest();
      unmount();
      expect(socket.close_requested).toBe(true);
      socket.closed();
      vi.advanceTimersByTime(10_000);
      expect(FakeWebSocket.instances).toEqual([socket]);
    });
  });
});
