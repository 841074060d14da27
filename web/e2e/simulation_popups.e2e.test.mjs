// The simulation's pop-ups (the context menu, the apps launcher, the command pop-up) in Debian's
// Chromium, used with a real mouse and with the keyboard: in the 380x220 desktop window, on a
// phone and on a desktop screen, every entry shows inside the window above the docked HUD, takes
// the press, and does what it does on the desktop.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, afterEach, before, beforeEach, describe, it } from 'node:test';
import { open_browser, RESULTS_DIR } from './support/browser.mjs';
import { start_test_server, wait_until } from './support/test_server.mjs';

const SIZES = [
  { width: 380, height: 220 },
  { width: 390, height: 844 },
  { width: 1280, height: 800 },
];
const size_name = ({ width, height }) => `${width}x${height}`;

const CONTEXT_MENU = 'Simulate user context menu with Apps > Dobrelle';
const APP_DRAWER = 'Open Discord Apps Launcher';
const GLANCE = /^1:1 Glance:/;
const HUD_ROWS = { group_voice: 3, one_on_one_zev: 1, idle_alone: 0 };
const POPUPS = {
  'context-menu': '[role="menu"]:has([title="Close"])',
  'app-launcher': '[data-testid="app-launcher"]',
  'command-popup': '[data-testid="command-popup"]',
};

// Each entry: the pop-up, how it opens, the entry, the mode to start from, and what the press
// leads to: the mode afterwards, and whether the pop-up closes.
const ENTRIES = [
  { popup: 'context-menu', opener: CONTEXT_MENU, entry: { title: 'Close' }, from: 'group_voice', to: 'group_voice', closes: true },
  { popup: 'context-menu', opener: CONTEXT_MENU, entry: { text: 'Check Local Time & Daylight' }, from: 'group_voice', to: 'one_on_one_zev', closes: true },
  { popup: 'app-launcher', opener: APP_DRAWER, entry: { title: 'Close' }, from: 'group_voice', to: 'group_voice', closes: true },
  { popup: 'app-launcher', opener: APP_DRAWER, entry: { text: 'Ambient Squad Presence' }, from: 'one_on_one_zev', to: 'group_voice', closes: true },
  { popup: 'app-launcher', opener: APP_DRAWER, entry: { text: '/when user:@friend' }, from: 'group_voice', to: 'one_on_one_zev', closes: true },
  { popup: 'app-launcher', opener: APP_DRAWER, entry: { text: '/hud live' }, from: 'group_voice', to: 'group_voice', closes: true },
  { popup: 'command-popup', opener: null, entry: { text: '/when [user]' }, from: 'group_voice', to: 'one_on_one_zev', closes: false },
];

