// What the keyboard reaches and what a press brings into view, against the portal's sticky header
// and the simulation's docked HUD, in Chromium at the three sizes the page runs in.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { open_browser, RESULTS_DIR } from './support/browser.mjs';
import { DIST_DIR, start_test_server } from './support/test_server.mjs';

const SIZES = [
  ['window', { width: 380, height: 220 }],
  ['phone', { width: 390, height: 844 }],
  ['desktop', { width: 1280, height: 800 }],
];
const PORTAL_TABS = ['Friend Card', 'Roster Import', 'Squad Directory'];
const MAX_STOPS = 60;

/** Two frames on: the engine has scrolled to the focus, and the page has answered it. */
function settled(page) {
  return page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

/**
 * The focused control and what is drawn over it: the header's or the dock's box where it overlaps
 * the control, when a point of that overlap shows the header or the dock rather than the control;
 * and how far the page and the simulation's frame stand scrolled sideways.
 */
function focus_report(page) {
  return page.evaluate(() => {
    const focused = document.activeElement;
    const seen = focused.getBoundingClientRect();
    const name = `${focused.tagName} ${(focused.getAttribute('aria-label') || focused.title || focused.textContent || '').trim().slice(0, 40)}`;
    const covering = [];
    for (const [label, bar] of [
      ['header', document.querySelector('header')],
      ['dock', document.querySelector('[data-testid=docked-hud]')],
    ]) {
      if (!bar || bar.contains(focused)) continue;
      const over = bar.getBoundingClientRect();
      const left = Math.max(seen.left, over.left, 0);
      const right = Math.min(seen.right, over.right, innerWidth);
      const top = Math.max(seen.top, over.top, 0);
      const bottom = Math.min(seen.bottom, over.bottom, innerHeight);
      if (right <= left || bottom <= top) continue;
      const drawn = getComputedStyle(bar).opacity !== '0' && getComputedStyle(bar).visibility !== 'hidden';
      const hit = document.elementFromPoint((left + right) / 2, (top + bottom) / 2);
      if (drawn && bar.contains(hit)) covering.push(`${label} over [${Math.round(top)}..${Math.round(bottom)}]`);
    }
    return {
      name,
      body: focused === document.body,
      sideways: Math.round(window.scrollX + (document.querySelector('[data-testid=chat-simulation]')?.scrollLeft ?? 0)),
      box: [Math.round(seen.left), Math.round(seen.top), Math.round(seen.right), Math.round(seen.bottom)],
      covering,
    };
  });
}

/** Presses `key` from stop to stop until the focus has come round to the page twice; every stop's report. */
async function tour(page, key) {
  const stops = [];
  let rounds = 0;
  for (let i = 0; i < MAX_STOPS && rounds < 2; i += 1) {
    await page.keyboard.press(key);
    await settled(page);
    const report = await focus_report(page);
    if (report.body) rounds += 1;
    else stops.push(report);
  }
  return stops;
}

describe('sticky header, docked HUD and the keyboard in Chromium', () => {
  let server;
  let browser;

  before(async () => {
    assert.ok(existsSync(join(DIST_DIR, 'index.html')), 'dist is missing: run `npm run build` first');
    server = await start_test_server();
    browser = await open_browser(server.origin);
  });

  after(async () => {
    await browser?.close();
    await server?.close();
  });

  async function open_page(viewport, search = '') {
    const page = await browser.new_page();
    await page.setViewportSize(viewport);
    await page.goto(`${server.origin}/${search}`);
    return page;
  }

  for (const [size, viewport] of SIZES) {
    it(`no Tab stop of the simulation lies hidden under the docked HUD, nor moves the view sideways (${size})`, async () => {
      const page = await open_page(viewport);
      await page.getByTestId('hud-friend').first().waitFor();
      const forward = await tour(page, 'Tab');
      const names = forward.map((stop) => stop.name).join(' | ');
      assert.match(names, /Disconnect/, names);
      assert.match(names, /Mute/, names);
      // Where the dock's cards scroll, the dock is a stop of its own, even after a control it stood aside from.
      if (size === 'window') assert.match(names, /Voice \(3\)/, names);

      // The dock stands aside from a control under it, and is back as soon as the focus moves on.
      await page.getByTitle('Mute').focus();
      await settled(page);
      await page.screenshot({ path: join(RESULTS_DIR, `scroll-room-mute-focused-${size}.png`) });
      const back = [...(await tour(page, 'Shift+Tab')), ...forward];
      assert.deepEqual(
        back.filter((stop) => stop.covering.length > 0),
        [],
      );
      // What does not fit the frame is clipped there; only the bars and lists that scroll sideways move.
      assert.deepEqual(
        back.filter((stop) => stop.sideways !== 0).map((stop) => `${stop.name}: ${stop.sideways} px`),
        [],
      );
      await page.getByTitle('Switch to Web Companion Portals').focus();
      await settled(page);
      assert.equal(await page.getByTestId('docked-hud').evaluate((dock) => getComputedStyle(dock).opacity), '1');
      assert.deepEqual(page.errors, []);
      await page.close();
    });

    it(`no Tab stop of the portal's views lies under the sticky header (${size})`, async () => {
      const page = await open_page(viewport, '?token=scroll-room');
      for (const tab of PORTAL_TABS) {
        await page.getByRole('button', { name: tab, exact: true }).click();
        await page.locator(`main[data-tab]`).waitFor();
        await page.evaluate(() => window.scrollTo(0, 0));
        // Down through the view to the foot of the page, then up again, where the engine scrolls
        // each stop in at the window's top.
        const stops = [...(await tour(page, 'Tab')), ...(await tour(page, 'Shift+Tab'))];
        assert.ok(stops.length > 4, `${tab}: only ${stops.length} stops`);
        const hidden = stops.filter((stop) => stop.covering.length > 0);
        assert.deepEqual(hidden, [], `${tab} at ${size}`);
      }
      assert.deepEqual(page.errors, []);
      await page.close();
    });

    it(`a failure's words brought into view land below the sticky header (${size})`, async () => {
      server.force_status('POST', '/api/claim/scroll-room', 500, { error: 'Failed to submit claim' });
      const page = await open_page(viewport, '?token=scroll-room');
      const form = page.getByRole('form', { name: 'Friend Card' });
      await form.waitFor();
      const save = page.getByTestId('claim-submit');
      await save.focus();
      // The page where the words to come would straddle the header's lower edge: in sight, but
      // half under the header.
      await form.evaluate((element) => {
        const strip = element.firstElementChild.getBoundingClientRect();
        const header = document.querySelector('header').getBoundingClientRect();
        const gap = Number.parseFloat(getComputedStyle(element.children[1]).marginTop) || 20;
        window.scrollBy(0, strip.bottom + gap + 12 - header.bottom);
      });
      // Where the words stand as they take the focus: the press brings them there at once, with
      // no later scroll to mend it.
      await page.evaluate(() =>
        document.addEventListener('focusin', (event) => {
          if (event.target.getAttribute('role') !== 'alert') return;
          const seen = event.target.getBoundingClientRect();
          window.landed = { top: seen.top, bottom: seen.bottom, header: document.querySelector('header').getBoundingClientRect().bottom, height: innerHeight };
        }),
      );
      await page.keyboard.press('Enter');
      await page.getByRole('alert').filter({ hasText: 'Failed to submit claim' }).waitFor();
      await page.waitForFunction(() => document.activeElement?.getAttribute('role') === 'alert');
      const words = await page.evaluate(() => window.landed);
      await page.screenshot({ path: join(RESULTS_DIR, `scroll-room-claim-failure-${size}.png`) });
      assert.ok(words.top >= words.header, `words at ${words.top}, header down to ${words.header}`);
      assert.ok(words.bottom <= words.height, `words down to ${words.bottom} of ${words.height}`);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
});
