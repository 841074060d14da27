// What a press led to, in Debian's Chromium: its words are where the user looks afterwards, in the
// 380 x 220 window, on a phone and on a desktop, whether the press was a click or a key.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { open_browser, RESULTS_DIR } from './support/browser.mjs';
import { DIST_DIR, start_test_server } from './support/test_server.mjs';

const SIZES = [
  ['380x220', { width: 380, height: 220 }],
  ['390x844', { width: 390, height: 844 }],
  ['1280x800', { width: 1280, height: 800 }],
];

const CONTACTS_WORDS = 'Successfully imported 4 mobile contacts directly to vault!';

/**
 * Presses a control as a user would: brought into sight as far as a wheel would take it, then
 * a mouse click where it shows (after checking that nothing lies on top of it there), or the
 * key on it once it holds the focus.
 */
async function press(page, locator, how) {
  await locator.evaluate((element) => element.scrollIntoView({ block: 'nearest' }));
  if (how === 'click') {
    const point = await locator.evaluate((element) => {
      const box = element.getBoundingClientRect();
      const [x, y] = [box.left + box.width / 2, box.top + box.height / 2];
      const hit = document.elementFromPoint(x, y);
      return { x, y, taken: element.contains(hit), over: hit?.outerHTML.slice(0, 80) ?? 'nothing' };
    });
    assert.ok(point.taken, `the control lies under ${point.over}`);
    await page.mouse.click(point.x, point.y);
  } else {
    await locator.focus();
    await page.keyboard.press(how);
  }
}

const WORDS = '[role=alert], [role=status]';

/**
 * How what the press led to stands (the first `selector` match whose text is `text`, or holds it
 * when `within`): focused, wholly between the sticky header's foot and the window's, and on top
 * there. With `over_header`, a modal dialog's overlay is drawn over the header, so inside one the
 * band starts at the window's top; being on top there still means the dialog shows it, not the
 * header.
 */
function outcome_as_seen(page, selector, text, within, over_header) {
  return page.evaluate(([selector, text, within, over_header]) => {
    const element = [...document.querySelectorAll(selector)].find((e) => (within ? e.textContent.includes(text) : e.textContent === text));
    const box = element.getBoundingClientRect();
    const modal = over_header && element.closest('[aria-modal=true]') !== null;
    const header = modal ? 0 : document.querySelector('header').getBoundingClientRect().bottom;
    // A box taller than the room below the header is in view from its top, standing where scrolling
    // into view puts it: at the page's scroll padding, a little air below the header.
    const room = modal ? 0 : Math.max(header, Number.parseFloat(getComputedStyle(document.documentElement).scrollPaddingTop) || 0);
    const bottom = Math.min(box.bottom, box.top + innerHeight - room);
    const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
    return {
      // Scrolling stops on whole pixels: a box may sit a fraction of one beyond the edge it was brought to.
      seen: { focused: document.activeElement === element, inView: box.top > header - 1 && bottom < innerHeight + 1, onTop: element.contains(hit) },
      at: `at ${Math.round(box.top)}..${Math.round(box.bottom)}, header to ${Math.round(header)}, window to ${innerHeight}`,
    };
  }, [selector, text, within, over_header]);
}

/**
 * At every size, a fresh page of the portal on `tab`, `act` run on it, and how `words` (or the
 * `selector` match holding them) stood then; and each of `also` ([selector, text, within]), more of
 * what the press changed, which must be in view and on top without the focus. A sheet too tall for
 * the room below the header lets its dialog's band start at the window's top (`over_header`). Each
 * size's result is gathered first, so a failure lists them all.
 */
