// Opens the built page in Debian's Chromium the way the HUD window would show it.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const webDir = fileURLToPath(new URL('..', import.meta.url));
const distDir = join(webDir, 'dist');
const resultsDir = join(webDir, 'test-results');
const CHROMIUM = process.env.CHROMIUM_PATH || '/usr/bin/chromium';

const TYPES = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
};

/** Serves dist like the host does: a path it does not hold gets the page document. */
function serve_dist() {
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname);
    let file = normalize(join(distDir, path === '/' ? 'index.html' : path));
    if (!file.startsWith(distDir) || !existsSync(file) || !extname(file)) file = join(distDir, 'index.html');
    res.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' });
    res.end(readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

describe('stand-alone HUD in Chromium', () => {
  let server;
  let origin;
  let context;
  let profileDir;

  before(async () => {
    assert.ok(existsSync(join(distDir, 'index.html')), 'dist is missing: run `npm run build` first');
    mkdirSync(resultsDir, { recursive: true });
    server = await serve_dist();
    origin = `http://127.0.0.1:${server.address().port}`;
    profileDir = mkdtempSync(join(tmpdir(), 'quorvant-e2e-'));
    context = await chromium.launchPersistentContext(profileDir, {
      executablePath: CHROMIUM,
      headless: true,
      viewport: { width: 380, height: 220 },
      args: [
        '--headless',
        '--no-sandbox',
        '--disable-gpu',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--no-first-run',
      ],
    });
    // Nothing outside the page's origin is reachable here (as for a user offline).
    await context.route('**/*', (route) => (route.request().url().startsWith(origin) ? route.continue() : route.abort()));
  });

  after(async () => {
    await context?.close();
    await new Promise((resolve) => (server ? server.close(resolve) : resolve()));
    if (profileDir) rmSync(profileDir, { recursive: true, force: true });
  });

  async function open_hud(search) {
    const page = await context.newPage();
    const pageErrors = [];
    page.on('pageerror', (error) => pageErrors.push(error));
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
    await page.screenshot({ path: join(resultsDir, 'hud-standalone.png') });
    await page.getByTestId('hud-panel').hover();
    await page.waitForFunction(() => getComputedStyle(document.querySelector('[data-testid="hud-header"]')).opacity === '1');
    assert.equal(await page.getByTestId('hud-header').innerText().then((t) => t.includes('Voice (2)')), true);
    await page.screenshot({ path: join(resultsDir, 'hud-standalone-hover.png') });

    assert.deepEqual(pageErrors, []);
    await page.close();
  });

  it('?hud=native&transparent=true paints nothing behind the panel', async () => {
    const { page, pageErrors } = await open_hud('?hud=native&transparent=true');
    await check_demo_friends(page);

    const backgrounds = await page.evaluate(() => [
      getComputedStyle(document.documentElement).backgroundColor,
      getComputedStyle(document.body).backgroundColor,
      getComputedStyle(document.querySelector('[data-testid="standalone-hud"]')).backgroundColor,
    ]);
    assert.deepEqual(backgrounds, ['rgba(0, 0, 0, 0)', 'rgba(0, 0, 0, 0)', 'rgba(0, 0, 0, 0)']);

    await page.screenshot({ path: join(resultsDir, 'hud-native-transparent.png'), omitBackground: true });
    assert.deepEqual(pageErrors, []);
    await page.close();
  });
});
