// The built page against a real WebSocket endpoint on loopback, in Debian's Chromium.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, afterEach, before, beforeEach, describe, it } from 'node:test';
import { open_browser, RESULTS_DIR } from './support/browser.mjs';
import { start_test_server, wait_until } from './support/test_server.mjs';

const SUBSCRIBE = '{"type":"SUBSCRIBE","userId":"demo-discord-user"}';

/** A friend with its display values already computed, as a server would push it. */
function pushed_friend(name, cityName, formattedLocalTime, formattedOffset) {
  return {
    friendId: `${name.toLowerCase()}-${cityName.toLowerCase()}`,
    discordUserId: null,
    name,
    avatarUrl: '',
    cityName,
    ianaTimezone: 'Europe/Lisbon',
    currentLocalTimestamp: Date.UTC(2025, 10, 18, 17, 30),
    formattedLocalTime,
    formattedOffset,
    utcOffsetMinutes: 0,
    circadianState: 'day_awake',
    circadianInfo: { state: 'day_awake', label: 'Awake', emoji: '☀️', ringColorHex: '#57F287' },
    birthday: { month: 2, day: 1, daysUntilBirthday: 75, isToday: false, badgeLabel: '' },
  };
}

function context_event(activeFriends) {
  return {
    eventId: `e-${Date.now()}`,
    timestamp: Date.now(),
    eventType: 'CONTEXT_ACTIVE',
    source: 'voice_channel',
    userId: 'demo-discord-user',
    activeFriends,
  };
}

describe('sync bus in Chromium', () => {
  let server;
  let browser;
  let page;

  before(async () => {
    server = await start_test_server();
    browser = await open_browser(server.origin);
  });

  after(async () => {
    await browser?.close();
    await server?.close();
  });

  beforeEach(async () => {
    page = await browser.new_page();
  });

  afterEach(async () => {
    await page.close();
    await wait_until(() => server.sockets.size === 0);
  });

  /** Opens the page and waits until its bus has subscribed; returns the index of that connection. */
  async function open_subscribed(search) {
    const connection = server.connections.length;
    const frame = server.frames.length;
    await page.goto(`${server.origin}/${search}`);
    await wait_until(() => server.frames.length > frame);
    assert.equal(server.connections.length, connection + 1);
    assert.deepEqual(server.frames.slice(frame), [SUBSCRIBE]);
    assert.equal(server.connections[connection].headers.host, new URL(server.origin).host);
    return connection;
  }

  // A row reads avatar initial, name, city, state and time; only the text after the avatar is compared.
  async function hud_rows() {
    const texts = await page.getByTestId('hud-friend').allInnerTexts();
    return texts.map((text) => text.replace(/\s+/g, ' ').replace(/^.*?(?=\S+ ?· )/, ''));
  }

  function expect_row(name, city, time) {
    return `${name}· ${city} ☀️ ${time} +0h`;
  }

  it('shows the friends a pushed event carries in the stand-alone HUD, and outlives a null frame', async () => {
    const connection = await open_subscribed('?hud=standalone');
    await page.getByText('Zev', { exact: true }).waitFor();

    server.push(context_event([pushed_friend('Ines', 'Lisbon', '05:30 PM', '+0h')]));
    await page.getByText('Ines', { exact: true }).waitFor();
    assert.deepEqual(await hud_rows(), [expect_row('Ines', 'Lisbon', '05:30 PM')]);
    await page.screenshot({ path: join(RESULTS_DIR, 'sync-bus-standalone.png') });

    server.push_raw('null');
    server.push(context_event([pushed_friend('Ines', 'Lisbon', '05:31 PM', '+0h'), pushed_friend('Rui', 'Porto', '05:31 PM', '+0h')]));
    await page.getByText('Rui', { exact: true }).waitFor();
    assert.deepEqual(await hud_rows(), [expect_row('Ines', 'Lisbon', '05:31 PM'), expect_row('Rui', 'Porto', '05:31 PM')]);
    assert.ok(
      page.console_lines.some((line) => line.startsWith('WS Parse Error:')),
      `console: ${page.console_lines.join(' | ')}`,
    );
    // The bus kept its one socket: a bad frame is no reason to reconnect.
    assert.equal(server.connections.length, connection + 1);
    assert.equal(server.sockets.size, 1);
    assert.deepEqual(page.errors, []);
  });

  it('keeps the simulation on screen when a pushed friend carries fields of the wrong kind', async () => {
    await open_subscribed('');
    await page.getByTestId('chat-simulation').waitFor();
    const odd = { h: 1 };
    const zev = {
      ...pushed_friend('Zev', 'Quito', '11:05 PM', '-5h'),
      friendId: 'zev-x',
      name: odd,
      formattedLocalTime: odd,
      circadianInfo: { emoji: odd, label: odd },
      birthday: { month: odd, day: 2, badgeLabel: odd },
    };
    server.push(context_event([zev, pushed_friend('Ines', 'Lisbon', '05:30 PM', '+0h')]));
    await page.getByTestId('docked-hud').getByText('Ines', { exact: true }).waitFor();
    assert.equal(await page.getByTestId('view-fallback').count(), 0);
    assert.match(await page.getByTestId('reply-card').innerText(), /\(Quito, -5h\)/);
    assert.deepEqual(page.errors, []);
  });

  it('turns the portal chip to "Sync Bus Online", keeps it when the socket drops, and reconnects 3 s later', async () => {
    await page.setViewportSize({ width: 1280, height: 720 });
    const first = await open_subscribed('?token=tok-e2e');
    const chip = page.locator('header').getByText(/^(Connecting\.\.\.|Sync Bus Online)$/);
    assert.equal(await chip.innerText(), 'Connecting...');

    server.push(context_event([]));
    await page.getByText('Sync Bus Online').waitFor();
    await page.screenshot({ path: join(RESULTS_DIR, 'sync-bus-portal-online.png') });

    const frames = server.frames.length;
    const dropped_at = Date.now();
    server.drop_sockets();
    await wait_until(() => server.connections.length > first + 1);
    const gap = server.connections[first + 1].at - dropped_at;
    assert.ok(gap >= 2900, `reconnected after ${gap} ms, before the 3,000 ms retry`);
    await wait_until(() => server.frames.length > frames);
    assert.deepEqual(server.frames.slice(frames), [SUBSCRIBE]);
    assert.equal(await chip.innerText(), 'Sync Bus Online');
    assert.deepEqual(page.errors, []);
  });
});