async function at_each_size({ server_options = {}, prepare = () => {}, tab, act, words, selector = WORDS, within = false, also = [], over_header = false, shot }) {
  assert.ok(existsSync(join(DIST_DIR, 'index.html')), 'dist is missing: run `npm run build` first');
  const server = await start_test_server(server_options);
  const browser = await open_browser(server.origin);
  const [found, where] = [{}, {}];
  try {
    for (const [size, viewport] of SIZES) {
      // Each size starts from the same server state.
      prepare(server);
      const page = await browser.new_page();
      await page.setViewportSize(viewport);
      await page.goto(`${server.origin}/?token=press-${size}`);
      if (tab) await page.getByRole('button', { name: tab }).click();
      await act(page);
      await page.locator(selector).filter({ hasText: words }).first().waitFor();
      // A focus waits for its element's transitions: the focus is the last to land.
      await page.waitForFunction(([selector, words]) => [...document.querySelectorAll(selector)].some((e) => e.contains(document.activeElement) && e.textContent.includes(words)), [selector, words]).catch(() => {});
      const seen = [];
      for (const [s, text, w = false] of [[selector, words, within], ...also]) seen.push(await outcome_as_seen(page, s, text, w, over_header));
      found[size] = seen.map((outcome, i) => (i === 0 ? outcome.seen : { inView: outcome.seen.inView, onTop: outcome.seen.onTop }));
      where[size] = seen.map((outcome) => outcome.at).join('; ');
      await page.screenshot({ path: join(RESULTS_DIR, `press-${shot}-${size}.png`) });
      assert.deepEqual(page.errors, []);
      await page.close();
    }
  } finally {
    await browser.close();
    await server.close();
  }
  const wanted = [{ focused: true, inView: true, onTop: true }, ...also.map(() => ({ inView: true, onTop: true }))];
  assert.deepEqual(found, Object.fromEntries(SIZES.map(([size]) => [size, wanted])), JSON.stringify(where));
}

describe('the contacts modal\'s import, in Chromium', () => {
  for (const how of ['click', 'Enter', 'Space']) {
    it(`shows its words where the user is, focused, for Launch and Import pressed by ${how}`, () =>
      at_each_size({
        tab: 'Roster Import',
        words: CONTACTS_WORDS,
        shot: `contacts-import-${how}`,
        async act(page) {
          await press(page, page.getByRole('button', { name: 'Launch Contacts Modal' }), how);
          const sheet = page.getByRole('dialog', { name: 'Import from Native Contacts' });
          await press(page, sheet.getByRole('button', { name: 'Import 4 Contacts' }), how);
          await sheet.waitFor({ state: 'detached' });
        },
      }));
  }
});

describe('the contacts modal\'s Select All, in Chromium', () => {
  // Each style that has the control, and its import control's label once nothing is selected.
  for (const [style, counted] of [
    [null, 'Import 0 Contacts'],
    [/iOS Sheet/, 'Done (0)'],
    [/macOS Sheet/, 'Import (0)'],
  ]) {
    for (const how of ['click', 'Enter']) {
      it(`shows the rows and the count Deselect All changed in the ${style?.source ?? 'web'} style beside it, focused, pressed by ${how}`, () =>
        at_each_size({
          tab: 'Roster Import',
          // Pressed once, the control offers to select all again.
          selector: '[role=dialog] button',
          words: 'Select All',
          also: [
            ['[role=dialog] [data-testid=contact-row]', 'Hana Sato', true],
            ['[role=dialog] button', counted],
          ],
          // At 380x220 the sheet cannot hold its toggle, a row and its count below the header's band.
          over_header: true,
          shot: `contacts-select-all-${style?.source.split(' ')[0] ?? 'web'}-${how}`,
          async act(page) {
            await press(page, page.getByRole('button', { name: 'Launch Contacts Modal' }), how);
            if (style) await page.getByTestId('sheet-style-switcher').getByRole('button', { name: style }).click();
            const sheet = page.getByRole('dialog');
            await press(page, sheet.getByRole('button', { name: 'Deselect All' }), how);
            await sheet.getByRole('button', { name: counted }).waitFor();
          },
        }));
    }
  }
});

