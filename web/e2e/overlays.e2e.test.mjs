// Full-window overlays, the keyboard around them and the HUD's hidden header, in Chromium.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { open_browser, RESULTS_DIR } from './support/browser.mjs';
import { DIST_DIR, start_test_server } from './support/test_server.mjs';

const DESKTOP = { width: 1280, height: 800 };
const PHONE = { width: 390, height: 844 };
const IMPORT_PATH = '/api/friends/import-csv';

describe('overlays in Chromium', () => {
  let server;
  let browser;

  before(async () => {
    assert.ok(existsSync(join(DIST_DIR, 'index.html')), 'dist is missing: run `npm run build` first');
    server = await start_test_server();
    browser = await open_browser(server.origin, { viewport: DESKTOP });
  });

  after(async () => {
    await browser?.close();
    await server?.close();
  });

  /** A portal tab, reached through a claim link. */
  async function open_tab(tab, viewport) {
    const page = await browser.new_page();
    await page.setViewportSize(viewport);
    await page.goto(`${server.origin}/?token=e2e`);
    await page.getByRole('button', { name: tab, exact: true }).click();
    return page;
  }

  const modal = (page) => page.locator('[aria-modal="true"]');

  /** The full-window layer of the open modal: its backdrop, or the dialog itself where it fills the window. */
  function layer_box(page) {
    return modal(page).evaluate((dialog) => {
      const layer = dialog.closest('.fixed');
      const { top, left, width, height } = layer.getBoundingClientRect();
      return { top, left, width, height };
    });
  }

  /** Whether a click at a control's own spot would reach it, or lands on the overlay above it. */
  function reachable(page, name) {
    return page.getByRole('button', { name, exact: true, includeHidden: true }).evaluate((control) => {
      const { left, top, width, height } = control.getBoundingClientRect();
      return control.contains(document.elementFromPoint(left + width / 2, top + height / 2));
    });
  }

  // The last column names the sheet style chosen in its switcher once it is open.
  for (const [what, tab, opener, viewport, shot, style] of [
    ['Add Friend', 'Squad Directory', 'Add Friend', DESKTOP, 'overlay-add-friend-1280.png'],
    ['the contacts sheet', 'Roster Import', 'Launch Contacts Modal', DESKTOP, 'overlay-contacts-web-1280.png'],
    ['the iOS contacts sheet', 'Roster Import', 'Launch Contacts Modal', PHONE, 'overlay-contacts-ios-390.png', 'iOS Sheet'],
  ]) {
    it(`${what} at ${viewport.width} px covers the whole window, the header's tabs included`, async () => {
      const page = await open_tab(tab, viewport);
      await page.getByRole('button', { name: opener, exact: true }).click();
      await modal(page).waitFor();
      if (style) await page.getByTestId('sheet-style-switcher').getByRole('button', { name: style }).click();
      assert.deepEqual(await layer_box(page), { top: 0, left: 0, ...viewport });
      assert.equal(await reachable(page, 'Friend Card'), false);
      // The sheet itself stands on the window's bottom edge, not below it.
      const sheet = await modal(page).evaluate((dialog) => dialog.lastElementChild.getBoundingClientRect().bottom);
      assert.ok(sheet <= viewport.height, `the sheet ends at ${sheet}`);
      await page.evaluate(() => document.fonts.ready);
      await page.screenshot({ path: join(RESULTS_DIR, shot) });
      await page.close();
    });
  }

  it('keeps Tab inside the open sheet, so Enter cannot send the roster behind it', async () => {
    const page = await open_tab('Roster Import', DESKTOP);
    await page.getByRole('button', { name: 'Launch Contacts Modal' }).click();
    await modal(page).waitFor();
    // A click on the backdrop drops the focus on the page; from there Shift+Tab would walk it backwards.
    await page.mouse.click(5, 795);
    const escaped = [];
    for (const key of [...Array(30).fill('Tab'), 'Shift+Tab']) {
      await page.keyboard.press(key);
      const outside = await page.evaluate(() => {
        const active = document.activeElement;
        return active.closest('[aria-modal="true"]') ? null : active.textContent.trim() || active.tagName;
      });
      if (outside === null) continue;
      escaped.push(outside);
      if (/Friends to Directory/.test(outside)) await page.keyboard.press('Enter');
    }
    assert.deepEqual(escaped, []);
    assert.equal(server.requests.filter((request) => request.path === IMPORT_PATH).length, 0);
    await page.close();
  });

  it('fits the style switcher on a 390 px phone in every style that shows it', async () => {
    const page = await browser.new_page();
    await page.setViewportSize(PHONE);
    await page.goto(`${server.origin}/?platform=android`);
    const switcher = page.getByTestId('sheet-style-switcher');
    for (const label of ['iOS Sheet', 'Android M3', 'macOS Sheet', 'Web Modal']) {
      const button = switcher.getByRole('button', { name: label });
      await button.click();
      // A button the bar shows only in part scrolls fully into it.
      await button.scrollIntoViewIfNeeded();
      for (const [what, element] of [['the switcher', switcher], [label, button]]) {
        const { x, width } = await element.boundingBox();
        assert.ok(x >= 0 && x + width <= PHONE.width, `${what} spans ${x}..${x + width}`);
      }
    }
    await page.evaluate(() => document.fonts.ready);
    await page.screenshot({ path: join(RESULTS_DIR, 'overlay-switcher-390.png') });
    await switcher.getByRole('button', { name: 'iOS Sheet' }).click();
    await page.screenshot({ path: join(RESULTS_DIR, 'overlay-switcher-ios-390.png') });
    await page.close();
  });

  it("leaves the HUD's hidden header out of Tab until the pointer shows it", async () => {
    const page = await browser.new_page();
    await page.setViewportSize({ width: 380, height: 220 });
    await page.goto(`${server.origin}/?hud=standalone`);
    await page.getByTestId('hud-friend').first().waitFor();
    const focused_title = () => page.evaluate(() => document.activeElement.getAttribute('title'));
    const header_shown = (shown) =>
      page.waitForFunction((visible) => {
        const header = document.querySelector('[data-testid="hud-header"]');
        return getComputedStyle(header).opacity === (visible ? '1' : '0');
      }, shown);

    // The pointer rests below the panel, so the header is hidden.
    const panel = await page.getByTestId('hud-panel').boundingBox();
    await page.mouse.move(panel.x + panel.width / 2, panel.y + panel.height + 4);
    await header_shown(false);
    await page.keyboard.press('Tab');
    assert.equal(await focused_title(), null);

    await page.getByTestId('hud-panel').hover();
    await header_shown(true);
    await page.keyboard.press('Tab');
    assert.match(await focused_title(), /^Transparency: /);
    await page.close();
  });
});
