// The Friend Card portal in Debian's Chromium against the loopback server's claim routes.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { open_browser, RESULTS_DIR } from './support/browser.mjs';
import { DIST_DIR, start_test_server, wait_until } from './support/test_server.mjs';

const VIEWPORTS = [
  ['desktop', { width: 1280, height: 800 }],
  ['phone', { width: 390, height: 844 }],
];

/** Resolves once the card's turn has finished, so a screenshot shows a face, not a slant. */
function card_at_rest(page) {
  return page.getByTestId('claim-card').evaluate((card) => Promise.all(card.getAnimations().map((a) => a.finished)));
}

describe('Friend Card portal in Chromium', () => {
  let server;
  let browser;

  before(async () => {
    assert.ok(existsSync(join(DIST_DIR, 'index.html')), 'dist is missing: run `npm run build` first');
    server = await start_test_server();
    browser = await open_browser(server.origin, { viewport: VIEWPORTS[0][1] });
    await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.origin });
  });

  after(async () => {
    await browser?.close();
    await server?.close();
  });

  function claim_requests(token) {
    return server.requests.filter((request) => request.path === `/api/claim/${token}`);
  }

  async function open_portal(token, viewport) {
    const page = await browser.new_page();
    await page.setViewportSize(viewport);
    await page.goto(`${server.origin}/?token=${token}`);
    await page.getByRole('form', { name: 'Friend Card' }).waitFor();
    return page;
  }

  /** A full-page shot taken while scrolled would paint the sticky header mid-page. */
  async function screenshot_page(page, file) {
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.screenshot({ path: join(RESULTS_DIR, file), fullPage: true });
  }

  /** The face a click amid the card meets: the one the user sees, the other being turned away. */
  function face_in_view(page) {
    return page.getByTestId('claim-card').evaluate((card) => {
      card.scrollIntoView({ block: 'center' });
      const box = card.getBoundingClientRect();
      const hit = document.elementFromPoint(box.left + box.width / 2, Math.min(box.top + box.height / 2, innerHeight / 2));
      return hit?.closest('[data-testid=claim-front], [data-testid=claim-back]')?.dataset.testid ?? 'neither';
    });
  }

  function submit_button(page) {
    return page.getByRole('button', { name: /Save My Card to|Encrypting/ });
  }

  async function screenshot_dialog(page, opener, title, file) {
    await page.getByRole('button', { name: opener, exact: true }).click();
    const dialog = page.getByRole('dialog', { name: title });
    await dialog.waitFor();
    await page.screenshot({ path: join(RESULTS_DIR, file) });
    await dialog.getByRole('button', { name: 'Close', exact: true }).click();
    await dialog.waitFor({ state: 'detached' });
  }

  for (const [size, viewport] of VIEWPORTS) {
    it(`claims a card with a token and shows every face (${size})`, async () => {
      const token = `abc-${size}`;
      server.set_claim(token, { inviterName: 'Lena', suggestedName: 'Mika' });
      const page = await open_portal(token, viewport);

      await page.getByText('Invited by Lena').waitFor();
      assert.equal(await page.getByTestId('claim-friend-name').innerText(), 'Mika');
      assert.deepEqual(
        claim_requests(token).map((request) => request.method),
        ['GET'],
      );
      // The photo host is out of reach here: the initial stands in.
      await page.getByTestId('claim-avatar-initial').waitFor();

      await page.getByRole('combobox', { name: 'Your Home City' }).selectOption('Berlin');
      await page.getByRole('combobox', { name: 'Birth day' }).selectOption('31');
      await page.getByRole('combobox', { name: 'Birth month' }).selectOption('2');
      assert.equal(await page.getByRole('combobox', { name: 'Birth day' }).inputValue(), '29');
      await page.getByText('IANA: Europe/Berlin').waitFor();
      await screenshot_page(page, `claim-front-${size}.png`);
      assert.equal(await face_in_view(page), 'claim-front');

      await screenshot_dialog(page, 'About', 'About Quorvant', `claim-about-${size}.png`);
      await screenshot_dialog(page, 'Privacy', 'Minimal Cloud Ledger & Privacy', `claim-privacy-${size}.png`);

      await submit_button(page).click();
      await page.getByRole('heading', { name: 'Your Card is Saved! 🎉' }).waitFor();
      await wait_until(() => claim_requests(token).length === 2);
      const post = claim_requests(token)[1];
      assert.equal(post.method, 'POST');
      assert.equal(post.headers['content-type'], 'application/json');
      assert.equal(post.body, '{"friendName":"Mika","cityName":"Berlin","birthMonth":2,"birthDay":29}');

      const link = page.getByRole('textbox', { name: 'Your Reusable Card Link' });
      assert.equal(await link.inputValue(), 'https://quorvant.app/c/mika');
      await page.getByRole('button', { name: 'Copy', exact: true }).click();
      await page.getByRole('button', { name: 'Copied!' }).waitFor();
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'https://quorvant.app/c/mika');

      await card_at_rest(page);
      assert.equal(await face_in_view(page), 'claim-back');
      const sentence = await page.getByTestId('claim-synced-sentence').innerText();
      assert.match(sentence, /^Lena's companion is now synced with your local time in Berlin \(\d\d:\d\d\s[AP]M .+\)\.$/);
      await screenshot_page(page, `claim-saved-${size}.png`);

      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  /** What of the box's content shows beyond its left or right edge, as "tag left..right > box" lines. */
  function spill(page, selector) {
    return page.locator(selector).evaluate((box) => {
      const edge = box.getBoundingClientRect();
      const lines = [];
      for (const element of box.querySelectorAll('*')) {
        let { left, right } = element.getBoundingClientRect();
        // What an ancestor inside the box clips does not show.
        for (let parent = element.parentElement; parent !== box; parent = parent.parentElement) {
          if (getComputedStyle(parent).overflowX === 'visible') continue;
          const clip = parent.getBoundingClientRect();
          left = Math.max(left, clip.left);
          right = Math.min(right, clip.right);
        }
        if (right > left && (left < edge.left - 0.5 || right > edge.right + 0.5)) {
          lines.push(`${element.tagName} ${Math.round(left)}..${Math.round(right)} > ${Math.round(edge.left)}..${Math.round(edge.right)}`);
        }
      }
      return lines;
    });
  }

  function page_overflow(page) {
    return page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
  }

  for (const [size, viewport] of [...VIEWPORTS, ['window', { width: 380, height: 220 }]]) {
    it(`keeps a 500-character name inside its boxes (${size})`, async () => {
      const token = `long-${size}`;
      const name = 'W'.repeat(500);
      server.set_claim(token, { inviterName: name, suggestedName: name });
      const page = await open_portal(token, viewport);
      await page.getByTestId('claim-friend-name').getByText(name).waitFor();

      const consent = 'label:has(> input[type=checkbox]):first-of-type';
      assert.deepEqual(await spill(page, '[data-testid=claim-front] form'), []);
      assert.deepEqual(await spill(page, consent), []);
      assert.deepEqual(await spill(page, '[data-testid=claim-submit]'), []);
      const icon_widths = await page.locator('[data-testid=claim-submit] svg').evaluateAll((icons) => icons.map((icon) => icon.getBoundingClientRect().width));
      assert.deepEqual(icon_widths, [16, 16]);
      assert.equal(await page_overflow(page), 0);
      await screenshot_page(page, `claim-long-name-front-${size}.png`);

      await submit_button(page).click();
      await page.getByRole('heading', { name: 'Your Card is Saved! 🎉' }).waitFor();
      await card_at_rest(page);
      assert.deepEqual(await spill(page, '[data-testid=claim-back]'), []);
      assert.equal(await page_overflow(page), 0);
      await screenshot_page(page, `claim-long-name-back-${size}.png`);

      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  it('keeps the form and shows the server error when the claim fails', async () => {
    server.force_status('POST', '/api/claim/broken', 500, { error: 'Claim store unavailable' });
    const page = await open_portal('broken', VIEWPORTS[0][1]);
    await page.getByRole('alert').waitFor();
    assert.equal(await page.getByRole('alert').innerText(), 'Claim not found');

    await page.getByRole('combobox', { name: 'Your Home City' }).selectOption('Seoul');
    await submit_button(page).click();
    await page.getByText('Claim store unavailable').waitFor();
    assert.equal(await page.getByRole('alert').innerText(), 'Claim store unavailable');
    assert.equal(await page.getByRole('combobox', { name: 'Your Home City' }).inputValue(), 'Seoul');
    await card_at_rest(page);
    assert.equal(await face_in_view(page), 'claim-front');
    assert.ok(await submit_button(page).isEnabled());
    await screenshot_page(page, 'claim-failed-desktop.png');

    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

// In the 380 x 220 window the form is taller than the window: Save lies at its foot, the failure's
// words at its head and the saved card's top about as far up.
describe('what a click on Save led to, in Chromium', () => {
  const SIZES = [
    ['window', { width: 380, height: 220 }],
    ['phone', { width: 390, height: 844 }],
    ['desktop', { width: 1280, height: 800 }],
  ];

  /** Where a user would click the element, after checking that nothing lies on top of it there. */
  async function click_where_seen(page, locator) {
    const point = await locator.evaluate((element) => {
      const box = element.getBoundingClientRect();
      const x = box.left + box.width / 2;
      const y = box.top + box.height / 2;
      const hit = document.elementFromPoint(x, y);
      return { x, y, taken: element.contains(hit), over: hit?.closest('[data-testid]')?.dataset.testid ?? hit?.tagName ?? 'nothing' };
    });
    assert.ok(point.taken, `Save lies under ${point.over}`);
    await page.mouse.click(point.x, point.y);
  }

  /** How the words stand: focused, wholly between the header and the window's foot, on top there. */
  function words_as_seen(page, words) {
    return page.evaluate((words) => {
      const element = [...document.querySelectorAll('[role=alert], h2')].find((e) => e.textContent === words);
      const box = element.getBoundingClientRect();
      const header = document.querySelector('header').getBoundingClientRect().bottom;
      const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
      return {
        seen: { focused: document.activeElement === element, inView: box.top >= header && box.bottom <= innerHeight, onTop: element.contains(hit) },
        at: `words at ${Math.round(box.top)}..${Math.round(box.bottom)}, header to ${Math.round(header)}, window to ${innerHeight}`,
      };
    }, words);
  }

  for (const [when, options, words, shot] of [
    // The desktop host answers every /api path with the page document, at 200.
    ['the host answers with its page', { api: false }, 'Failed to submit claim', 'refused'],
    ['the server takes the claim', {}, 'Your Card is Saved! 🎉', 'saved'],
  ]) {
    it(`shows "${words}" where the user is, and focuses it, when ${when}`, async () => {
      const server = await start_test_server(options);
      const browser = await open_browser(server.origin);
      const [found, where] = [{}, {}];
      try {
        for (const [size, viewport] of SIZES) {
          const page = await browser.new_page();
          await page.setViewportSize(viewport);
          await page.goto(`${server.origin}/?token=seen-${size}`);
          // The lookup fails on either server; its words at the form's head move what lies below.
          await page.getByRole('alert').waitFor();
          const save = page.getByTestId('claim-submit');
          // As far as it takes to show Save, as a user turning the wheel goes.
          await save.evaluate((button) => button.scrollIntoView({ block: 'nearest' }));
          const scrolled = await page.evaluate(() => scrollY);

          await click_where_seen(page, save);
          await page.getByText(words, { exact: true }).waitFor();
          await card_at_rest(page);
          await page.waitForFunction(() => !document.querySelector('[data-testid=claim-submit]').disabled);
          // The focus waits for the transitions of the boxes around the words, not the card's alone:
          // it is the last to land, later on a busy machine.
          await page.waitForFunction((words) => document.activeElement?.textContent === words, words).catch(() => {});
          const { seen, at } = await words_as_seen(page, words);
          // Where all of it fits, the view stays where the user left it.
          if (size === 'desktop') seen.unmoved = (await page.evaluate(() => scrollY)) === scrolled;
          [found[size], where[size]] = [seen, at];
          await page.screenshot({ path: join(RESULTS_DIR, `claim-save-${shot}-${size}.png`) });
          assert.deepEqual(page.errors, []);
          await page.close();
        }
      } finally {
        await browser.close();
        await server.close();
      }
      const wanted = { focused: true, inView: true, onTop: true };
      assert.deepEqual(found, { window: wanted, phone: wanted, desktop: { ...wanted, unmoved: true } }, JSON.stringify(where));
    });
  }
});