describe('the CSV import\'s answer, in Chromium', () => {
  for (const [when, prepare, words] of [
    ['taken', (server) => server.set_import_answer({ importedCount: 5 }), 'Successfully imported 5 friends!'],
    ['refused', (server) => server.force_status('POST', '/api/friends/import-csv', 500, { error: 'Roster store full' }), 'Import failed: Roster store full'],
  ]) {
    for (const how of ['click', 'Enter']) {
      it(`shows "${words}" where the user is, focused, for Import pressed by ${how}`, () =>
        at_each_size({
          prepare,
          tab: 'Roster Import',
          words,
          shot: `csv-import-${when}-${how}`,
          act: (page) => press(page, page.getByRole('button', { name: 'Import 5 Friends to Directory' }), how),
        }));
    }
  }
});

describe('a refused Add Friend, in Chromium', () => {
  for (const [when, server_options, prepare, words] of [
    ['the server refuses it', {}, (server) => server.force_status('POST', '/api/friends', 500, { error: 'Friend store full' }), 'Friend store full'],
    // The desktop host answers every /api path with the page document, at 200.
    ['the host answers with its page', { api: false }, () => {}, 'Failed to create friend'],
  ]) {
    for (const [way, send] of [
      ['Enter in the name field', (dialog, page) => press(page, dialog.getByLabel('Friend Name'), 'Enter')],
      ['a click on Add Friend', (dialog, page) => press(page, dialog.getByRole('button', { name: 'Add Friend' }), 'click')],
    ]) {
      it(`shows why where the user is, focused, when ${when}, sent by ${way}`, () =>
        at_each_size({
          server_options,
          prepare,
          tab: 'Squad Directory',
          words,
          shot: `add-friend-${server_options.api === false ? 'host-page' : 'refused'}-${way.split(' ').at(-1).toLowerCase()}`,
          async act(page) {
            await page.getByRole('button', { name: 'Add Friend' }).click();
            const dialog = page.getByRole('dialog', { name: 'Add Friend to Roster' });
            await dialog.getByLabel('Friend Name').fill('Zev');
            await send(dialog, page);
          },
        }));
    }
  }
});

/** Friends as the server lists them, enough that the last card lies below every window. */
function listed_friends(count) {
  return Array.from({ length: count }, (_, i) => ({
    friendId: `listed-${i}`,
    discordUserId: null,
    name: `Friend ${i}`,
    avatarUrl: '',
    cityName: 'Berlin',
    ianaTimezone: 'UTC',
    currentLocalTimestamp: Date.UTC(2026, 11, 14, 12),
    formattedLocalTime: '07:15 PM',
    formattedOffset: '+1h',
    utcOffsetMinutes: 0,
    circadianState: 'day_awake',
    circadianInfo: { state: 'day_awake', label: 'Daytime (Awake)', emoji: '☀️', ringColorHex: '#F59E0B' },
    birthday: { month: 12, day: 24, daysUntilBirthday: 10, isToday: false, badgeLabel: '' },
  }));
}

