import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { telemetry_client } from '../telemetry/instance';
import { context_event } from '../test/context_event';
import { ChatSimulationView } from './ChatSimulationView';
import { DEMO_FRIEND_MAYA, DEMO_FRIEND_ZEV } from './demo_friends';

const EVENT = context_event([DEMO_FRIEND_ZEV, DEMO_FRIEND_MAYA]);

const TEAR_OFF = '🛰️ Tear Off OS PiP';
const ACTIVE = '🟢 OS PiP Active (Close)';

class FakeResizeObserver {
  static last: FakeResizeObserver | undefined;
  observed: Element[] = [];
  disconnected = false;
  constructor(readonly report: () => void) {
    FakeResizeObserver.last = this;
  }
  observe(element: Element) {
    this.observed.push(element);
  }
  disconnect() {
    this.disconnected = true;
  }
}

/** A Picture-in-Picture window as far as the view can tell: its own document, size and events. */
class FakePipWindow extends EventTarget {
  document = document.implementation.createHTMLDocument('');
  closed = false;
  outerWidth = 310;
  outerHeight = 190;
  innerHeight = 160;
  resizeTo = vi.fn();
  ResizeObserver = FakeResizeObserver;
  close = vi.fn(() => {
    if (this.closed) return;
    this.closed = true;
    this.dispatchEvent(new Event('pagehide'));
  });
  root() {
    return this.document.getElementById('dobrelle-pip-root');
  }
  /** jsdom lays nothing out: give the HUD wrapper the height a browser would. */
  set_content_height(height: number) {
    Object.defineProperty(this.root()?.firstElementChild, 'scrollHeight', { value: height, configurable: true });
  }
}

let requestWindow: ReturnType<typeof vi.fn>;
let opened: FakePipWindow[];

function offer_pip(request?: () => Promise<unknown>) {
  opened = [];
  requestWindow = vi.fn(
    request ??
      (async () => {
        const win = new FakePipWindow();
        opened.push(win);
        return win;
      }),
  );
  Object.defineProperty(window, 'documentPictureInPicture', { value: { requestWindow }, configurable: true });
}

const open_view = () => render(<ChatSimulationView currentEvent={EVENT} brandName="Quorvant" />);
const control = () => within(screen.getByTestId('control-bar')).getByTitle(/^Tear off into/);
const press = () => act(async () => fireEvent.click(control()));
const click_title = (title: string) => fireEvent.click(within(screen.getByTestId('control-bar')).getByTitle(title));
const tick = (ms: number) => act(() => vi.advanceTimersByTime(ms));

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(telemetry_client, 'logPipLifecycle').mockResolvedValue(false);
  // A popped-out HUD with nobody to show folds the page's own window, which jsdom cannot resize.
  vi.spyOn(window, 'resizeTo').mockImplementation(() => undefined);
});

afterEach(() => {
  vi.useRealTimers();
  delete (window as { documentPictureInPicture?: unknown }).documentPictureInPicture;
});

describe('tear-off without Document Picture-in-Picture', { timeout: 30_000 }, () => {
  it('shows the banner and stays docked and unflagged; the banner stays until its ✕', async () => {
    open_view();
    await press();
    expect(screen.getByTestId('tear-off-banner')).toHaveTextContent('Document PiP is supported in Chrome/Edge 116+. Opening docked in-page Web HUD.');
    expect(control()).toHaveTextContent(TEAR_OFF);
    expect(screen.getByTestId('docked-hud')).toBeInTheDocument();
    click_title('Obfuscate friend cities and names');
    expect(screen.getByTestId('tear-off-banner')).toBeInTheDocument();
    fireEvent.click(within(screen.getByTestId('tear-off-banner')).getByTitle('Dismiss'));
    expect(screen.queryByTestId('tear-off-banner')).toBeNull();
  });
});

