// Full-window overlays, the keyboard around them and the HUD's hidden header, in Chromium.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { open_browser, RESULTS_DIR } from './support/browser.mjs';
import { DIST_DIR, start_test_server, wait_until } from './support/test_server.mjs';

const DESKTOP = { width: 1280, height: 800 };
const PHONE = { width: 390, height: 844 };
const HUD_WINDOW = { width: 380, height: 220 };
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

  /** The full-window overlay around the open modal. */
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

  // Every full-window overlay, as a user opens it (the sheets through their style switcher), and the
  // button that finishes it.
  const DIALOGS = [
    ['add-friend', 'Squad Directory', 'Add Friend', 'Add Friend to Roster', 'Add Friend'],
    ['about', 'Friend Card', 'About', 'About Quorvant', 'Close'],
    ['privacy', 'Friend Card', 'Privacy', 'Minimal Cloud Ledger & Privacy', 'Close'],
    ['contacts-web', 'Roster Import', 'Launch Contacts Modal', 'Import from Native Contacts', 'Import 4 Contacts', 'Web Modal'],
    ['contacts-ios', 'Roster Import', 'Launch Contacts Modal', 'Import Contacts', 'Done (4)', 'iOS Sheet'],
    ['contacts-android', 'Roster Import', 'Launch Contacts Modal', 'Import contacts', 'Import (4)', 'Android M3'],
    ['contacts-macos', 'Roster Import', 'Launch Contacts Modal', 'Quorvant — Import Contacts (Apple Contacts)', 'Import (4)', 'macOS Sheet'],
  ];

  async function open_dialog(viewport, [, tab, opener, title, , style]) {
    const page = await open_tab(tab, viewport);
    await page.getByRole('button', { name: opener, exact: true }).click();
    await modal(page).waitFor();
    if (style) await page.getByTestId('sheet-style-switcher').getByRole('button', { name: style }).click();
    await page.getByRole('dialog', { name: title }).waitFor();
    await page.evaluate(() => document.fonts.ready);
    return page;
  }

  /**
   * Scrolls the title and each control of the open dialog into view and names those that then lie
   * outside the window, under something a click would hit instead, or in view only because a script
   * scrolled a box that clips its overflow, which neither a wheel nor a scroll bar can move.
   * A check box drawn only for screen readers is reached through the row around it.
   */
  function unreachable_controls(page) {
    return modal(page).evaluate((dialog) => {
      const title = document.getElementById(dialog.getAttribute('aria-labelledby'));
      const controls = [title, ...dialog.querySelectorAll('button, select, textarea, a[href], input:not(.sr-only), label:has(> input.sr-only)')];
      const clipping = (box) => ['hidden', 'clip'].includes(getComputedStyle(box).overflowY);
      return Array.from(controls).flatMap((control) => {
        control.scrollIntoView({ block: 'nearest', inline: 'nearest' });
        const { left, top, right, bottom, width, height } = control.getBoundingClientRect();
        // Scrolling stops on whole pixels; a control may sit a fraction of one beyond.
        const inside = left > -1 && top > -1 && right < innerWidth + 1 && bottom < innerHeight + 1;
        // Its middle, and a pixel inside its top and bottom edges, so a bar lying over half a title shows.
        const hits = [top + 1, top + height / 2, bottom - 1].map((y) => document.elementFromPoint(left + width / 2, y));
        let box = control.parentElement;
        let scripted = false;
        for (; box; box = box.parentElement) {
          if (!clipping(box) || box.scrollTop === 0) continue;
          scripted = true;
          box.scrollTop = 0;
        }
        if (inside && hits.every((hit) => control.contains(hit)) && !scripted) return [];
        const name = control.getAttribute('aria-label') || control.textContent.trim().slice(0, 30) || control.outerHTML.slice(0, 60);
        return [`${name} at x ${Math.round(left)}..${Math.round(right)}, y ${Math.round(top)}..${Math.round(bottom)}`];
      });
    });
  }

  for (const dialog of DIALOGS) {
    const [slug, , , title, finish] = dialog;

    it(`brings every control of ${slug} within reach of a click in the ${HUD_WINDOW.width}x${HUD_WINDOW.height} window`, async () => {
      const page = await open_dialog(HUD_WINDOW, dialog);
      assert.deepEqual(await unreachable_controls(page), []);
      await modal(page).getByRole('button', { name: finish, exact: true }).scrollIntoViewIfNeeded();
      await page.screenshot({ path: join(RESULTS_DIR, `overlay-${slug}-380x220.png`) });
      await page.close();
    });

    it(`scrolls ${slug} under the mouse wheel in the ${HUD_WINDOW.width}x${HUD_WINDOW.height} window`, async () => {
      const page = await open_dialog(HUD_WINDOW, dialog);
      const heading = page.getByRole('heading', { name: title });
      const top = () => heading.evaluate((element) => element.getBoundingClientRect().top);
      const before = await top();
      await page.screenshot({ path: join(RESULTS_DIR, `overlay-${slug}-380x220-top.png`) });
      // The window's top edge: the overlay's own margin, or a sheet's menu bar, never an inner list.
      await page.mouse.move(HUD_WINDOW.width / 2, 4);
      await page.mouse.wheel(0, 120);
      await wait_until(async () => (await top()) < before);
      await page.close();
    });

    for (const viewport of [DESKTOP, PHONE]) {
      it(`${slug} at ${viewport.width}x${viewport.height} covers the whole window, the header's tabs included, and needs no scrolling`, async () => {
        const page = await open_dialog(viewport, dialog);
        assert.deepEqual(await layer_box(page), { top: 0, left: 0, ...viewport });
        assert.equal(await reachable(page, 'Friend Card'), false);
        const { bottom, overflow } = await modal(page).evaluate((element) => {
          const layer = element.closest('.fixed');
          return { bottom: element.lastElementChild.getBoundingClientRect().bottom, overflow: layer.scrollHeight - layer.clientHeight };
        });
        // The panel or sheet stands on the window's bottom edge at most, not below it.
        assert.ok(bottom <= viewport.height, `the panel ends at ${bottom}`);
        assert.equal(overflow, 0);
        await page.screenshot({ path: join(RESULTS_DIR, `overlay-${slug}-${viewport.width}x${viewport.height}.png`) });
        await page.close();
      });
    }
  }

  it(`adds a friend with the mouse alone in the ${HUD_WINDOW.width}x${HUD_WINDOW.height} window`, async () => {
    const page = await open_dialog(HUD_WINDOW, DIALOGS[0]);
    await page.getByLabel('Friend Name').fill('Wheel Rider');
    const submit = modal(page).getByRole('button', { name: 'Add Friend', exact: true });
    // A wheel's scrolling reaches the page some frames after the wheel, later on a busy machine: the
    // button's spot counts once it has held for three frames running.
    const settled_box = async () => {
      for (let last = null, same = 0; ; ) {
        const box = await submit.boundingBox();
        same = last && box.y === last.y ? same + 1 : 0;
        if (same === 3) return box;
        last = box;
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
      }
    };
    const in_window = (box) => box.y >= 0 && box.y + box.height <= HUD_WINDOW.height;
    await page.mouse.move(HUD_WINDOW.width / 2, 4);
    let box = await settled_box();
    for (let turn = 0; turn < 10 && !in_window(box); turn++) {
      await page.mouse.wheel(0, 60);
      box = await settled_box();
    }
    assert.ok(in_window(box), `Add Friend lies at y ${box.y}..${box.y + box.height}`);
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await wait_until(() =>
      server.requests.some((request) => request.method === 'POST' && request.path === '/api/friends' && request.body.includes('Wheel Rider')),
    );
    await page.close();
  });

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
