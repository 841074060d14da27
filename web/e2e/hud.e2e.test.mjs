// Opens the built page in Debian's Chromium the way the HUD window would show it.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { open_browser, RESULTS_DIR } from './support/browser.mjs';
import { DIST_DIR, start_test_server, wait_until } from './support/test_server.mjs';

describe('stand-alone HUD in Chromium', () => {
  let server;
  let origin;
  let browser;

  before(async () => {
    assert.ok(existsSync(join(DIST_DIR, 'index.html')), 'dist is missing: run `npm run build` first');
    server = await start_test_server();
    origin = server.origin;
    browser = await open_browser(origin);
  });

  after(async () => {
    await browser?.close();
    await server?.close();
  });

  async function open_hud(search) {
    const page = await browser.new_page();
    const pageErrors = page.errors;
    const report = page.waitForRequest((request) => request.url() === `${origin}/api/telemetry/report`);
    await page.goto(`${origin}/${search}`);
    await page.getByTestId('hud-friend').nth(1).waitFor();
    return { page, pageErrors, report: await report };
  }

  async function check_demo_friends(page) {
    const rows = page.getByTestId('hud-friend');
    assert.equal(await rows.count(), 2);
    const texts = (await rows.allInnerTexts()).map((text) => text.replace(/\s+/g, ' '));
    assert.match(texts[0], /Zev ?· Tokyo 🌙 02:30 AM \+9h 🎂$/);
    assert.match(texts[1], /Maya ?· Lagos ☀️ 06:30 PM \+1h$/);
    // The demo photos live on an outside host: the initials stand in.
    await page.getByText('Z', { exact: true }).waitFor();
    await page.getByText('M', { exact: true }).waitFor();
    assert.equal(await page.locator('img').count(), 0);
    // A one-line row's avatar is the small one: 24 px across its ring.
    const ring = await page.getByText('Z', { exact: true }).evaluate((initial) => initial.parentElement.getBoundingClientRect());
    assert.deepEqual([ring.width, ring.height], [24, 24]);
  }

  async function header_opacity(page) {
    return page.getByTestId('hud-header').evaluate((el) => getComputedStyle(el).opacity);
  }

  it('?hud=standalone shows the two demo friends on the dark canvas', async () => {
    const { page, pageErrors, report } = await open_hud('?hud=standalone');
    await check_demo_friends(page);

    const canvas = await page.getByTestId('standalone-hud').evaluate((el) => getComputedStyle(el).backgroundColor);
    assert.equal(canvas, 'rgb(11, 14, 20)');

    const envelope = JSON.parse(report.postData() ?? '{}');
    assert.equal(envelope.event, 'pip_lifecycle');
    assert.equal(envelope.category, 'pip');
    assert.equal(envelope.params.pipMode, 'active');
    assert.equal(typeof envelope.params.isNative, 'boolean');

    const loadedFamilies = await page.evaluate(async () => {
      await document.fonts.ready;
      return [...document.fonts].filter((face) => face.status === 'loaded').map((face) => face.family.replace(/"/g, ''));
    });
    for (const family of ['Inter', 'JetBrains Mono']) {
      assert.ok(loadedFamilies.includes(family), `${family} loaded from /fonts/ (got ${loadedFamilies.join(', ')})`);
    }

    assert.equal(await header_opacity(page), '0');
    await page.screenshot({ path: join(RESULTS_DIR, 'hud-standalone.png') });
    await page.getByTestId('hud-panel').hover();
    await page.waitForFunction(() => getComputedStyle(document.querySelector('[data-testid="hud-header"]')).opacity === '1');
    assert.equal(await page.getByTestId('hud-header').innerText().then((t) => t.includes('Voice (2)')), true);
    await page.screenshot({ path: join(RESULTS_DIR, 'hud-standalone-hover.png') });

    // The panel's own transparency, read with the pointer away: Ghost 40 %, Glass 80 %, Solid.
    const GROUNDS = { GHOST: 'rgba(11, 14, 20, 0.4)', GLASS: 'rgba(11, 14, 20, 0.8)', SOLID: 'rgb(11, 14, 20)' };
    const panel = page.getByTestId('hud-panel');
    const ground = () => panel.evaluate((el) => getComputedStyle(el).backgroundColor);
    const grounds = [];
    for (let i = 0; i < 4; i++) {
      const transparency = page.getByTitle(/^Transparency: /);
      const chosen = /^Transparency: (\w+)/.exec(await transparency.getAttribute('title'))[1];
      await page.mouse.move(0, 0);
      await wait_until(async () => (await ground()) === GROUNDS[chosen]).catch(() => {});
      grounds.push([chosen, await ground()]);
      await panel.hover();
      await transparency.click();
    }
    assert.deepEqual(grounds, [
      ['GLASS', GROUNDS.GLASS],
      ['GHOST', GROUNDS.GHOST],
      ['SOLID', GROUNDS.SOLID],
      ['GLASS', GROUNDS.GLASS],
    ]);

    assert.deepEqual(pageErrors, []);
    await page.close();
  });

  for (const [search, shot] of [
    ['?hud=native&transparent=true', 'hud-native-transparent.png'],
    ['?hud=native', 'hud-native.png'],
    ['?tab=hud-standalone&transparent=true', 'hud-standalone-transparent.png'],
  ]) {
    it(`${search} paints nothing behind the panel`, async () => {
      const { page, pageErrors } = await open_hud(search);
      await check_demo_friends(page);

      const backgrounds = await page.evaluate(() => [
        getComputedStyle(document.documentElement).backgroundColor,
        getComputedStyle(document.body).backgroundColor,
        getComputedStyle(document.querySelector('[data-testid="standalone-hud"]')).backgroundColor,
      ]);
      assert.deepEqual(backgrounds, ['rgba(0, 0, 0, 0)', 'rgba(0, 0, 0, 0)', 'rgba(0, 0, 0, 0)']);

      await page.screenshot({ path: join(RESULTS_DIR, shot), omitBackground: true });
      assert.deepEqual(pageErrors, []);
      await page.close();
    });
  }
});
