import { fireEvent, render, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { read_context_event } from '../net/context_event';
import { telemetry_client } from '../telemetry/instance';
import { frame_text } from '../test/context_event';
import { AWAKE, friend_view } from '../test/friends';
import type { FriendView } from '../time/friend_view';
import { HudPanel } from './HudPanel';

const kai = friend_view({ friendId: 'k7q-tokyo', name: 'Kai' });
const mo = friend_view({ friendId: 'mo-lagos', name: 'Mo', cityName: 'Lagos', formattedOffset: '+1h', ...AWAKE, birthday: { month: 1, day: 2, daysUntilBirthday: 90, isToday: false, badgeLabel: '' } });
const lin = friend_view({ friendId: 'lin-taipei', name: 'Lin', cityName: 'Taipei' });

let lifecycle: ReturnType<typeof vi.spyOn>;
let resize: ReturnType<typeof vi.fn>;

beforeEach(() => {
  lifecycle = vi.spyOn(telemetry_client, 'logPipLifecycle').mockResolvedValue(true);
  resize = vi.fn();
  window.resizeTo = resize as unknown as typeof window.resizeTo;
});

const header = () => screen.getByTestId('hud-header');
const rows = () => screen.queryAllByTestId('hud-friend');

describe('context label and chips', () => {
  it.each([
    ['one_on_one_zev', [kai], false, '@Kai'],
    ['one_on_one_zev', [kai], true, '@Friend'],
    ['one_on_one_zev', [friend_view({ name: '' })], false, '@Zev'],
    ['group_voice', [kai, mo, lin], false, 'Voice (3)'],
    ['idle_alone', [kai], false, 'Standby'],
    ['anything', [kai], false, 'Standby'],
  ])('%s with %#: %s', (contextMode, friends, streamerMode, label) => {
    render(<HudPanel activeFriends={friends} contextMode={contextMode} streamerMode={streamerMode} />);
    expect(within(header()).getByText(label)).toBeInTheDocument();
  });

  it.each([
    ['cloud_relay', '\u2601 Cloud', 'Cloud Relay: Remote gateway session'],
    ['local_ipc', '\u2726 Local IPC', 'Local Discord IPC: Direct local socket connection (0 cloud latency)'],
    [undefined, '\u2726 Local IPC', 'Local Discord IPC: Direct local socket connection (0 cloud latency)'],
  ])('source %s shows %s', (sensorySource, text, title) => {
    render(<HudPanel activeFriends={[kai]} sensorySource={sensorySource} />);
    expect(within(header()).getByText(text)).toHaveAttribute('title', title);
  });
});

describe('glance countdown', () => {
  it.each([
    ['one_on_one_zev', 0, '0s'],
    ['one_on_one_zev', 42, '42s'],
    ['one_on_one_zev', null, null],
    ['one_on_one_zev', undefined, null],
    ['group_voice', 42, null],
  ])('%s with %s seconds shows %s', (contextMode, seconds, text) => {
    render(<HudPanel activeFriends={[kai]} contextMode={contextMode} countdownSeconds={seconds} />);
    if (text === null) expect(screen.queryByText(/^\d+s$/)).toBeNull();
    else expect(within(header()).getByText(text)).toBeInTheDocument();
  });

  it('offers +3m only with an extend action, which it calls', () => {
    const { rerender } = render(<HudPanel activeFriends={[kai]} contextMode="one_on_one_zev" countdownSeconds={5} />);
    expect(screen.queryByTitle('Add 180s (+3m)')).toBeNull();
    const extend = vi.fn();
    rerender(<HudPanel activeFriends={[kai]} contextMode="one_on_one_zev" countdownSeconds={5} onExtendCountdown={extend} />);
    fireEvent.click(screen.getByTitle('Add 180s (+3m)'));
    expect(extend).toHaveBeenCalledTimes(1);
  });

  it.each(['compact', 'normal'])('moves into every %s row when the header is hidden', (densityMode) => {
    render(
      <HudPanel activeFriends={[kai, lin]} contextMode="one_on_one_zev" countdownSeconds={9} headerMode="hidden" densityMode={densityMode} />,
    );
    expect(screen.queryByTestId('hud-header')).toBeNull();
    expect(rows().map((row) => within(row).getByText('9s'))).toHaveLength(2);
  });
});

describe('header modes', () => {
  // How the hover and always headers look and lie is measured by the browser suite; a mode it
  // does not know is drawn exactly as "always".
  it.each([
    ['always', 'always'],
    ['sideways', 'always'],
    ['hover', 'hover'],
  ])('draws the %s header as %s', (headerMode, drawnAs) => {
    const drawn = (mode: string) => {
      const { unmount } = render(<HudPanel activeFriends={[kai]} headerMode={mode} />);
      const html = header().outerHTML;
      unmount();
      return html;
    };
    const others = ['always', 'hover'].filter((mode) => mode !== drawnAs);
    expect(drawn(headerMode)).toBe(drawn(drawnAs));
    expect(others.map(drawn)).not.toContain(drawn(headerMode));
  });
});

describe('friend rows', () => {
  it('shows name, city, time, offset, emoji and a birthday mark in compact rows', () => {
    render(<HudPanel activeFriends={[kai, mo]} />);
    const [first, second] = rows();
    expect(first).toHaveTextContent('Kai· Tokyo🌙02:30 AM+9h🎂');
    expect(second).toHaveTextContent(/Mo· Lagos☀️02:30 AM\+1h$/);
  });

  it('shows label, summary and birthday badge in detailed cards', () => {
    render(<HudPanel activeFriends={[kai]} densityMode="normal" />);
    const [card] = rows();
    expect(card).toHaveTextContent('Late Night (Sleeping)');
    expect(card).toHaveTextContent('Likely sleeping \u2014 message gently');
    expect(within(card).getByText('🎂 in 3d')).toBeInTheDocument();
    expect(within(card).getByText('(10/10)')).toBeInTheDocument();
  });

  it.each([
    ['a month written as text', { month: '5' }],
    ['a day written as text', { day: '2' }],
    ['an infinite month', { month: Infinity }],
    ['an infinite day', { day: Infinity }],
  ])('shows a pushed birthday with %s without a date', (_, odd) => {
    const pushed = { ...kai, birthday: { month: 5, day: 2, daysUntilBirthday: 1, isToday: false, badgeLabel: '🎂 in 1d', ...odd } };
    const event = read_context_event(frame_text({ eventType: 'CONTEXT_ACTIVE', activeFriends: [pushed] }));
    render(<HudPanel activeFriends={event?.activeFriends} densityMode="normal" />);
    expect(within(rows()[0]).getByText('🎂 in 1d').parentElement).toHaveTextContent(/^🎂 in 1d$/);
  });

  it.each(['compact', 'normal'])('masks names, cities and birthday marks in streamer mode (%s)', (densityMode) => {
    render(<HudPanel activeFriends={[{ ...kai, avatarUrl: 'https://img.test/k.png' }]} streamerMode densityMode={densityMode} />);
    const [row] = rows();
    expect(row).toHaveTextContent('Friend k7q');
    expect(row).toHaveTextContent('· Hidden');
    expect(row).not.toHaveTextContent('Kai');
    expect(row).not.toHaveTextContent('Tokyo');
    expect(row).not.toHaveTextContent('🎂');
    expect(row).toHaveTextContent('02:30 AM');
    expect(within(row).getByRole('img')).toHaveAttribute('alt', 'Friend k7q');
  });

  it.each(['compact', 'normal'])('draws a record without id, name or city in streamer mode (%s)', (densityMode) => {
    const bare = { ...kai, friendId: undefined, name: undefined, cityName: undefined } as unknown as FriendView;
    render(<HudPanel activeFriends={[bare, kai]} streamerMode densityMode={densityMode} />);
    const [row, other] = rows();
    expect(row).toHaveTextContent('Friend');
    expect(row).toHaveTextContent('· Hidden');
    expect(other).toHaveTextContent('Friend k7q');
  });

  it('draws a record without name or city', () => {
    const bare = { ...kai, name: undefined, cityName: undefined } as unknown as FriendView;
    render(<HudPanel activeFriends={[bare]} densityMode="normal" />);
    expect(rows()).toHaveLength(1);
  });

  it('draws a friend listed twice without key warnings', () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    render(<HudPanel activeFriends={[kai, kai]} />);
    expect(rows()).toHaveLength(2);
    expect(errors).not.toHaveBeenCalled();
  });

  it.each([
    ['inactive', { isActive: false, activeFriends: [kai] }],
    ['without friends', { activeFriends: [] }],
  ])('renders nothing when %s', (_case, props) => {
    const { container } = render(<HudPanel {...props} />);
    expect(container).toBeEmptyDOMElement();
  });
});

