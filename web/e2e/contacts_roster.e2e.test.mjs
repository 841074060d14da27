// The contacts sheet in its four styles and the roster import against the loopback server, in Chromium.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { open_browser, RESULTS_DIR } from './support/browser.mjs';
import { heavy } from './support/heavy.mjs';
import { DIST_DIR, start_test_server, wait_until } from './support/test_server.mjs';

const PHONE = { width: 430, height: 880 };
const DESKTOP = { width: 1180, height: 820 };
const DESKTOP_SHOT = { width: 1280, height: 800 };
const PHONE_SHOT = { width: 390, height: 844 };
const IMPORT_PATH = '/api/friends/import-csv';

describe('contacts sheet and roster import in Chromium', () => {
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

  async function open_page(search, viewport) {
    const page = await browser.new_page();
    await page.setViewportSize(viewport);
    await page.goto(`${server.origin}/${search}`);
    return page;
  }

  /** The portal on the roster tab; a claim link is the way into the portal without the simulation. */
  async function open_roster(search = '') {
    const page = await open_page(`?token=e2e${search}`, DESKTOP);
    await page.getByRole('button', { name: 'Roster Import' }).click();
    await page.getByText('Batch Spreadsheet / CSV Importer').waitFor();
    return page;
  }

  const import_requests = () => server.requests.filter((request) => request.path === IMPORT_PATH);

  /**
   * As a paste does: the whole text at once (typing it through the keyboard would take minutes).
   * With `press`, the import button is pressed right after the paste is drawn, before anything else
   * can run, and what the button showed then is given back.
   */
  function paste(page, text, { press = false } = {}) {
    return page.getByLabel('Paste CSV or Edit Below:').evaluate(
      async (area, [text, press]) => {
        Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(area, text);
        area.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertFromPaste' }));
        if (!press) return undefined;
        // The paste is drawn in a microtask; the worker's parse can answer in a later task at the earliest.
        await Promise.resolve();
        const button = [...document.querySelectorAll('button')].find((b) => /Friends to Directory|Reading sheet/.test(b.textContent));
        const seen = { label: button.textContent, disabled: button.disabled };
        button.click();
        return seen;
      },
      [text, press],
    );
  }

  /** A header and `count` lines of friends that all parse, about 1 MB for 40,000. */
  function valid_sheet(count) {
    const lines = ['Name,City,Birthday'];
    for (let i = 0; i < count; i++) lines.push(`Friend ${i},${i % 2 ? 'Tokyo' : 'Lima'},${(i % 12) + 1}/${(i % 28) + 1}`);
    return lines;
  }

  for (const [platform, title, importLabel, screen] of [
    ['ios', 'Import Contacts', 'Done (4)', 'rgb(0, 0, 0)'],
    ['android', 'Import contacts', 'Import (4)', 'rgb(0, 0, 0)'],
    ['macos', 'Quorvant — Import Contacts (Apple Contacts)', 'Import (4)', 'rgb(11, 14, 20)'],
  ]) {
    it(`?platform=${platform} shows the ${platform} sheet over the demo address book and alerts on import`, async () => {
      const page = await open_page(`?platform=${platform}`, platform === 'macos' ? DESKTOP : PHONE);
      const sheet = page.getByRole('dialog', { name: title });
      await sheet.waitFor();
      // The screen the sheet stands on: black like a phone's, the HUD's dark ground on a Mac.
      assert.equal(await page.getByTestId('contacts-sheet-screen').evaluate((el) => getComputedStyle(el).backgroundColor), screen);
      assert.equal(await page.getByTestId('contact-row').count(), 4);
      await page.evaluate(() => document.fonts.ready);
      await page.screenshot({ path: join(RESULTS_DIR, `contacts-${platform}.png`) });

      const alerted = new Promise((resolve) => page.once('dialog', (dialog) => dialog.accept().then(() => resolve(dialog.message()))));
      await page.getByRole('button', { name: importLabel }).click();
      assert.equal(await alerted, 'Imported 4 contacts to vault!');
      assert.ok(await sheet.isVisible(), 'the sheet stays open after the import');
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  it('Cancel reloads the page with an empty query', async () => {
    const page = await open_page('?platform=android&switcher=false', PHONE);
    await page.getByRole('dialog', { name: 'Import contacts' }).waitFor();
    assert.equal(await page.getByTestId('sheet-style-switcher').count(), 0);
    await Promise.all([page.waitForURL((url) => url.search === ''), page.getByRole('button', { name: 'Cancel' }).click()]);
    assert.equal(await page.getByRole('dialog').count(), 0);
    await page.close();
  });

  it('?platform=web opens the contacts modal of the roster tab in the web style; its import reports without a request', async () => {
    const page = await open_roster('&platform=web');
    await page.getByRole('button', { name: 'Launch Contacts Modal' }).click();
    const sheet = page.getByRole('dialog', { name: 'Import from Native Contacts' });
    await sheet.waitFor();
    assert.equal(await page.getByRole('button', { name: '🌐 Web Modal' }).getAttribute('aria-pressed'), 'true');
    await page.screenshot({ path: join(RESULTS_DIR, 'contacts-web.png') });

    await page.getByRole('checkbox', { name: 'Select Diego Alvarez' }).click();
    await page.getByRole('button', { name: 'Import 3 Contacts' }).click();
    await sheet.waitFor({ state: 'detached' });
    assert.equal(await page.getByTestId('roster-result').innerText(), 'Successfully imported 3 mobile contacts directly to vault!');
    assert.equal(import_requests().length, 0);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('previews a pasted sheet and sends its exact text to the import endpoint', async () => {
    const page = await open_roster();
    const pasted = 'Name,City,Birthday\n"Doe, Jane",NYC,07/14\nOdd,Atlantis,1996-02-29\nBad,Tokyo,13/10\n';
    await page.getByLabel('Paste CSV or Edit Below:').fill(pasted);
    await page.getByText('Parsed Friends Preview (2 valid records):').waitFor();
    const rows = await page.getByTestId('roster-preview').locator('tbody tr').allInnerTexts();
    assert.deepEqual(
      rows.map((row) => row.split('\t').map((cell) => cell.trim())),
      [
        ['Doe, Jane', 'NYC', 'America/New_York', '7/14'],
        ['Odd', 'Atlantis', 'UTC', '2/29'],
      ],
    );
    assert.match(await page.getByTestId('roster-warnings').innerText(), /Line 4: Invalid birthday format "13\/10"\. Use MM\/DD or YYYY-MM-DD\./);

    const before = import_requests().length;
    await page.getByRole('button', { name: 'Import 2 Friends to Directory' }).click();
    await page.getByText('Successfully imported 3 friends!').waitFor();
    const sent = import_requests().slice(before);
    assert.equal(sent.length, 1);
    assert.equal(sent[0].method, 'POST');
    assert.equal(sent[0].headers['content-type'], 'application/json');
    assert.equal(sent[0].body, JSON.stringify({ ownerUserId: 'demo-discord-user', csvContent: pasted }));
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.screenshot({ path: join(RESULTS_DIR, 'roster-import.png'), fullPage: true });
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('sends one import for two clicks in the same task', async () => {
    const page = await open_roster();
    const before = import_requests().length;
    await page.getByRole('button', { name: 'Import 5 Friends to Directory' }).evaluate((button) => {
      button.click();
      button.click();
    });
    await page.getByTestId('roster-result').waitFor();
    await page.waitForTimeout(300);
    assert.equal(import_requests().length - before, 1);
    await page.close();
  });

  for (const viewport of [DESKTOP_SHOT, PHONE_SHOT, { width: 380, height: 220 }]) {
    it(`previews a pasted 1 MB sheet a window at a time at ${viewport.width}x${viewport.height}, its last line reachable`, heavy(async () => {
      const page = await open_roster();
      await page.setViewportSize(viewport);
      const lines = [...valid_sheet(39_999), 'Last Friend,Seoul,12/31', 'Broken Line,Seoul'];
      await paste(page, lines.join('\n'));
      await page.getByText(`Parsed Friends Preview (${lines.length - 2} valid records):`).waitFor();
      await page.getByText('Found 1 formatting warnings:').waitFor();
      const preview = page.getByTestId('roster-preview');
      assert.ok((await preview.locator('tbody tr').count()) < 80, 'only the rows near the box\'s window are drawn');
      await page.getByRole('button', { name: `Import ${lines.length - 2} Friends to Directory` }).waitFor();
      await page.evaluate(() => document.fonts.ready);
      await page.getByText('Parsed Friends Preview').scrollIntoViewIfNeeded();
      await page.screenshot({ path: join(RESULTS_DIR, `roster-preview-${viewport.width}x${viewport.height}.png`) });

      await page.getByRole('region', { name: 'Parsed friends preview' }).focus();
      await page.keyboard.press('End');
      await preview.getByRole('row', { name: /Last Friend Seoul Asia\/Seoul 12\/31/ }).waitFor();
      const header = await preview.locator('thead').boundingBox();
      const box = await page.getByRole('region', { name: 'Parsed friends preview' }).boundingBox();
      assert.ok(Math.abs(header.y - box.y) < 2, 'the header stays at the top of the scrolled box');
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
      assert.deepEqual(page.errors, []);
      await page.close();
    }));
  }

  it('offers no import while a pasted 1 MB sheet is being read, then sends exactly the rows it counts', heavy(async () => {
    const page = await open_roster();
    const lines = valid_sheet(40_000);
    const sheet = lines.join('\n');
    const before = import_requests().length;
    const pressed = await paste(page, sheet, { press: true });
    assert.deepEqual(pressed, { label: 'Reading sheet…', disabled: true });

    const counted = page.getByRole('button', { name: `Import ${lines.length - 1} Friends to Directory` });
    await counted.waitFor();
    assert.equal(import_requests().length, before, 'the press while the sheet was read sent nothing');
    await counted.click();
    await page.getByText(`Successfully imported ${lines.length - 1} friends!`).waitFor();
    const sent = import_requests().slice(before);
    assert.equal(sent.length, 1);
    assert.equal(JSON.parse(sent[0].body).csvContent, sheet);
    assert.deepEqual(page.errors, []);
    await page.close();
  }));

  for (const viewport of [DESKTOP_SHOT, PHONE_SHOT, { width: 380, height: 220 }]) {
    it(`reaches the last of a 1 MB sheet's warnings with one End at ${viewport.width}x${viewport.height}`, heavy(async () => {
      const page = await open_roster();
      await page.setViewportSize(viewport);
      const lines = ['Name,City,Birthday'];
      for (let i = 0; lines.length < 50_000; i++) lines.push(`Friend ${i},Tokyo`);
      lines.push('Last Friend,Seoul,13/31');
      await paste(page, lines.join('\n'));
      await page.getByText(`Found ${lines.length - 1} formatting warnings:`).waitFor();
      const box = page.getByRole('region', { name: 'Formatting warnings' });
      await box.scrollIntoViewIfNeeded();
      await box.focus();
      await box.evaluate((element) => {
        window.__scroll_ended = false;
        element.addEventListener('scrollend', () => (window.__scroll_ended = true), { once: true });
      });
      await page.keyboard.press('End');
      await page.waitForFunction(() => window.__scroll_ended);
      // Rows drawn at the end are measured in the frame after: give them one before looking.
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      const last = box.getByText(`• Line ${lines.length}: Invalid birthday format "13/31". Use MM/DD or YYYY-MM-DD.`);
      assert.equal(await last.count(), 1, 'the last warning is drawn');
      const [lineBox, boxBox] = [await last.boundingBox(), await box.boundingBox()];
      assert.ok(lineBox.y >= boxBox.y && lineBox.y + lineBox.height <= boxBox.y + boxBox.height + 1, 'the last warning is in sight');
      assert.ok(await box.evaluate((element) => element.scrollTop + element.clientHeight >= element.scrollHeight - 1), 'the box is scrolled to its end');
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), 'long warnings scroll inside their box');
      await page.evaluate(() => document.fonts.ready);
      await page.screenshot({ path: join(RESULTS_DIR, `roster-warnings-end-${viewport.width}x${viewport.height}.png`) });
      assert.deepEqual(page.errors, []);
      await page.close();
    }));
  }

  it('shows a refused import as a failure', async () => {
    server.force_status('POST', IMPORT_PATH, 500, { error: 'Roster store unavailable' });
    const page = await open_roster();
    const before = import_requests().length;
    await page.getByRole('button', { name: 'Import 5 Friends to Directory' }).click();
    const result = page.getByTestId('roster-result');
    await result.waitFor();
    assert.equal(await result.innerText(), 'Import failed: Roster store unavailable');
    assert.equal(await result.getAttribute('role'), 'alert');
    // Amber, as a warning reads, not the green of a success.
    assert.equal(await result.evaluate((box) => getComputedStyle(box).color), 'rgb(252, 211, 77)');
    await wait_until(() => import_requests().length === before + 1);
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.screenshot({ path: join(RESULTS_DIR, 'roster-import-failed.png'), fullPage: true });
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
