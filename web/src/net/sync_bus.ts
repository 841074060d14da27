import { holds_pip_window } from '../lib/picture_in_picture';
import { type ContextEvent, read_context_event } from './context_event';

export const SYNC_BUS_PATH = '/ws';
export const SYNC_BUS_RETRY_MS = 3000;

/** The bus lives on the page's own host and port, over TLS when the page is. */
export function sync_bus_address(page: { protocol: string; host: string }): string {
  return `${page.protocol === 'https:' ? 'wss:' : 'ws:'}//${page.host}${SYNC_BUS_PATH}`;
}

/**
 * Keeps one socket to the sync bus open for as long as the bus runs, retrying every
 * SYNC_BUS_RETRY_MS after any close, and hands each context event to onEvent.
 * A hidden page holds its retries until it is shown again and then tries at once: the HUD
 * sits hidden for hours, and polling for an absent bus would keep it busy the whole time.
 * A page whose torn-off HUD is still on screen keeps retrying.
 * Returns the stop function; nothing reconnects after it.
 */
export function subscribe_sync_bus(userId: string, onEvent: (event: ContextEvent) => void): () => void {
  const address = sync_bus_address(window.location);
  const subscribe_frame = JSON.stringify({ type: 'SUBSCRIBE', userId });
  let stopped = false;
  let socket: WebSocket | undefined;
  let retry: ReturnType<typeof setTimeout> | undefined;

  function schedule_connect() {
    if (stopped || retry !== undefined) return;
    if (document.hidden && !holds_pip_window()) return;
    retry = setTimeout(() => {
      retry = undefined;
      connect();
    }, SYNC_BUS_RETRY_MS);
  }

  function connect() {
    let ws: WebSocket;
    try {
      ws = new WebSocket(address);
    } catch {
      // An engine may refuse the address outright; that is one more failed attempt.
      socket = undefined;
      schedule_connect();
      return;
    }
    socket = ws;
    ws.onopen = () => ws.send(subscribe_frame);
    ws.onmessage = (message) => {
      // Frames are untrusted: whatever one holds, the bus and the page go on.
      try {
        const event = read_context_event(message.data);
        if (event) onEvent(event);
      } catch (error) {
        console.error('WS Parse Error:', error);
      }
    };
    ws.onclose = () => {
      if (socket === ws) socket = undefined;
      schedule_connect();
    };
    ws.onerror = () => ws.close();
  }

  // With neither a socket nor a retry pending, a retry was held back while the page was hidden.
  function on_visibility_change() {
    if (document.hidden || socket !== undefined || retry !== undefined) return;
    connect();
  }

  document.addEventListener('visibilitychange', on_visibility_change);
  connect();
  return () => {
    stopped = true;
    document.removeEventListener('visibilitychange', on_visibility_change);
    clearTimeout(retry);
    retry = undefined;
    socket?.close();
    socket = undefined;
  };
}
