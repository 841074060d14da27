// The squad directory of the built page in Debian's Chromium, against the loopback /api.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { open_browser, RESULTS_DIR } from './support/browser.mjs';
import { heavy } from './support/heavy.mjs';
import { start_test_server, wait_until } from './support/test_server.mjs';

const AWAKE = { state: 'day_awake', label: 'Daytime (Awake)', emoji: '☀️', ringColorHex: '#F59E0B' };
const SLEEPING = { state: 'night_sleeping', label: 'Late Night (Sleeping)', emoji: '🌙', ringColorHex: '#6366F1' };

/** A friend as the server lists it, its display values computed on the server's side. */
function server_friend({ friendId, name, cityName, time, offset, circadian, birthday }) {
  return {
    friendId,
    discordUserId: null,
    name,
    avatarUrl: '',
    cityName,
    ianaTimezone: 'UTC',
    currentLocalTimestamp: Date.UTC(2026, 11, 14, 12),
    formattedLocalTime: time,
    formattedOffset: offset,
    utcOffsetMinutes: 0,
    circadianState: circadian.state,
    circadianInfo: circadian,
    birthday,
  };
}

const LENA = server_friend({
  friendId: 'lena berlin/2',
  name: 'Lena',
  cityName: 'Berlin',
  time: '07:15 PM',
  offset: '+1h',
  circadian: AWAKE,
  birthday: { month: 12, day: 24, daysUntilBirthday: 10, isToday: false, badgeLabel: '🎂 in 10d' },
});
const KENJI = server_friend({
  friendId: 'kenji-osaka',
  name: 'Kenji',
  cityName: 'Osaka',
  time: '03:15 AM',
  offset: '+9h',
  circadian: SLEEPING,
  birthday: { month: 4, day: 2, daysUntilBirthday: 109, isToday: false, badgeLabel: '' },
});

const USAGE_KEY = 'quorvant_usage_record';

/** The window sizes the page runs at: a desktop, a phone and the HUD window. */
const VIEWPORTS = [
  { width: 1280, height: 800 },
  { width: 390, height: 844 },
  { width: 380, height: 220 },
];

