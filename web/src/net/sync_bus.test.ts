import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeWebSocket } from '../test/fake_websocket';
import { friend_view } from '../test/friends';
import type { ContextEvent } from './context_event';
import { subscribe_sync_bus, sync_bus_address } from './sync_bus';

const SUBSCRIBE = '{"type":"SUBSCRIBE","userId":"demo-discord-user"}';

let on_event: ReturnType<typeof vi.fn<(event: ContextEvent) => void>>;
let console_error: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  vi.useFakeTimers();
  FakeWebSocket.install();
  on_event = vi.fn<(event: ContextEvent) => void>();
  console_error = vi.spyOn(console, 'error').mockImplementation(() => {});
});

// Every bus a test starts is stopped after it, so no listener outlives its test.
const running: Array<() => void> = [];

afterEach(() => {
  for (const stop of running.splice(0)) stop();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

function start() {
  const stop = subscribe_sync_bus('demo-discord-user', on_event);
  running.push(stop);
  return stop;
}

describe('sync_bus_address', () => {
  it.each([
    ['http://127.0.0.1:8080/?hud=standalone', 'ws://127.0.0.1:8080/ws'],
    ['https://quorvant.test/claim?token=x', 'wss://quorvant.test/ws'],
    ['https://quorvant.test:8443/', 'wss://quorvant.test:8443/ws'],
    ['quorvant://localhost/index.html', 'ws://localhost/ws'],
  ])('a page at %s opens %s', (page, address) => {
    expect(sync_bus_address(new URL(page))).toBe(address);
  });
});

describe('subscribe_sync_bus', () => {
  it('connects at once to the page host and subscribes on every open', () => {
    start();
    expect(FakeWebSocket.instances.map((socket) => socket.url)).toEqual([`ws://${window.location.host}/ws`]);
    const first = FakeWebSocket.latest();
    expect(first.sent).toEqual([]);
    first.accept();
    expect(first.sent).toEqual([SUBSCRIBE]);

    first.closed();
    vi.advanceTimersByTime(3000);
    const second = FakeWebSocket.latest();
    expect(second).not.toBe(first);
    second.accept();
    expect(second.sent).toEqual([SUBSCRIBE]);
  });

  it.each([
    ['a close', (socket: FakeWebSocket) => socket.closed()],
    [
      'an error',
      (socket: FakeWebSocket) => {
        socket.fail();
        expect(socket.close_requested).toBe(true);
        socket.closed();
      },
    ],
  ])('retries 3,000 ms after %s, without end', (_cause, end_socket) => {
    start();
    for (let attempt = 1; attempt <= 4; attempt++) {
      end_socket(FakeWebSocket.latest());
      vi.advanceTimersByTime(2999);
      expect(FakeWebSocket.instances).toHaveLength(attempt);
      vi.advanceTimersByTime(1);
      expect(FakeWebSocket.instances).toHaveLength(attempt + 1);
    }
  });

  it('counts a constructor that throws as a failed attempt', () => {
    let refusals = 2;
    vi.stubGlobal(
      'WebSocket',
      class extends FakeWebSocket {
        constructor(url: string) {
          if (refusals-- > 0) throw new SyntaxError('refused address');
          super(url);
        }
      },
    );
    expect(start).not.toThrow();
    expect(FakeWebSocket.instances).toHaveLength(0);
    vi.advanceTimersByTime(3000);
    expect(FakeWebSocket.instances).toHaveLength(0);
    vi.advanceTimersByTime(3000);
    expect(FakeWebSocket.instances).toHaveLength(1);
  });

  it('stays stopped, even when the last close arrives late', () => {
    const stop = start();
    const socket = FakeWebSocket.latest();
    socket.accept();
    stop();
    expect(socket.close_requested).toBe(true);
    socket.closed();
    vi.advanceTimersByTime(60_000);
    expect(FakeWebSocket.instances).toHaveLength(1);
  });

  it('cancels a scheduled reconnect on stop', () => {
    const stop = start();
    FakeWebSocket.latest().closed();
    stop();
    vi.advanceTimersByTime(60_000);
    expect(FakeWebSocket.instances).toHaveLength(1);
  });

  describe('while the page is hidden', () => {
    let hidden = false;

    function set_hidden(value: boolean) {
      hidden = value;
      document.dispatchEvent(new Event('visibilitychange'));
    }

    beforeEach(() => {
      hidden = false;
      vi.spyOn(document, 'hidden', 'get').mockImplementation(() => hidden);
    });

    afterEach(() => {
      vi.restoreAllMocks();
    });

    it('holds the retry, tries at once when shown, then retries on the usual beat', () => {
      start();
      set_hidden(true);
      FakeWebSocket.latest().closed();
      vi.advanceTimersByTime(60_000);
      expect(FakeWebSocket.instances).toHaveLength(1);

      set_hidden(false);
      expect(FakeWebSocket.instances).toHaveLength(2);
      set_hidden(false);
      expect(FakeWebSocket.instances).toHaveLength(2);

      FakeWebSocket.latest().closed();
      vi.advanceTimersByTime(3000);
      expect(FakeWebSocket.instances).toHaveLength(3);
    });

    it('keeps an open socket and its events, and a retry due when hidden still runs once', () => {
      start();
      const open = FakeWebSocket.latest();
      open.accept();
      set_hidden(true);
      open.receive('{"eventType":"CONTEXT_ACTIVE","activeFriends":[]}');
      expect(on_event).toHaveBeenCalledTimes(1);
      expect(open.close_requested).toBe(false);

      set_hidden(false);
      open.closed();
      set_hidden(true);
      vi.advanceTimersByTime(3000);
      expect(FakeWebSocket.instances).toHaveLength(2);
      FakeWebSocket.latest().closed();
      vi.advanceTimersByTime(60_000);
      expect(FakeWebSocket.instances).toHaveLength(2);
    });

    it('keeps retrying while a torn-off HUD window is on screen', () => {
      const pip = { requestWindow: () => undefined, window: {} as Window | null };
      vi.stubGlobal('documentPictureInPicture', pip);
      start();
      set_hidden(true);
      FakeWebSocket.latest().closed();
      vi.advanceTimersByTime(3000);
      expect(FakeWebSocket.instances).toHaveLength(2);

      pip.window = null;
      FakeWebSocket.latest().closed();
      vi.advanceTimersByTime(60_000);
      expect(FakeWebSocket.instances).toHaveLength(2);
    });

    it('connects nothing when shown after stop', () => {
      const stop = start();
      set_hidden(true);
      FakeWebSocket.latest().closed();
      stop();
      set_hidden(false);
      vi.advanceTimersByTime(60_000);
      expect(FakeWebSocket.instances).toHaveLength(1);
    });
  });

  describe('frames', () => {
    const friend = friend_view();

    it('hands on an event exactly as it arrived', () => {
      start();
      const event = {
        eventType: 'CONTEXT_ACTIVE',
        eventId: 'e-1',
        activeFriends: [friend],
        extra: { kept: true },
      };
      FakeWebSocket.latest().receive(JSON.stringify(event));
      FakeWebSocket.latest().receive('{"eventType":"CONTEXT_ACTIVE","activeFriends":[]}');
      expect(on_event.mock.calls).toStrictEqual([[event], [{ eventType: 'CONTEXT_ACTIVE', activeFriends: [] }]]);
      expect(console_error).not.toHaveBeenCalled();
    });

    it.each(['{"type":"SUBSCRIBED"}', '{"eventType":""}', '{"eventType":null}', '[1]', '"CONTEXT_ACTIVE"', '7'])(
      'ignores %s silently',
      (frame) => {
        start();
        FakeWebSocket.latest().receive(frame);
        expect(on_event).not.toHaveBeenCalled();
        expect(console_error).not.toHaveBeenCalled();
      },
    );

    it.each([
      ['not json', SyntaxError],
      ['null', TypeError],
      ['{"eventType":"CONTEXT_ACTIVE","activeFriends":null}', TypeError],
      ['{"eventType":"CONTEXT_ACTIVE","activeFriends":{"0":{}}}', TypeError],
      ['{"eventType":"CONTEXT_ACTIVE","activeFriends":"Kai"}', TypeError],
      ['{"eventType":"CONTEXT_ACTIVE","activeFriends":[null]}', TypeError],
      ['{"eventType":"CONTEXT_ACTIVE","activeFriends":[["Kai"]]}', TypeError],
      ['{"eventType":"CONTEXT_ACTIVE","activeFriends":[{},3]}', TypeError],
      ['<html>', SyntaxError],
    ])('logs %s and stays connected', (frame, error_type) => {
      start();
      const socket = FakeWebSocket.latest();
      socket.accept();
      socket.receive(frame);
      expect(on_event).not.toHaveBeenCalled();
      expect(console_error).toHaveBeenCalledWith('WS Parse Error:', expect.any(error_type));

      socket.receive('{"eventType":"CONTEXT_ACTIVE"}');
      expect(on_event).toHaveBeenCalledWith({ eventType: 'CONTEXT_ACTIVE' });
      expect(socket.close_requested).toBe(false);
      expect(FakeWebSocket.instances).toHaveLength(1);
    });

    it('logs a handler that throws and goes on with the next frame', () => {
      start();
      const failure = new Error('render failed');
      on_event.mockImplementationOnce(() => {
        throw failure;
      });
      FakeWebSocket.latest().receive('{"eventType":"A"}');
      FakeWebSocket.latest().receive('{"eventType":"B"}');
      expect(console_error).toHaveBeenCalledWith('WS Parse Error:', failure);
      expect(on_event).toHaveBeenLastCalledWith({ eventType: 'B' });
    });
  });
});
