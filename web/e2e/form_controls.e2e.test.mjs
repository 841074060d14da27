// The page's form controls and scroll boxes in Debian's Chromium, read from its own pixels: each
// must look like part of the dark page, in a desktop window, on a phone and in the HUD's 380x220.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { open_browser, RESULTS_DIR } from './support/browser.mjs';
import { DIST_DIR, start_test_server } from './support/test_server.mjs';

const VIEWPORTS = [
  ['desktop', { width: 1280, height: 800 }],
  ['phone', { width: 390, height: 844 }],
  ['hud', { width: 380, height: 220 }],
];

const luminance = ([r, g, b]) => 0.2126 * r + 0.7152 * g + 0.0722 * b;

/** An element's pixels as Chromium painted them: { width, height, at(x, y) -> [r, g, b] }. */
async function pixels_of(locator) {
  await locator.scrollIntoViewIfNeeded();
  const png = await locator.screenshot({ animations: 'disabled', caret: 'hide' });
  const { width, height, data } = await locator.page().evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    return { width: bitmap.width, height: bitmap.height, data: [...context.getImageData(0, 0, bitmap.width, bitmap.height).data] };
  }, png.toString('base64'));
  return {
    width,
    height,
    at: (x, y) => data.slice((y * width + x) * 4, (y * width + x) * 4 + 3),
    /** The pixels of a region, as [r, g, b] each. */
    region(x0, y0, x1, y1) {
      const out = [];
      for (let y = Math.max(y0, 0); y < Math.min(y1, height); y += 1) for (let x = Math.max(x0, 0); x < Math.min(x1, width); x += 1) out.push(this.at(x, y));
      return out;
    },
  };
}

function most_common(pixels) {
  const seen = new Map();
  for (const p of pixels) seen.set(p.join(), (seen.get(p.join()) ?? 0) + 1);
  return [...seen].sort((a, b) => b[1] - a[1])[0][0].split(',').map(Number);
}

const mean = (values) => values.reduce((sum, v) => sum + v, 0) / values.length;

/** A select reads as the page's own: a dark box, light text, a visible arrow at its right. */
async function assert_dark_select(select, what) {
  const shot = await pixels_of(select);
  const inside = shot.region(4, 4, shot.width - 4, shot.height - 4);
  const ground = most_common(inside);
  const letters = shot.region(4, 4, Math.round(shot.width * 0.6), shot.height - 4).filter((p) => luminance(p) > 170).length;
  const arrow = shot.region(shot.width - 36, 4, shot.width - 4, shot.height - 4).filter((p) => luminance(p) > luminance(ground) + 60).length;
  assert.ok(luminance(ground) < 60, `${what}: the box is ${ground}`);
  assert.ok(letters >= 8, `${what}: ${letters} light text pixels`);
  assert.ok(arrow >= 4, `${what}: ${arrow} arrow pixels`);
  // An open list paints its options on their own surface.
  const option = await select.locator('option').first().evaluate((o) => {
    const rgb = (text) => text.match(/\d+/g).slice(0, 3).map(Number);
    const style = getComputedStyle(o);
    return { text: rgb(style.color), ground: rgb(style.backgroundColor) };
  });
  assert.ok(luminance(option.text) - luminance(option.ground) > 150, `${what}: options ${JSON.stringify(option)}`);
}

async function assert_dark_unchecked(box, what) {
  assert.equal(await box.isChecked(), false, what);
  const shot = await pixels_of(box);
  const inside = mean(shot.region(4, 4, shot.width - 4, shot.height - 4).map(luminance));
  assert.ok(inside < 90, `${what}: the unchecked box is at luminance ${inside}`);
}

async function assert_accent_checked(box, what) {
  assert.equal(await box.isChecked(), true, what);
  const shot = await pixels_of(box);
  const accent = shot.region(2, 2, shot.width - 2, shot.height - 2).filter(([r, , b]) => b > r + 60).length;
  assert.ok(accent >= 8, `${what}: ${accent} accent pixels`);
}