describe('squad directory in Chromium', () => {
  let server;
  let browser;

  before(async () => {
    server = await start_test_server();
    server.set_friend_factory((body, friendId) =>
      server_friend({
        friendId,
        name: body.friendName,
        cityName: body.cityName,
        time: '11:45 PM',
        offset: '+9h',
        circadian: SLEEPING,
        birthday: { month: body.birthMonth, day: body.birthDay, daysUntilBirthday: 300, isToday: false, badgeLabel: '' },
      }),
    );
    browser = await open_browser(server.origin, { viewport: { width: 1280, height: 900 } });
  });

  after(async () => {
    await browser?.close();
    await server?.close();
  });

  /** The portal opens through a claim link; the directory is one tab away from there. */
  async function open_portal() {
    const page = await browser.new_page();
    await page.goto(`${server.origin}/?token=e2e-directory`);
    await page.getByRole('button', { name: 'Squad Directory' }).waitFor();
    return page;
  }

  async function open_directory(page) {
    await page.getByRole('button', { name: 'Squad Directory' }).click();
    await page.getByText('Friends & Timezones Roster').waitFor();
  }

  function cards(page) {
    return page.getByTestId('friend-card');
  }

  async function card_texts(page) {
    return (await cards(page).allInnerTexts()).map((text) => text.replace(/\s+/g, ' ').trim());
  }

  it("lists the server's friends, adds one and removes one", async () => {
    server.set_friends([LENA, KENJI]);
    const page = await open_portal();
    await open_directory(page);
    await wait_until(async () => (await cards(page).count()) === 2);
    assert.ok(server.requests.some((r) => r.method === 'GET' && r.path === '/api/friends?userId=demo-discord-user'));
    assert.match((await card_texts(page))[0], /^L ☀️ Lena Berlin Current Local Time 07:15 PM \+1h Daytime \(Awake\) 12\/24 🎂 in 10d \(12\/24\)$/i);
    assert.match((await card_texts(page))[1], /Kenji Osaka .*03:15 AM \+9h Late Night \(Sleeping\) 4\/2 109d left$/i);
    await page.getByRole('button', { name: 'All (2)' }).waitFor();

    await page.getByRole('button', { name: 'Add Friend' }).click();
    await page.getByLabel('Friend Name').fill('Zev');
    await page.screenshot({ path: join(RESULTS_DIR, 'directory-add-dialog.png') });
    const created = page.waitForResponse((r) => r.url().endsWith('/api/friends') && r.request().method() === 'POST');
    await page.getByRole('dialog').getByRole('button', { name: 'Add Friend' }).click();
    await created;
    const post = server.requests.find((r) => r.method === 'POST' && r.path === '/api/friends');
    assert.equal(post.body, '{"ownerUserId":"demo-discord-user","friendName":"Zev","cityName":"Tokyo","birthMonth":10,"birthDay":10}');
    assert.equal(post.headers['content-type'], 'application/json');
    await page.getByRole('dialog').waitFor({ state: 'detached' });
    await wait_until(async () => (await cards(page).count()) === 3);
    assert.match((await card_texts(page))[2], /Zev Tokyo .*11:45 PM \+9h .*10\/10 300d left$/);
    await page.screenshot({ path: join(RESULTS_DIR, 'directory.png'), fullPage: true });

    const lena = cards(page).filter({ hasText: 'Lena' });
    await lena.getByTitle('Remove friend').click();
    await lena.waitFor({ state: 'detached' });
    const removal = server.requests.find((r) => r.method === 'DELETE');
    assert.equal(removal.path, '/api/friends/lena%20berlin%2F2?userId=demo-discord-user');
    assert.deepEqual((await card_texts(page)).map((text) => /Kenji|Zev|Lena/.exec(text)?.[0]), ['Kenji', 'Zev']);

    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('shows the anniversary banner for a seeded usage record, and its tip and dismissal', async () => {
    const page = await open_portal();
    await page.evaluate(
      ([key, record]) => sessionStorage.setItem(key, JSON.stringify(record)),
      [
        USAGE_KEY,
        {
          first_active_at: Date.now(),
          last_active_date: '1999-12-31',
          active_days_count: 29,
          dismissed_milestones: [],
          supporter_tier: 'free',
        },
      ],
    );
    await open_directory(page);
    const banner = page.getByRole('region', { name: 'Anniversary Milestone' });
    await banner.getByText('🎉 1 Month of Staying Connected Across Timezones').waitFor();
    await banner.getByText('30 active days').waitFor();
    await page.screenshot({ path: join(RESULTS_DIR, 'directory-banner.png') });

    const alerted = new Promise((resolve) =>
      page.once('dialog', async (dialog) => {
        resolve(dialog.message());
        await dialog.accept();
      }),
    );
    await banner.getByRole('button', { name: 'Coffee Tip ($2.99)' }).click();
    assert.equal(await alerted, 'Opening voluntary patronage for coffee_tip tier!');
    assert.equal(await banner.count(), 1);

    await banner.getByRole('button', { name: 'Maybe Later' }).click();
    await banner.waitFor({ state: 'detached' });
    const stored = JSON.parse(await page.evaluate((key) => sessionStorage.getItem(key), USAGE_KEY));
    assert.deepEqual(stored.dismissed_milestones, ['day_30']);
    assert.equal(stored.active_days_count, 30);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  /** The page is never wider than the window, and every card's remove button lies inside it. */
  async function layout_overflow(page) {
    return page.evaluate(() => ({
      pageWidth: document.documentElement.scrollWidth,
      windowWidth: window.innerWidth,
      buttonsOutside: [...document.querySelectorAll('[title="Remove friend"]')].filter((button) => {
        const box = button.getBoundingClientRect();
        return box.left < 0 || box.right > window.innerWidth;
      }).length,
    }));
  }

  for (const viewport of VIEWPORTS) {
    it(`keeps a 500-character name inside its card at ${viewport.width}x${viewport.height}`, async () => {
      const long = { ...LENA, friendId: 'long', name: 'W'.repeat(500), cityName: 'C'.repeat(300) };
      server.set_friends([long, KENJI]);
      const page = await open_portal();
      await page.setViewportSize(viewport);
      await open_directory(page);
      await wait_until(async () => (await cards(page).count()) === 2);
      await page.evaluate(() => document.fonts.ready);
      await cards(page).first().getByTitle('Remove friend').scrollIntoViewIfNeeded();
      await page.screenshot({ path: join(RESULTS_DIR, `directory-long-name-${viewport.width}x${viewport.height}.png`) });
      const layout = await layout_overflow(page);
      assert.deepEqual(layout, { pageWidth: viewport.width, windowWidth: viewport.width, buttonsOutside: 0 });
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  it('draws 5,000 friends a window at a time, in the columns of each width, all reachable by scrolling and Tab', heavy(async () => {
    const many = Array.from({ length: 5000 }, (_, i) => ({ ...KENJI, friendId: `pal-${i}`, name: `Pal ${String(i).padStart(4, '0')}` }));
    server.set_friends(many);
    const page = await open_portal();
    await open_directory(page);
    await page.getByRole('button', { name: 'All (5000)' }).waitFor();
    for (const [width, columns] of [
      [1280, 3],
      [900, 2],
      [390, 1],
    ]) {
      await page.setViewportSize({ width, height: 800 });
      await wait_until(async () => {
        const tops = await cards(page).evaluateAll((all) => all.slice(0, 4).map((card) => Math.round(card.getBoundingClientRect().top)));
        return tops.filter((top) => top === tops[0]).length === columns;
      });
      assert.ok((await cards(page).count()) < 60, `at ${width} px only the cards near the window are drawn`);
    }

    await page.setViewportSize({ width: 1280, height: 800 });
    // Chromium drops a Home pressed while End's smooth scroll is still running: each waits for its own.
    const press_and_settle = async (key) => {
      await page.evaluate(() => {
        window.__scroll_ended = false;
        addEventListener('scrollend', () => (window.__scroll_ended = true), { once: true });
      });
      await page.keyboard.press(key);
      await page.waitForFunction(() => window.__scroll_ended);
    };
    await press_and_settle('End');
    await cards(page).filter({ hasText: 'Pal 4999' }).waitFor();
    assert.equal(await page.evaluate(() => Math.round(window.scrollY + window.innerHeight - document.documentElement.scrollHeight)), 0, 'End reaches the end');
    await press_and_settle('Home');
    await cards(page).filter({ hasText: 'Pal 0000' }).waitFor();
    assert.equal(await page.evaluate(() => window.scrollY), 0, 'Home reaches the top: no row drawn on the way moved the page');

    // Tab walks on past the cards drawn at first: the rows after the focused one are drawn as it moves.
    await cards(page).first().getByTitle('Remove friend').focus();
    for (let i = 0; i < 40; i++) await page.keyboard.press('Tab');
    const focused = await page.evaluate(() => document.activeElement.closest('[data-testid="friend-card"]')?.textContent ?? '');
    assert.match(focused, /Pal 0040/);
    assert.ok((await cards(page).count()) < 60);
    assert.deepEqual(page.errors, []);
    await page.close();
  }));

  it('keeps a focused card that the wheel scrolled away, so Tab goes on to the next card and brings it into view', async () => {
    server.set_friends(Array.from({ length: 300 }, (_, i) => ({ ...KENJI, friendId: `pal-${i}`, name: `Pal ${String(i).padStart(4, '0')}` })));
    const page = await open_portal();
    await page.setViewportSize({ width: 1280, height: 800 });
    await open_directory(page);
    await page.getByRole('button', { name: 'All (300)' }).waitFor();
    const focused_card = () =>
      page.evaluate(() => {
        const card = document.activeElement?.closest('[data-testid="friend-card"]');
        if (!card) return null;
        const box = card.getBoundingClientRect();
        return { name: /Pal \d+/.exec(card.textContent)?.[0], inView: box.top >= 0 && box.bottom <= window.innerHeight };
      });
    // The last card of its row, so the next one lies in the row below.
    await cards(page).filter({ hasText: 'Pal 0011' }).getByTitle('Remove friend').focus();
    assert.deepEqual(await focused_card(), { name: 'Pal 0011', inView: true });

    await page.mouse.move(640, 400);
    await page.mouse.wheel(0, 5000);
    // The wheel scrolls smoothly, and a scroll of the focus may still end before it: wait for the
    // page to come to rest rather than for the first "scrollend".
    const scroll_y = () => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve(window.scrollY))));
    let last = -1;
    await wait_until(async () => {
      const now = await scroll_y();
      const resting = now === last && now > 4000;
      last = now;
      return resting;
    }).catch(() => {});
    assert.ok((await scroll_y()) > 4000, 'the wheel scrolled the page');
    assert.deepEqual(await focused_card(), { name: 'Pal 0011', inView: false }, 'the card scrolled out of sight keeps the focus');

    await page.keyboard.press('Tab');
    await wait_until(async () => (await focused_card())?.inView === true);
    assert.deepEqual(await focused_card(), { name: 'Pal 0012', inView: true });
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('sends one friend for a double click on the dialog\'s Add Friend while the server takes its time', async () => {
    server.set_friends([]);
    const page = await open_portal();
    await page.route('**/api/friends', async (route) => {
      if (route.request().method() === 'POST') await new Promise((resolve) => setTimeout(resolve, 1500));
      await route.continue();
    });
    await open_directory(page);
    const before = server.requests.filter((r) => r.method === 'POST' && r.path === '/api/friends').length;
    await page.getByRole('button', { name: 'Add Friend' }).click();
    await page.getByLabel('Friend Name').fill('Zev');
    await page.getByRole('dialog').getByRole('button', { name: 'Add Friend' }).dblclick();
    await page.getByRole('dialog').waitFor({ state: 'detached' });
    await page.waitForTimeout(300);
    assert.equal(server.requests.filter((r) => r.method === 'POST' && r.path === '/api/friends').length - before, 1);
    await page.close();
  });

  it('shows the fallback roster when the list answers 500', async () => {
    server.force_status('GET', '/api/friends', 500);
    const page = await open_portal();
    await open_directory(page);
    await page.getByRole('button', { name: 'All (3)' }).waitFor();
    const texts = await card_texts(page);
    assert.match(texts[0], /Aiko Tokyo .*02:30 AM \+9h .*10\/10 🎂 in 3d/);
    assert.match(texts[1], /Oliver London .*06:30 PM \+1h .*12\/5 58d left$/);
    assert.match(texts[2], /Mei Taipei .*01:30 AM \+8h .*3\/22 165d left$/);
    await page.screenshot({ path: join(RESULTS_DIR, 'directory-fallback.png'), fullPage: true });
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

/** A fresh server of its own, and at each window size a page on the directory tab, handed to `step`. */
async function in_directory_at_each_size(server_options, prepare, step) {
  const server = await start_test_server(server_options);
  prepare(server);
  const browser = await open_browser(server.origin);
  try {
    for (const viewport of VIEWPORTS) {
      const page = await browser.new_page();
      await page.setViewportSize(viewport);
      await page.goto(`${server.origin}/?token=e2e-directory`);
      await page.getByRole('button', { name: 'Squad Directory' }).click();
      await step(page, `${viewport.width}x${viewport.height}`);
      assert.deepEqual(page.errors, []);
      await page.close();
    }
  } finally {
    await browser.close();
    await server.close();
  }
}

describe('a failed Add Friend in Chromium', () => {
  for (const [when, options, prepare, message, shot] of [
    ['the server refuses it', {}, (server) => server.force_status('POST', '/api/friends', 500, { error: 'Friend store full' }), 'Friend store full', 'refused'],
    // The desktop host answers every /api path with the page document, at 200.
    ['the host answers with its page', { api: false }, () => {}, 'Failed to create friend', 'host-page'],
  ]) {
    it(`keeps the dialog and says why when ${when}, and lets the words go with it on Cancel`, () =>
      in_directory_at_each_size(options, prepare, async (page, size) => {
        await page.getByRole('button', { name: 'Add Friend' }).click();
        const dialog = page.getByRole('dialog');
        await dialog.getByLabel('Friend Name').fill('Zev');
        await dialog.getByLabel('Friend Name').press('Enter');
        const alert = dialog.getByRole('alert');
        await alert.waitFor();
        assert.equal(await alert.innerText(), message);
        assert.equal(await dialog.getByLabel('Friend Name').inputValue(), 'Zev');
        await alert.scrollIntoViewIfNeeded();
        await page.screenshot({ path: join(RESULTS_DIR, `directory-add-${shot}-${size}.png`) });

        // The words go with the dialog; what was typed stays for the next opening.
        await dialog.getByRole('button', { name: 'Cancel' }).click();
        await dialog.waitFor({ state: 'detached' });
        await page.getByRole('button', { name: 'Add Friend' }).click();
        await dialog.getByLabel('Friend Name').waitFor();
        assert.equal(await dialog.getByLabel('Friend Name').inputValue(), 'Zev');
        assert.equal(await alert.count(), 0);
        await page.screenshot({ path: join(RESULTS_DIR, `directory-add-${shot}-reopened-${size}.png`) });
      }));
  }
});

describe('removing a friend in Chromium', () => {
  // Both servers fail the list, so the fallback friends show; neither has them stored.
  const fail_the_list = (server) => server.force_status('GET', '/api/friends', 500);
  for (const [when, options, kept, shot] of [
    // The desktop host answers every /api path with the page document, at 200: that is no removal.
    ['the host answers with its page', { api: false }, true, 'host-page'],
    ['the server answers 404 in JSON', {}, false, 'not-found'],
  ]) {
    it(`${kept ? 'keeps the card and says the server kept the friend' : 'takes the card away'} when ${when}`, () =>
      in_directory_at_each_size(options, fail_the_list, async (page, size) => {
        await page.getByRole('button', { name: 'All (3)' }).waitFor();
        const aiko = page.getByTestId('friend-card').filter({ hasText: 'Aiko' });
        const answered = page.waitForResponse((r) => r.request().method() === 'DELETE');
        await aiko.getByTitle('Remove friend').click();
        const answer = await answered;
        assert.equal(new URL(answer.url()).pathname, '/api/friends/aiko-tokyo');
        if (kept) {
          const notice = aiko.getByRole('alert');
          await notice.waitFor();
          assert.equal(await notice.innerText(), 'The server kept this friend. Try again later.');
          assert.equal(await page.getByTestId('friend-card').count(), 3);
          await notice.scrollIntoViewIfNeeded();
        } else {
          assert.equal(answer.status(), 404);
          await aiko.waitFor({ state: 'detached' });
          assert.equal(await page.getByTestId('friend-card').count(), 2);
          assert.equal(await page.getByRole('alert').count(), 0);
        }
        await page.screenshot({ path: join(RESULTS_DIR, `directory-remove-${shot}-${size}.png`) });
      }));
  }

  // No request can name a friend with such an id; the page must not claim the server kept it.
  const DOT_FRIENDS = [
    ['..', 'Ivo'],
    ['.', 'Uma'],
  ];
  it('keeps each friend whose id cannot name it in a request and says it cannot be removed, sending nothing', () =>
    in_directory_at_each_size(
      {},
      (server) => server.set_friends(DOT_FRIENDS.map(([friendId, name]) => ({ ...KENJI, friendId, name }))),
      async (page, size) => {
        const deletions = [];
        page.on('request', (request) => request.method() === 'DELETE' && deletions.push(request.url()));
        await page.getByRole('button', { name: 'All (2)' }).waitFor();
        for (const [friendId, name] of DOT_FRIENDS) {
          const card = page.getByTestId('friend-card').filter({ hasText: name });
          await card.getByTitle('Remove friend').click();
          const notice = card.getByRole('alert');
          await notice.waitFor();
          assert.equal(await notice.innerText(), 'This friend cannot be removed.', `the friend ${friendId}`);
          assert.equal(await page.getByRole('alert').count(), 1);
          await notice.scrollIntoViewIfNeeded();
        }
        assert.equal(await page.getByTestId('friend-card').count(), 2);
        assert.deepEqual(deletions, []);
        await page.screenshot({ path: join(RESULTS_DIR, `directory-remove-unsendable-${size}.png`) });
      },
    ));
});