describe('tear-off with Document Picture-in-Picture', { timeout: 30_000 }, () => {
  it.each([
    ['group_voice', 'compact', [], 310, 190],
    ['group_voice', 'normal', ['Toggle between Compact single-line cards and Detailed view'], 340, 280],
    ['one_on_one_zev', 'compact', ['1:1 Glance: Chat/DM with @Zev (Shows only Zev on Web HUD with 180s auto-dismiss countdown)'], 310, 100],
    ['idle_alone', 'normal', ['Idle Standby: No active call or chat mention (Web HUD collapses to 0 pixels)', 'Toggle between Compact single-line cards and Detailed view'], 340, 120],
  ])('asks in %s, %s density, for %i by %i... ', async (_mode, _density, clicks, width, height) => {
    offer_pip();
    open_view();
    for (const title of clicks) click_title(title);
    await press();
    expect(requestWindow).toHaveBeenCalledWith({ width, height });
  });

  it('prepares the window and renders the HUD in it, popped out, with the docked one gone', async () => {
    offer_pip();
    open_view();
    await press();
    const [win] = opened;
    expect(win.document.title).toBe('Quorvant · Live Companion HUD');
    const root = win.root();
    expect(root?.parentElement).toBe(win.document.body);
    expect(root?.style.width).toBe('100vw');
    expect(root?.style.height).toBe('fit-content');
    expect(win.document.body.style.overflow).toBe('hidden');
    expect(win.document.body.style.margin).toBe('0px');
    // Its clear 4 px frame around the panel is measured by the browser suite.
    const wrapper = root?.firstElementChild as HTMLElement;
    expect(within(wrapper).getAllByTestId('hud-friend')).toHaveLength(3);
    expect(screen.queryByTestId('docked-hud')).toBeNull();
    expect(control()).toHaveTextContent(ACTIVE);
    expect(telemetry_client.logPipLifecycle).toHaveBeenCalledWith('active', true);

    // The same state drives the torn-off HUD.
    click_title('Obfuscate friend cities and names');
    expect(within(wrapper).getAllByTestId('hud-friend')[0].textContent).toContain('Friend zev');
  });

  it.each([
    ['the control', () => fireEvent.click(control())],
    // The window's document has no view of its own in jsdom, so the click is dispatched natively.
    ["the HUD's close button", (win: FakePipWindow) => act(() => within(win.root() as HTMLElement).getByTitle('Close HUD').click())],
    ["the window's own close", (win: FakePipWindow) => act(() => win.close())],
  ])('%s closes the window and docks the HUD again', async (_how, close) => {
    offer_pip();
    open_view();
    await press();
    const [win] = opened;
    close(win);
    expect(win.closed).toBe(true);
    expect(screen.getByTestId('docked-hud')).toBeInTheDocument();
    expect(control()).toHaveTextContent(TEAR_OFF);
  });

  it('fits the height after 30 ms, on size reports and again on a density change', async () => {
    offer_pip();
    open_view();
    await press();
    const [win] = opened;
    win.set_content_height(120);
    tick(29);
    expect(win.resizeTo).not.toHaveBeenCalled();
    tick(1);
    expect(win.resizeTo).toHaveBeenLastCalledWith(310, 162);
    const observer = FakeResizeObserver.last as FakeResizeObserver;
    expect(observer.observed).toEqual([win.root(), win.root()?.firstElementChild]);

    win.outerHeight = 162;
    observer.report();
    expect(win.resizeTo).toHaveBeenCalledTimes(1);

    click_title('Toggle between Compact single-line cards and Detailed view');
    expect(observer.disconnected).toBe(true);
    win.set_content_height(200);
    tick(30);
    expect(win.resizeTo).toHaveBeenLastCalledWith(310, 242);
  });

  it.each([
    ['an error with a message', new Error('User activation is required'), 'User activation is required'],
    ['an error without one', {}, 'Failed to open PiP window. Falling back to docked HUD.'],
  ])('on %s shows the banner and stays docked and unflagged', async (_case, error, text) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    offer_pip(() => Promise.reject(error));
    open_view();
    await press();
    expect(screen.getByTestId('tear-off-banner')).toHaveTextContent(text);
    expect(warn).toHaveBeenCalledWith('Document PiP request error:', error);
    expect(control()).toHaveTextContent(TEAR_OFF);
    expect(screen.getByTestId('docked-hud')).toBeInTheDocument();
  });

  it('closes a window whose preparation failed', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const broken = new FakePipWindow();
    Object.defineProperty(broken, 'document', { get: () => { throw new Error('no document'); } });
    offer_pip(async () => broken);
    open_view();
    await press();
    expect(broken.close).toHaveBeenCalled();
    expect(screen.getByTestId('tear-off-banner')).toHaveTextContent('no document');
  });

  it('starts no second request while one is in flight', async () => {
    let answer: (win: FakePipWindow) => void = () => undefined;
    offer_pip(() => new Promise((resolve) => (answer = resolve)));
    open_view();
    await press();
    await press();
    expect(requestWindow).toHaveBeenCalledTimes(1);
    const win = new FakePipWindow();
    await act(async () => answer(win));
    expect(control()).toHaveTextContent(ACTIVE);
  });

  it("lets a late pagehide of an old window leave the newer one held", async () => {
    const first = new FakePipWindow();
    const second = new FakePipWindow();
    const queue = [first, second];
    offer_pip(async () => queue.shift());
    // The old window's pagehide arrives late: its close does not fire one at once.
    first.close.mockImplementation(() => {
      first.closed = true;
    });
    open_view();
    await press();
    fireEvent.click(control());
    await press();
    expect(control()).toHaveTextContent(ACTIVE);

    act(() => first.dispatchEvent(new Event('pagehide')));
    expect(control()).toHaveTextContent(ACTIVE);
    expect(second.root()?.querySelector('[data-testid="hud-panel"]')).not.toBeNull();

    act(() => second.dispatchEvent(new Event('pagehide')));
    expect(control()).toHaveTextContent(TEAR_OFF);
    expect(screen.getByTestId('docked-hud')).toBeInTheDocument();
  });

  it('closes the held window when the view goes away', async () => {
    offer_pip();
    const view = open_view();
    await press();
    view.unmount();
    expect(opened[0].close).toHaveBeenCalled();
  });

  it('closes a window that arrives after the view went away', async () => {
    let answer: (win: FakePipWindow) => void = () => undefined;
    offer_pip(() => new Promise((resolve) => (answer = resolve)));
    const view = open_view();
    await press();
    view.unmount();
    const late = new FakePipWindow();
    await act(async () => answer(late));
    expect(late.close).toHaveBeenCalled();
    expect(late.root()).toBeNull();
  });
});
