import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { context_event } from '../test/context_event';
import { ChatSimulationView } from './ChatSimulationView';
import { GROUP_CALL_TITLE } from './demo_content';
import { DEMO_FRIEND_MAYA, DEMO_FRIEND_ZEV } from './demo_friends';
import type { ContextMode } from './simulation_state';

const EVENT = context_event([DEMO_FRIEND_ZEV, DEMO_FRIEND_MAYA]);

function open_view(onTabChange?: (tab: string) => void) {
  return render(<ChatSimulationView currentEvent={EVENT} userId="demo-discord-user" brandName="Quorvant" onTabChange={onTabChange} />);
}

const mode = () => screen.getByTestId('chat-simulation').dataset.contextMode;
const click_title = (title: string) => fireEvent.click(screen.getByTitle(title));
// Role queries walk the whole accessibility tree, which is slow on a page this size.
const input = () => screen.getByLabelText('Message') as HTMLInputElement;
const tick = (ms: number) => act(() => vi.advanceTimersByTime(ms));
const hud_names = () => within(screen.getByTestId('docked-hud')).queryAllByTestId('hud-friend').map((row) => row.textContent);

const GLANCE_TITLE = '1:1 Glance: Chat/DM with @Zev (Shows only Zev on Web HUD with 180s auto-dismiss countdown)';
const IDLE_TITLE = 'Idle Standby: No active call or chat mention (Web HUD collapses to 0 pixels)';
const ENTER_MODE: Record<ContextMode, () => void> = {
  group_voice: () => click_title(GROUP_CALL_TITLE),
  one_on_one_zev: () => click_title(GLANCE_TITLE),
  idle_alone: () => click_title(IDLE_TITLE),
};

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

