// The contacts sheets' style switcher under the mouse alone, in the HUD's window, a desktop and a phone, in Chromium.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { open_browser, RESULTS_DIR } from './support/browser.mjs';
import { SIDEWAYS_BAR_WHEELS, wheel_over_bar } from './support/sideways_wheel.mjs';
import { DIST_DIR, start_test_server } from './support/test_server.mjs';

const VIEWPORTS = [
  { width: 380, height: 220 },
  { width: 1280, height: 800 },
  { width: 390, height: 844 },
];

// The switcher's choices in its order, with the title of the sheet each one draws.
const CHOICES = [
  ['ios', 'iOS Sheet', 'Import Contacts'],
  ['android', 'Android M3', 'Import contacts'],
  ['macos', 'macOS Sheet', 'Quorvant — Import Contacts (Apple Contacts)'],
  ['web', 'Web Modal', 'Import from Native Contacts'],
];

describe('contacts sheet style switcher in Chromium', () => {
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

  /** The sheet as its users open it: the phone and Mac sheets from the page's query, the web modal from the roster tab. */
  async function open_sheet(platform, viewport) {
    const page = await browser.new_page();
    await page.setViewportSize(viewport);
    if (platform === 'web') {
      await page.goto(`${server.origin}/?token=e2e&platform=web`);
      await page.getByRole('button', { name: 'Roster Import', exact: true }).click();
      await page.getByRole('button', { name: 'Launch Contacts Modal' }).click();
    } else {
      await page.goto(`${server.origin}/?platform=${platform}`);
    }
    await page.getByRole('dialog', { name: CHOICES.find(([style]) => style === platform)[2] }).waitFor();
    await page.evaluate(() => document.fonts.ready);
    // Whatever scrolls behind the switcher from here on, the window or the sheet's own overlay, is noted.
    await page.evaluate(() => {
      window.__scrolled_behind = [];
      const overlay = document.querySelector('[aria-modal="true"]').parentElement;
      const note = (event) => window.__scrolled_behind.push(event.target === document ? 'window' : 'overlay');
      document.addEventListener('scroll', note);
      overlay.addEventListener('scroll', note);
    });
    return page;
  }

  /**
   * Where a choice lies: fully inside both the switcher's visible band and the window, and whether a
   * click at its centre meets it rather than something drawn over it.
   */
  function locate(page, label) {
    return page.getByTestId('sheet-style-switcher').evaluate((bar, label) => {
      const button = [...bar.querySelectorAll('button')].find((b) => b.textContent.includes(label));
      const band = bar.getBoundingClientRect();
      const box = button.getBoundingClientRect();
      const [x, y] = [box.left + box.width / 2, box.top + box.height / 2];
      const shown =
        box.left >= Math.max(band.left, 0) - 1 && box.right <= Math.min(band.right, innerWidth) + 1 && box.top >= -1 && box.bottom <= innerHeight + 1;
      return { shown, hit: button.contains(document.elementFromPoint(x, y)), x, y, left: box.left, right: box.right, scrollLeft: bar.scrollLeft };
    }, label);
  }

  /** Turns the wheel over the switcher, a notch at a time, until the choice is fully in sight or the switcher stops moving. */
  async function wheel_to(page, label, notch) {
    const band = await page.getByTestId('sheet-style-switcher').boundingBox();
    await page.mouse.move(band.x + band.width / 2, band.y + band.height / 2);
    let where = await locate(page, label);
    for (let turn = 0; turn < 40 && !where.shown; turn++) {
      await page.mouse.wheel(0, notch);
      const moved = await locate(page, label);
      if (moved.scrollLeft === where.scrollLeft) return moved;
      where = moved;
    }
    return where;
  }

  for (const [what, wheel, expected] of SIDEWAYS_BAR_WHEELS) {
    it(`${what} over the switcher at 380x220`, async () => {
      const page = await open_sheet('ios', VIEWPORTS[0]);
      const result = await wheel_over_bar(page, page.getByTestId('sheet-style-switcher'), wheel);
      // Room for more than a wheel without the sideways or Ctrl check would move it.
      assert.ok(result.range > 60, `the switcher scrolls ${result.range} px`);
      assert.deepEqual({ moved: result.moved, taken: result.taken }, expected(result));
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  for (const viewport of VIEWPORTS) {
    const size = `${viewport.width}x${viewport.height}`;
    for (const [platform, , title] of CHOICES) {
      it(`brings every choice of the ${platform} sheet's switcher into reach with the wheel at ${size}, and a click switches`, async () => {
        const page = await open_sheet(platform, viewport);
        await page.screenshot({ path: join(RESULTS_DIR, `contacts-switcher-${platform}-${size}.png`) });
        const out_of_reach = [];
        for (const [, label] of CHOICES) {
          const where = await wheel_to(page, label, 60);
          if (!where.shown || !where.hit) out_of_reach.push(`${label} at x ${Math.round(where.left)}..${Math.round(where.right)}`);
        }
        assert.deepEqual(out_of_reach, [], `the ${title} sheet's switcher`);
        await page.screenshot({ path: join(RESULTS_DIR, `contacts-switcher-${platform}-${size}-wheeled.png`) });

        // The far end's choice, or from the web modal, back to the first: the wheel turns both ways.
        const [next, label, next_title] = platform === 'web' ? CHOICES[0] : CHOICES[3];
        const target = await wheel_to(page, label, -60);
        assert.ok(target.shown && target.hit, `${label} is out of reach on the way back`);
        await page.mouse.click(target.x, target.y);
        await page.getByRole('dialog', { name: next_title }).waitFor();
        assert.equal(await page.getByTestId('sheet-style-switcher').getByRole('button', { name: label }).getAttribute('aria-pressed'), 'true');
        assert.equal(await page.locator('[aria-modal="true"]').count(), 1, `one ${next} sheet`);
        assert.deepEqual(await page.evaluate(() => window.__scrolled_behind), [], 'the wheel over the switcher scrolled what lies behind it');
        assert.deepEqual(page.errors, []);
        await page.close();
      });
    }
  }
});