describe('display controls', () => {
  const transparency = () => screen.getByTitle(/^Transparency: /);

  it('cycles its own opacity glass, ghost, solid, glass', () => {
    render(<HudPanel activeFriends={[kai]} />);
    expect(transparency()).toHaveAttribute('title', 'Transparency: GLASS (Click to toggle Ghost 40% \u2192 Glass 80% \u2192 Solid)');
    // The panel's ground in each mode is measured by the browser suite.
    const seen = [];
    for (let i = 0; i < 4; i += 1) {
      seen.push(transparency().getAttribute('title')?.split(' ')[1]);
      fireEvent.click(transparency());
    }
    expect(seen).toEqual(['GLASS', 'GHOST', 'SOLID', 'GLASS']);
  });

  it('calls the opacity action instead of cycling when one is given', () => {
    const cycle = vi.fn();
    render(<HudPanel activeFriends={[kai]} opacityMode="solid" onCycleOpacity={cycle} />);
    fireEvent.click(transparency());
    expect(cycle).toHaveBeenCalledTimes(1);
    expect(transparency().getAttribute('title')).toContain('SOLID');
  });

  it('toggles its own density between compact rows and detailed cards', () => {
    render(<HudPanel activeFriends={[kai]} />);
    fireEvent.click(screen.getByTitle('Switch to Detailed View'));
    expect(rows()[0]).toHaveTextContent('Likely sleeping');
    fireEvent.click(screen.getByTitle('Switch to Compact View'));
    expect(rows()[0]).not.toHaveTextContent('Likely sleeping');
  });

  it('changes nothing visible when density is a prop without an action', () => {
    render(<HudPanel activeFriends={[kai]} densityMode="compact" />);
    fireEvent.click(screen.getByTitle('Switch to Detailed View'));
    expect(screen.getByTitle('Switch to Detailed View')).toBeInTheDocument();
    expect(rows()[0]).not.toHaveTextContent('Likely sleeping');
  });

  it('draws the streamer and close buttons only with their actions', () => {
    const { rerender } = render(<HudPanel activeFriends={[kai]} />);
    expect(screen.queryByTitle('Toggle Streamer Privacy')).toBeNull();
    expect(screen.queryByTitle('Close HUD')).toBeNull();
    const toggle = vi.fn();
    const close = vi.fn();
    rerender(<HudPanel activeFriends={[kai]} streamerMode onToggleStreamerMode={toggle} onClose={close} />);
    fireEvent.click(screen.getByTitle('Streamer Privacy Active'));
    fireEvent.click(screen.getByTitle('Close HUD'));
    expect(toggle).toHaveBeenCalledTimes(1);
    expect(close).toHaveBeenCalledTimes(1);
  });
});