describe('Form controls in Chromium', () => {
  let server;
  let browser;

  before(async () => {
    assert.ok(existsSync(join(DIST_DIR, 'index.html')), 'dist is missing: run `npm run build` first');
    server = await start_test_server();
    browser = await open_browser(server.origin, { scrollbars: true });
  });

  after(async () => {
    await browser?.close();
    await server?.close();
  });

  async function open(viewport, query) {
    const page = await browser.new_page();
    await page.setViewportSize(viewport);
    await page.goto(`${server.origin}/${query}`);
    return page;
  }

  for (const [size, viewport] of VIEWPORTS) {
    it(`draws the claim card's lists and sharing choices dark (${size})`, async () => {
      server.set_claim(`look-${size}`, { inviterName: 'Lena' });
      const page = await open(viewport, `?token=look-${size}`);
      const form = page.getByRole('form', { name: 'Friend Card' });
      await form.waitFor();
      for (const name of ['Your Home City', 'Birth month', 'Birth day']) await assert_dark_select(form.getByLabel(name), name);

      const choices = form.getByRole('checkbox');
      await choices.nth(1).uncheck();
      await assert_dark_unchecked(choices.nth(1), 'an unchecked sharing choice');
      await assert_accent_checked(choices.nth(0), 'a checked sharing choice');
      await page.screenshot({ path: join(RESULTS_DIR, `form-controls-claim-${size}.png`) });
      assert.deepEqual(page.errors, []);
      await page.close();
    });

    it(`draws the Add Friend list and number fields dark (${size})`, async () => {
      const page = await open(viewport, '?token=none');
      await page.getByRole('button', { name: 'Squad Directory' }).click();
      await page.getByRole('button', { name: 'Add Friend', exact: true }).click();
      const dialog = page.getByRole('dialog', { name: 'Add Friend to Roster' });
      await assert_dark_select(dialog.getByLabel('Home City'), 'Home City');
      for (const name of ['Birth Month', 'Birth Day']) {
        const field = dialog.getByLabel(name);
        // Chromium shows the spin buttons under the pointer.
        await field.hover();
        const shot = await pixels_of(field);
        const light = shot.region(shot.width - 28, 3, shot.width - 3, shot.height - 3).filter((p) => luminance(p) > 200).length;
        assert.ok(light < 40, `${name}: ${light} light pixels at the spin buttons`);
      }
      await page.screenshot({ path: join(RESULTS_DIR, `form-controls-add-friend-${size}.png`) });
      await page.close();
    });

    it(`draws the contacts sheets' check boxes and clear buttons dark (${size})`, async () => {
      const mac = await open(viewport, '?platform=macos');
      const boxes = mac.getByRole('checkbox');
      await boxes.first().uncheck();
      await assert_dark_unchecked(boxes.first(), 'an unchecked macOS row');
      await assert_accent_checked(boxes.nth(1), 'a checked macOS row');
      await mac.screenshot({ path: join(RESULTS_DIR, `form-controls-macos-${size}.png`) });
      await mac.close();

      for (const platform of ['ios', 'android']) {
        const page = await open(viewport, `?platform=${platform}`);
        const search = page.getByRole('searchbox');
        await search.fill('a');
        const colour = await search.evaluate((input) => getComputedStyle(input).color.match(/\d+/g).slice(0, 3).map(Number));
        const shot = await pixels_of(search);
        const like = shot
          .region(shot.width - 28, 0, shot.width, shot.height)
          .filter((p) => p.every((channel, i) => Math.abs(channel - colour[i]) <= 12)).length;
        assert.ok(like >= 3, `${platform}: ${like} pixels of the text colour at the clear button`);
        await page.screenshot({ path: join(RESULTS_DIR, `form-controls-${platform}-${size}.png`) });
        await page.close();
      }
    });
  }

  it('leaves no white square where the roster preview scroll bars meet (hud)', async () => {
    const page = await open(VIEWPORTS[2][1], '?token=none');
    await page.getByRole('button', { name: 'Roster Import' }).click();
    const preview = page.getByRole('region', { name: 'Parsed friends preview' });
    await preview.scrollIntoViewIfNeeded();
    const corner = await preview.evaluate((e) => ({
      x: e.clientLeft + e.clientWidth,
      y: e.clientTop + e.clientHeight,
      w: e.offsetWidth - 2 * e.clientLeft - e.clientWidth,
      h: e.offsetHeight - 2 * e.clientTop - e.clientHeight,
    }));
    assert.ok(corner.w > 0 && corner.h > 0, `both bars show: ${JSON.stringify(corner)}`);
    const shot = await pixels_of(preview);
    const white = shot.region(corner.x, corner.y, corner.x + corner.w, corner.y + corner.h).filter((p) => luminance(p) > 200).length;
    assert.equal(white, 0, 'white pixels where the bars meet');
    await page.screenshot({ path: join(RESULTS_DIR, 'form-controls-roster-preview-hud.png') });
    await page.close();
  });

  it('hides the claim card face turned away and shows it again when the card turns back', async () => {
    server.set_claim('turn', { inviterName: 'Lena' });
    const page = await open(VIEWPORTS[0][1], '?token=turn');
    const card = page.getByTestId('claim-card');
    const faces = () =>
      card.evaluate(async (c) => {
        await Promise.all(c.getAnimations().map((a) => a.finished));
        const shown = (id) => getComputedStyle(c.querySelector(`[data-testid=${id}]`)).visibility;
        return { front: shown('claim-front'), back: shown('claim-back') };
      });
    assert.deepEqual(await faces(), { front: 'visible', back: 'hidden' });
    await page.getByRole('button', { name: /Save My Card to/ }).click();
    await page.getByRole('button', { name: 'Edit Details' }).waitFor();
    await card.evaluate((c) => c.classList.contains('card-flipped') || Promise.reject(new Error('not flipped')));
    assert.deepEqual(await faces(), { front: 'hidden', back: 'visible' });
    await page.getByRole('button', { name: 'Edit Details' }).click();
    await page.getByRole('button', { name: /Save My Card to/ }).waitFor();
    assert.deepEqual(await faces(), { front: 'visible', back: 'hidden' });
    await page.close();
  });
});
