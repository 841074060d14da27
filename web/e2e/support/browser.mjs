// Debian's Chromium for the browser tests, in a fresh profile, cut off from everything but the page's origin.
//
//   const browser = await open_browser(origin, { viewport: { width, height } });
//   open_browser(origin, { pip_windows: true })  // for tests that open Picture-in-Picture windows
//   open_browser(origin, { scrollbars: true })   // draws scroll bars, which Playwright hides by default
//   const page = await browser.new_page();      // page.errors collects uncaught page errors,
//                                                // page.console_lines the console's texts
//   await browser.close();                       // also removes the profile
// Playwright's waits (waitFor, waitForFunction, goto, …) take PATIENCE_MS unless a test says otherwise.
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { PATIENCE_MS } from './patience.mjs';

const CHROMIUM = process.env.CHROMIUM_PATH || '/usr/bin/chromium';

export const RESULTS_DIR = fileURLToPath(new URL('../../test-results', import.meta.url));

export async function open_browser(origin, { viewport = { width: 380, height: 220 }, pip_windows = false, scrollbars = false } = {}) {
  mkdirSync(RESULTS_DIR, { recursive: true });
  const profile = mkdtempSync(join(tmpdir(), 'quorvant-e2e-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    timeout: PATIENCE_MS,
    ignoreDefaultArgs: scrollbars ? ['--hide-scrollbars'] : undefined,
    // Playwright's viewport emulation and request routing take hold of Picture-in-Picture windows
    // too, resizing them and stalling their style sheet: there only the page gets the viewport,
    // and other hosts are cut off at the resolver instead.
    viewport: pip_windows ? null : viewport,
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
      ...(pip_windows ? [`--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE ${new URL(origin).hostname}`] : []),
    ],
  });
  context.setDefaultTimeout(PATIENCE_MS);
  // Nothing outside the page's origin is reachable here (as for a user offline).
  if (!pip_windows) {
    await context.route('**/*', (route) => (route.request().url().startsWith(origin) ? route.continue() : route.abort()));
  }
  return {
    context,
    async new_page() {
      const page = await context.newPage();
      if (pip_windows) await page.setViewportSize(viewport);
      page.errors = [];
      page.console_lines = [];
      page.on('pageerror', (error) => page.errors.push(error));
      page.on('console', (message) => page.console_lines.push(message.text()));
      return page;
    },
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