// The whole view renders per case; a loaded machine needs more than the default time.
describe('ChatSimulationView', { timeout: 30_000 }, () => {
  it('starts in the group call with the root friends in slots 1 and 2 and demo friend 3', () => {
    open_view();
    expect(mode()).toBe('group_voice');
    expect(hud_names()).toEqual([
      expect.stringContaining('Zev· Tokyo'),
      expect.stringContaining('Maya· Lagos'),
      expect.stringContaining('Lin· Singapore'),
    ]);
    expect(screen.getByText('HUD Roster Active')).toBeInTheDocument();
  });

  it.each<[string, ContextMode, ContextMode, () => void]>([
    ['the group call control', 'idle_alone', 'group_voice', () => click_title(GROUP_CALL_TITLE)],
    ['the voice channel entry', 'idle_alone', 'group_voice', () => fireEvent.click(screen.getByText('Click to Join'))],
    ['the launcher squad entry', 'one_on_one_zev', 'group_voice', () => {
      click_title('Open Discord Apps Launcher');
      fireEvent.click(screen.getByText('Ambient Squad Presence'));
    }],
    ['the glance control', 'group_voice', 'one_on_one_zev', () => click_title(GLANCE_TITLE)],
    ['slot 1 of the voice channel', 'group_voice', 'one_on_one_zev', () => click_title('Click to trigger 1:1 glance with Zev (Starts 180s timer, shows only Zev on Web HUD)')],
    ['the @Zev link', 'idle_alone', 'one_on_one_zev', () => click_title('Click to refresh 1:1 glance with Zev')],
    ['Check Overlap Matrix', 'idle_alone', 'one_on_one_zev', () => fireEvent.click(screen.getByText('Check Overlap Matrix'))],
    ['the context menu app entry', 'idle_alone', 'one_on_one_zev', () => {
      click_title('Simulate user context menu with Apps > Dobrelle');
      fireEvent.click(screen.getByText('Check Local Time & Daylight'));
    }],
    ['the command pop-up entry', 'idle_alone', 'one_on_one_zev', () => {
      fireEvent.change(input(), { target: { value: '/' } });
      fireEvent.click(screen.getByText('/when [user]'));
    }],
    ['the launcher /when entry', 'idle_alone', 'one_on_one_zev', () => {
      click_title('Launch Discord Apps & Dobrelle User Companion');
      fireEvent.click(screen.getByText('/when user:@friend'));
    }],
    ['Enter with text', 'idle_alone', 'one_on_one_zev', () => {
      fireEvent.change(input(), { target: { value: 'hello' } });
      fireEvent.keyDown(input(), { key: 'Enter' });
    }],
    ['the idle control', 'group_voice', 'idle_alone', () => click_title(IDLE_TITLE)],
    ['Disconnect', 'group_voice', 'idle_alone', () => click_title('Disconnect (Collapses Web HUD to 0 pixels)')],
    ["the glance strip's ✕", 'one_on_one_zev', 'idle_alone', () => click_title('Dismiss glance back to 0px')],
    ["the glance banner's Dismiss", 'one_on_one_zev', 'idle_alone', () => fireEvent.click(screen.getByText('Dismiss'))],
  ])('%s leads from %s to %s', (_name, from, to, act_on) => {
    open_view();
    ENTER_MODE[from]();
    expect(mode()).toBe(from);
    act_on();
    expect(mode()).toBe(to);
  });

  it('closes the launcher and the context menu when one of their entries is chosen', () => {
    open_view();
    click_title('Open Discord Apps Launcher');
    fireEvent.click(screen.getByText('/hud live'));
    expect(screen.queryByTestId('app-launcher')).toBeNull();
    expect(mode()).toBe('group_voice');
    click_title('Simulate user context menu with Apps > Dobrelle');
    fireEvent.click(screen.getByText('Check Local Time & Daylight'));
    expect(screen.queryByText('User Actions: @Zev')).toBeNull();
  });

  it('ends a glance left alone after 180 ticks', () => {
    open_view();
    click_title(GLANCE_TITLE);
    expect(hud_names()).toEqual([expect.stringContaining('Zev')]);
    tick(179_000);
    expect(mode()).toBe('one_on_one_zev');
    expect(screen.getByTestId('glance-countdown')).toHaveTextContent('1s');
    tick(1_000);
    expect(mode()).toBe('idle_alone');
    expect(hud_names()).toEqual([]);
  });

  it('adds 180 s with +3m', () => {
    open_view();
    click_title(GLANCE_TITLE);
    tick(10_000);
    click_title('Extend glance by 180s (+3m)');
    expect(screen.getByTestId('glance-countdown')).toHaveTextContent('350s');
    tick(349_000);
    expect(mode()).toBe('one_on_one_zev');
    tick(1_000);
    expect(mode()).toBe('idle_alone');
  });

  it('restarts a running glance at 180 s without restarting its clock', () => {
    open_view();
    click_title(GLANCE_TITLE);
    tick(1_500);
    expect(screen.getByTestId('glance-countdown')).toHaveTextContent('179s');
    click_title(GLANCE_TITLE);
    expect(screen.getByTestId('glance-countdown')).toHaveTextContent('180s');
    tick(499);
    expect(screen.getByTestId('glance-countdown')).toHaveTextContent('180s');
    tick(1);
    expect(screen.getByTestId('glance-countdown')).toHaveTextContent('179s');
  });

  it('echoes the glance command and clears it, with whatever was typed since, after 1,200 ms', () => {
    open_view();
    click_title(GLANCE_TITLE);
    expect(input().value).toBe('/when user: @Zev');
    expect(screen.queryByTestId('command-popup')).toBeNull();
    tick(600);
    fireEvent.change(input(), { target: { value: '/typed' } });
    expect(screen.getByTestId('command-popup')).toBeInTheDocument();
    tick(599);
    expect(input().value).toBe('/typed');
    tick(1);
    expect(input().value).toBe('');
    expect(screen.queryByTestId('command-popup')).toBeNull();
  });

  it.each([
    ['/x', true],
    ['x/', false],
    ['', false],
  ])('typing %j shows the command pop-up: %s', (text, shown) => {
    open_view();
    fireEvent.change(input(), { target: { value: '/seed' } });
    fireEvent.change(input(), { target: { value: text } });
    expect(screen.queryByTestId('command-popup') !== null).toBe(shown);
  });

  it('ignores Enter on blanks', () => {
    open_view();
    fireEvent.change(input(), { target: { value: '   ' } });
    fireEvent.keyDown(input(), { key: 'Enter' });
    expect(mode()).toBe('group_voice');
    expect(input().value).toBe('   ');
  });

  it('masks names and cities by slot in streamer mode and drops the reply card badge', () => {
    open_view();
    const card = screen.getByTestId('reply-card');
    expect(within(card).getByText('🎂 in 3d')).toBeInTheDocument();
    click_title('Obfuscate friend cities and names');
    const rows = screen.getAllByTestId('voice-participant').map((row) => row.textContent);
    expect(rows).toEqual([
      expect.stringMatching(/^.*Friend 1Obfuscated · 02:30 AM/),
      expect.stringMatching(/Friend 2Obfuscated · 06:30 PM/),
      expect.stringMatching(/Friend 3Obfuscated · 01:30 AM/),
    ]);
    expect(within(card).getByText('Friend 1')).toBeInTheDocument();
    expect(card).toHaveTextContent('(Obfuscated, +9h)');
    expect(within(card).queryByText('🎂 in 3d')).toBeNull();
    expect(card).not.toHaveTextContent('Zev');
  });

  it('shows the portals menu only with a tab switch', () => {
    open_view();
    expect(screen.queryByTitle('Switch to Web Companion Portals')).toBeNull();
  });

  it.each([
    ['Friend Card (Claim Portal)', 'claim-portal'],
    ['Roster Import (CSV)', 'csv-import'],
    ['Squad Directory', 'friends'],
  ])('the portals entry %s switches to %s and closes the menu', (label, tab) => {
    const onTabChange = vi.fn();
    open_view(onTabChange);
    click_title('Switch to Web Companion Portals');
    fireEvent.click(screen.getByText(label));
    expect(onTabChange).toHaveBeenCalledWith(tab);
    expect(screen.queryByTestId('portals-menu')).toBeNull();
  });

  it('listens for window resizes once while the portals menu is open, however often the bar draws again', () => {
    open_view(vi.fn());
    const listen = vi.spyOn(window, 'addEventListener');
    const unlisten = vi.spyOn(window, 'removeEventListener');
    const resize_calls = (spy: typeof listen) => spy.mock.calls.filter(([type]) => type === 'resize').length;
    click_title('Switch to Web Companion Portals');
    for (let turn = 0; turn < 3; turn++) fireEvent.click(screen.getByTitle(/^HUD Transparency/));
    expect([resize_calls(listen), resize_calls(unlisten)]).toEqual([1, 0]);
    click_title('Switch to Web Companion Portals');
    expect(screen.queryByTestId('portals-menu')).toBeNull();
    expect(resize_calls(unlisten)).toBe(1);
  });

  // Its place, widths, limits and resizing are measured by the browser suite.
  it('keeps the docked box, empty, when idle', () => {
    open_view();
    expect(screen.getByTestId('docked-hud')).not.toBeEmptyDOMElement();
    click_title(IDLE_TITLE);
    expect(screen.getByTestId('docked-hud')).toBeEmptyDOMElement();
  });

  it.each<[string, string[]]>([
    ['HUD Transparency', ['Glass', 'Ghost', 'Solid', 'Glass']],
    ['Toggle between Compact', ['Compact', 'Normal', 'Compact']],
    ['HUD Header', ['Header: Auto-Hide', 'Header: None', 'Header: Show', 'Header: Auto-Hide']],
    ['Local Discord IPC|Cloud Relay', ['✦ Local IPC', '☁ Cloud Relay', '✦ Local IPC']],
  ])('the %s control cycles its label', (title, labels) => {
    open_view();
    const control = () => within(screen.getByTestId('control-bar')).getByTitle(new RegExp(`^(${title})`));
    for (const [index, label] of labels.entries()) {
      if (index > 0) fireEvent.click(control());
      expect(control().textContent?.toLowerCase()).toBe(label.toLowerCase());
    }
  });

  it('hands the display modes to the docked HUD', () => {
    open_view();
    const hud = () => within(screen.getByTestId('docked-hud'));
    click_title('HUD Header: Auto-Hide (Hover over HUD to reveal controls)');
    expect(hud().queryByTestId('hud-header')).toBeNull();
    click_title('Local Discord IPC: Direct local socket connection (/tmp/discord-ipc-0), 0 cloud latency');
    click_title('HUD Header: Hidden (Pure floating cards, 0 top chrome)');
    expect(hud().getByText('☁ Cloud')).toBeInTheDocument();
    fireEvent.click(hud().getByTitle('Toggle Streamer Privacy'));
    expect(screen.getAllByTestId('voice-participant')[0]).toHaveTextContent('Friend 1');
  });
});