describe('pop-out reports', () => {
  it.each([
    ['no friends', [], 'group_voice', true, 'collapsed'],
    ['inactive', [kai, mo], 'group_voice', false, 'collapsed'],
    ['one friend in a group call', [kai], 'group_voice', true, 'glance'],
    ['three friends in a group call', [kai, mo, lin], 'group_voice', true, 'active'],
    ['a one-to-one glance', [kai, mo], 'one_on_one_zev', true, 'glance'],
  ])('popped out with %s reports %s', (_case, friends, contextMode, isActive, mode) => {
    render(<HudPanel activeFriends={friends} contextMode={contextMode} isActive={isActive} isPoppedOut />);
    expect(lifecycle).toHaveBeenCalledExactlyOnceWith(mode, false);
    if (mode === 'collapsed') expect(resize).toHaveBeenCalledWith(0, 0);
    else expect(resize).not.toHaveBeenCalled();
  });

  it('reports native when Document Picture-in-Picture is offered', () => {
    Object.defineProperty(window, 'documentPictureInPicture', { value: { requestWindow: () => undefined }, configurable: true });
    try {
      render(<HudPanel activeFriends={[kai]} isPoppedOut />);
      expect(lifecycle).toHaveBeenCalledWith('glance', true);
    } finally {
      delete (window as { documentPictureInPicture?: unknown }).documentPictureInPicture;
    }
  });

  it('reports again on a change of friend count or mode, not on display changes', () => {
    const { rerender } = render(<HudPanel activeFriends={[kai, mo]} isPoppedOut />);
    rerender(<HudPanel activeFriends={[kai, mo]} isPoppedOut streamerMode opacityMode="ghost" countdownSeconds={3} />);
    rerender(<HudPanel activeFriends={[mo, kai]} isPoppedOut />);
    expect(lifecycle.mock.calls).toEqual([['active', false]]);
    rerender(<HudPanel activeFriends={[kai]} isPoppedOut />);
    rerender(<HudPanel activeFriends={[kai]} isPoppedOut contextMode="one_on_one_zev" />);
    rerender(<HudPanel activeFriends={[]} isPoppedOut contextMode="one_on_one_zev" />);
    expect(lifecycle.mock.calls).toEqual([
      ['active', false],
      ['glance', false],
      ['glance', false],
      ['collapsed', false],
    ]);
  });

  it('neither collapses nor reports while docked', () => {
    const { rerender } = render(<HudPanel activeFriends={[kai]} />);
    rerender(<HudPanel activeFriends={[]} />);
    expect(lifecycle).not.toHaveBeenCalled();
    expect(resize).not.toHaveBeenCalled();
  });

  it('keeps a refused report away from the page', async () => {
    const unhandled: unknown[] = [];
    const listen = (reason: unknown) => unhandled.push(reason);
    const spied = telemetry_client.logPipLifecycle;
    let reports = 0;
    // A plain function, not a mock: a mock watches its own promises, which would count as handling them.
    telemetry_client.logPipLifecycle = () => {
      reports += 1;
      return Promise.reject(new Error('refused'));
    };
    process.on('unhandledRejection', listen);
    try {
      render(<HudPanel activeFriends={[kai]} isPoppedOut />);
      // Node reports an unhandled rejection once the microtasks have run; a timer comes after that.
      await new Promise((resolve) => setTimeout(resolve, 10));
      expect(reports).toBe(1);
      expect(unhandled).toEqual([]);
      expect(rows()).toHaveLength(1);
    } finally {
      process.off('unhandledRejection', listen);
      telemetry_client.logPipLifecycle = spied;
    }
  });
});