describe('simulation pop-ups in Chromium', () => {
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
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  async function open(viewport) {
    await page.setViewportSize(viewport);
    await page.goto(`${server.origin}/`);
    await page.getByTestId('docked-hud').getByTestId('hud-friend').first().waitFor();
  }

  const popup_box = (popup) => page.locator(POPUPS[popup]);
  const mode = () => page.getByTestId('chat-simulation').getAttribute('data-context-mode');
  const bar_control = (title) => page.getByTestId('control-bar').getByTitle(title);
  const entry_of = (popup, { title, text }) => {
    const box = popup_box(popup);
    return title ? box.getByTitle(title, { exact: true }) : box.locator('button', { hasText: text });
  };

  // Where an element shows: its box, whether it lies wholly inside the window and inside every
  // box that clips it, and what a press at its centre meets.
  const seen = (locator) =>
    locator.evaluate((el) => {
      const box = el.getBoundingClientRect();
      let inside = box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight;
      for (let up = el.parentElement; up; up = up.parentElement) {
        if (getComputedStyle(up).overflow === 'visible') continue;
        const clip = up.getBoundingClientRect();
        inside &&= box.left >= clip.left - 1 && box.top >= clip.top - 1 && box.right <= clip.right + 1 && box.bottom <= clip.bottom + 1;
      }
      const [x, y] = [box.left + box.width / 2, box.top + box.height / 2];
      const hit = document.elementFromPoint(x, y);
      const over = hit?.closest('[data-testid]')?.dataset.testid ?? hit?.tagName ?? 'nothing';
      const name = (el.title || el.textContent).trim();
      return { x, y, inside, taken: el.contains(hit), over, name, at: [box.left, box.top, box.right, box.bottom].map(Math.round), shown: el.isConnected };
    });

  function assert_in_view_on_top(where, what) {
    // A removed element's box is empty, at the window's top left corner: say so, not what lies there.
    assert.ok(where.shown, `${what} "${where.name}" was taken away before the press`);
    assert.ok(where.inside, `${what} "${where.name}" lies at ${where.at}, outside the window's ${size_name(page.viewportSize())}`);
    assert.ok(where.taken, `${what} "${where.name}" lies under ${where.over}`);
  }

  // As a user with a vertical wheel reaches a control of the narrow bar.
  async function wheel_bar_to(control) {
    const bar = await page.getByTestId('control-bar').boundingBox();
    await page.mouse.move(bar.x + bar.width / 2, bar.y + 12);
    const width = page.viewportSize().width;
    await wait_until(async () => {
      const box = await control.boundingBox();
      if (box.x >= 0 && box.x + box.width <= width) return true;
      await page.mouse.wheel(0, box.x < 0 ? box.x - 8 : box.x + box.width - width + 8);
      return false;
    });
  }

  // As a user wheels a pop-up that scrolls inside itself until the entry shows whole.
  async function wheel_popup_to(popup, entry) {
    const box = await popup_box(popup).boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await wait_until(async () => {
      const where = await seen(entry);
      if (where.inside) return true;
      await page.mouse.wheel(0, 40);
      return false;
    });
  }

  async function click_seen(locator, what) {
    const where = await seen(locator);
    assert_in_view_on_top(where, what);
    await page.mouse.click(where.x, where.y);
  }

  // A glance writes its echo into the message field and clears it 1.2 s later, whatever was typed
  // meanwhile, hiding the command pop-up with it. Every glance is waited out before the next step,
  // so nothing clears what a row types; with each one awaited, an empty field is the last one's.
  const echo_cleared = () => wait_until(async () => (await page.getByLabel('Message').inputValue()) === '');

  // The mode a press led to shows in the docked HUD, which stays whole inside the window.
  async function assert_mode_shown(expected) {
    assert.equal(await mode(), expected);
    if (expected === 'one_on_one_zev') await echo_cleared();
    const dock = page.getByTestId('docked-hud');
    await wait_until(async () => (await dock.getByTestId('hud-friend').count()) === HUD_ROWS[expected]);
    const box = await dock.boundingBox();
    const { width, height } = page.viewportSize();
    assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= width && box.y + box.height <= height, 'the dock lies inside the window');
  }

  // Setting the scene by script presses, which leave the focus and the bar where they are.
  async function enter_mode(wanted) {
    const control = { group_voice: /^Group Call/, one_on_one_zev: GLANCE }[wanted];
    await bar_control(control).evaluate((el) => el.click());
    await wait_until(async () => (await mode()) === wanted);
    if (wanted === 'one_on_one_zev') await echo_cleared();
  }

  for (const viewport of SIZES) {
    it(`shows every pop-up entry inside the window above the dock, where the mouse clicks it, at ${size_name(viewport)}`, async () => {
      await open(viewport);
      for (const { popup, opener, entry, from, to, closes } of ENTRIES) {
        const what = `${popup}: "${entry.title ?? entry.text}"`;
        await enter_mode(from);
        if (opener) {
          await wheel_bar_to(bar_control(opener));
          await click_seen(bar_control(opener), 'the control');
        } else {
          // The text field shows only a sliver in the narrow window: a press there, then typing.
          const field = await seen(page.getByLabel('Message'));
          assert.ok(field.taken, `the text field lies under ${field.over}`);
          await page.mouse.click(Math.min(field.x, viewport.width - 4), field.y);
          await page.keyboard.type('/');
        }
        await popup_box(popup).waitFor();
        const target = entry_of(popup, entry);
        await wheel_popup_to(popup, target);
        if (entry.title === 'Close' || !opener) await page.screenshot({ path: join(RESULTS_DIR, `simulation-${popup}-${size_name(viewport)}.png`) });
        if (entry.text === 'Check Local Time & Daylight') await page.screenshot({ path: join(RESULTS_DIR, `simulation-context-menu-${size_name(viewport)}-scrolled.png`) });
        await click_seen(target, `${what}, the entry`);

        if (closes) await popup_box(popup).waitFor({ state: 'detached' });
        await assert_mode_shown(to);
      }
    });

    it(`opens each pop-up and picks its entries by keyboard at ${size_name(viewport)}`, async () => {
      await open(viewport);
      const focus_in_view = async (what) => assert_in_view_on_top(await seen(page.locator(':focus')), what);
      const tab_to = async (predicate) => {
        for (let step = 0; step < 60; step++) {
          if (await page.evaluate(predicate)) return;
          await page.keyboard.press('Tab');
        }
        assert.fail('Tab never reached it');
      };

      for (const [title, popup, path, to] of [
        [CONTEXT_MENU, 'context-menu', ['Close', 'Check Local Time & Daylight'], 'one_on_one_zev'],
        [APP_DRAWER, 'app-launcher', ['Close', 'Ambient Squad Presence', '/when user:@friend'], 'one_on_one_zev'],
      ]) {
        await enter_mode('group_voice');
        await tab_to(`document.activeElement?.title === ${JSON.stringify(title)}`);
        await page.keyboard.press('Enter');
        await popup_box(popup).waitFor();
        assert.equal(await popup_box(popup).evaluate((el) => el.contains(document.activeElement)), true, `the ${popup} took the focus`);
        for (const name of path) {
          await page.keyboard.press('Tab');
          const at = await page.evaluate(() => (document.activeElement.title || document.activeElement.textContent).trim());
          assert.ok(at.startsWith(name), `Tab reached "${at}", not "${name}"`);
          await focus_in_view(`the ${popup}'s entry`);
        }
        await page.keyboard.press('Enter');
        await popup_box(popup).waitFor({ state: 'detached' });
        await assert_mode_shown(to);
        // The focus is back on the control that opened the pop-up, in view.
        assert.equal(await page.evaluate(() => document.activeElement?.title), title);
        await focus_in_view('the control');
      }

      // The command pop-up shows while the text starts with "/", and Enter runs it.
      await enter_mode('group_voice');
      await tab_to(`document.activeElement?.getAttribute('aria-label') === 'Message'`);
      await page.keyboard.type('/when');
      const entry = entry_of('command-popup', { text: '/when [user]' });
      await entry.waitFor();
      assert_in_view_on_top(await seen(entry), 'the command');
      await page.keyboard.press('Enter');
      await assert_mode_shown('one_on_one_zev');
    });
  }
});