describe('what a press in the squad directory led to, in Chromium', () => {
  const FRIENDS = listed_friends(12);
  const card_of = (page, friendId) => page.locator(`[data-friend-id="${friendId}"]`);

  for (const how of ['click', 'Enter']) {
    it(`shows why a removal left its card where the user is, focused, pressed by ${how}`, () =>
      at_each_size({
        prepare(server) {
          server.set_friends(FRIENDS);
          server.force_status('DELETE', '/api/friends/listed-0', 500);
        },
        tab: 'Squad Directory',
        words: 'The server kept this friend. Try again later.',
        shot: `kept-removal-${how}`,
        async act(page) {
          const card = page.getByTestId('friend-card').filter({ hasText: 'Friend 0' });
          await press(page, card.getByTitle('Remove friend'), how);
        },
      }));

    // The card of the friend the server added, the last of the list and below every window.
    it(`brings a friend's new card where the user is, focused, for Add Friend pressed by ${how}`, () =>
      at_each_size({
        prepare(server) {
          server.set_friends(FRIENDS);
          server.set_friend_factory((body, friendId) => ({ ...FRIENDS[0], friendId, name: body.friendName }));
        },
        tab: 'Squad Directory',
        selector: '[data-testid=friend-card]',
        words: 'Zev',
        within: true,
        shot: `added-card-${how}`,
        async act(page) {
          await page.getByRole('button', { name: 'All (12)' }).waitFor();
          await press(page, page.getByRole('button', { name: 'Add Friend' }), how);
          const dialog = page.getByRole('dialog', { name: 'Add Friend to Roster' });
          await dialog.getByLabel('Friend Name').fill('Zev');
          await press(page, dialog.getByRole('button', { name: 'Add Friend' }), how);
          await dialog.waitFor({ state: 'detached' });
        },
      }));

    // The focus in a card the server let go goes on to the next card's remove button, else the
    // previous card's, else to Add Friend.
    for (const [which, count, removed, selector, words] of [
      ['a card with one after it', 12, 'listed-1', '[data-friend-id="listed-2"] [title="Remove friend"]', ''],
      ['the last card', 2, 'listed-1', '[data-friend-id="listed-0"] [title="Remove friend"]', ''],
      ['the only card', 1, 'listed-0', 'button', 'Add Friend'],
    ]) {
      it(`passes the focus of Remove on ${which}, pressed by ${how}, on to a control where the user is`, () =>
        at_each_size({
          prepare: (server) => server.set_friends(FRIENDS.slice(0, count)),
          tab: 'Squad Directory',
          selector,
          words,
          within: words === '',
          shot: `removed-${removed}-of-${count}-${how}`,
          async act(page) {
            await page.getByRole('button', { name: `All (${count})` }).waitFor();
            await press(page, card_of(page, removed).getByTitle('Remove friend'), how);
            await card_of(page, removed).waitFor({ state: 'detached' });
          },
        }));
    }

    // What follows the banner: the filters, since focusing the search field raises a phone's keyboard.
    for (const control of ['Maybe Later', 'Dismiss milestone']) {
      it(`passes the focus of the milestone banner's ${control}, pressed by ${how}, on to the filters where the user is`, () =>
        at_each_size({
          prepare: (server) => server.set_friends(FRIENDS),
          selector: 'button',
          words: 'All (12)',
          shot: `banner-${control.split(' ')[0].toLowerCase()}-${how}`,
          async act(page) {
            // Thirty days of use, counted as the directory opens.
            await page.evaluate(() =>
              sessionStorage.setItem(
                'quorvant_usage_record',
                JSON.stringify({ first_active_at: Date.now(), last_active_date: '1999-12-31', active_days_count: 29, dismissed_milestones: [], supporter_tier: 'free' }),
              ),
            );
            await page.getByRole('button', { name: 'Squad Directory' }).click();
            await page.getByRole('button', { name: 'All (12)' }).waitFor();
            const banner = page.getByRole('region', { name: 'Anniversary Milestone' });
            await press(page, banner.getByRole('button', { name: control }), how);
            await banner.waitFor({ state: 'detached' });
          },
        }));
    }
  }
});

describe('the form a saved card turns back to, in Chromium', () => {
  for (const press_name of ['Edit Details', 'Withdraw Card']) {
    for (const how of ['click', 'Enter']) {
      it(`takes up its first field where the user is, focused, for ${press_name} pressed by ${how}`, () =>
        at_each_size({
          // The field itself, whatever it holds.
          selector: '#claim-city',
          words: '',
          within: true,
          shot: `form-${press_name.split(' ')[0].toLowerCase()}-${how}`,
          async act(page) {
            // The card's lookup fails on this server, and its words at the form's head move Save down:
            // a user presses Save where it stands once the page has said so.
            await page.getByRole('alert').waitFor();
            await press(page, page.getByRole('button', { name: /Save My Card to/ }), 'click');
            await page.getByRole('heading', { name: 'Your Card is Saved! 🎉' }).waitFor();
            // As a user does, once the card has turned.
            await page.getByTestId('claim-card').evaluate((card) => Promise.all(card.getAnimations({ subtree: true }).filter((a) => a.effect?.getTiming().iterations !== Infinity).map((a) => a.finished)));
            await press(page, page.getByRole('button', { name: press_name }), how);
          },
        }));
    }
  }
});
