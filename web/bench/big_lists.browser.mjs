// How the built page copes with big lists in Debian's Chromium: `npm run build && npm run bench:browser`.
//
// Roster Import: a 1 MB and a 20 MB sheet pasted into the text area (time until the preview of the
// pasted text is painted, the main thread's longest stall, then one key typed after it: time until
// the frame after the key is painted). Squad Directory: 5,000 friends from the loopback /api (first
// display, one search keystroke, clearing the search). Stalls are the page's own long-task entries.
// Prints one table; not part of the test run. BENCH_ONLY=directory (or "1 MB", "20 MB") runs one case.
import { join } from 'node:path';
import { existsSync } from 'node:fs';
import { open_browser } from '../e2e/support/browser.mjs';
import { DIST_DIR, start_test_server } from '../e2e/support/test_server.mjs';

const RUNS = Number(process.env.BENCH_RUNS ?? 3);
const GIVE_UP_MS = Number(process.env.BENCH_GIVE_UP_MS ?? 120_000);
const MB = 1024 * 1024;
const DIRECTORY_SIZE = 5000;

if (!existsSync(join(DIST_DIR, 'index.html'))) {
  console.error('dist is missing: run `npm run build` first');
  process.exit(1);
}

/** Page-side helpers: long tasks since a mark, and the time at which the frame after a condition is painted. */
function install_probes() {
  window.__stalls = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.__stalls.push({ start: entry.startTime, duration: entry.duration });
  }).observe({ type: 'longtask', buffered: true });
  window.__longest_stall = (from) => Math.max(0, ...window.__stalls.filter((s) => s.start + s.duration >= from).map((s) => s.duration));
  // A frame's rendering ends before the task queued from its animation callback runs.
  const after_paint = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(() => resolve(performance.now()), 0)));
  window.__painted_when = async (condition) => {
    for (;;) {
      const at = await after_paint();
      if (condition()) return at;
    }
  };
  // Armed before the key is sent; `window.__key_result` then settles with the time from the key to the paint.
  window.__arm_key = (conditionSource) => {
    const condition = new Function(`return (${conditionSource})`)();
    window.__key_result = new Promise((resolve) => {
      window.addEventListener(
        'keydown',
        (event) => {
          const pressed = event.timeStamp;
          window.__painted_when(condition).then((at) => resolve(at - pressed));
        },
        { once: true, capture: true },
      );
    });
  };
}

/** Presses `press` and gives the time from its keydown until `condition` holds in a painted frame. */
async function key_until(page, press, condition) {
  await page.evaluate((source) => window.__arm_key(source), condition.toString());
  await press();
  return within(page.evaluate(() => window.__key_result), 'keystroke');
}

/** A sheet of about `bytes`: every tenth line has a bad birthday. Returns the text and the counts it parses to. */
function roster_sheet(bytes) {
  const CITIES = ['Tokyo', 'New York', 'Sao Paulo', 'Europe/Lisbon', 'Atlantis', 'america/chicago', 'Seoul'];
  const lines = ['Name,City,Birthday'];
  let size = lines[0].length;
  let warnings = 0;
  for (let i = 0; size < bytes; i++) {
    const bad = i % 10 === 9;
    if (bad) warnings++;
    const line = `${i % 5 === 0 ? `"Doe, Friend ${i}"` : `Friend ${i}`},${CITIES[i % CITIES.length]},${bad ? '13/10' : `${(i % 12) + 1}/${(i % 28) + 1}`}`;
    lines.push(line);
    size += line.length + 1;
  }
  return { text: lines.join('\n'), entries: lines.length - 1 - warnings, warnings };
}

function friend(i) {
  const awake = i % 2 === 0;
  return {
    friendId: `pal-${i}`,
    discordUserId: null,
    name: `Pal ${String(i).padStart(5, '0')}`,
    avatarUrl: '',
    cityName: ['Tokyo', 'Berlin', 'Lima', 'Perth'][i % 4],
    ianaTimezone: 'UTC',
    currentLocalTimestamp: Date.UTC(2026, 11, 14, 12),
    formattedLocalTime: '07:15 PM',
    formattedOffset: '+1h',
    utcOffsetMinutes: 0,
    circadianState: awake ? 'day_awake' : 'night_sleeping',
    circadianInfo: awake
      ? { state: 'day_awake', label: 'Daytime (Awake)', emoji: '☀️', ringColorHex: '#F59E0B' }
      : { state: 'night_sleeping', label: 'Late Night (Sleeping)', emoji: '🌙', ringColorHex: '#6366F1' },
    birthday: { month: (i % 12) + 1, day: (i % 28) + 1, daysUntilBirthday: i % 365, isToday: false, badgeLabel: i % 7 === 0 ? '🎂 in 3d' : '' },
  };
}

function within(promise, label) {
  let timer;
  return Promise.race([
    promise.finally(() => clearTimeout(timer)),
    new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`${label}: nothing painted within ${GIVE_UP_MS / 1000} s`)), GIVE_UP_MS);
    }),
  ]);
}

async function paste_run(browser, origin, bytes) {
  const page = await browser.new_page();
  try {
    await page.goto(`${origin}/?token=bench`);
    await page.getByRole('button', { name: 'Roster Import' }).click();
    await page.getByText('Batch Spreadsheet / CSV Importer').waitFor();
    await page.evaluate(install_probes);
    const pasted = await within(
      page.evaluate(
        async ([bytes, sheetSource]) => {
          const sheet = new Function(`return (${sheetSource})`)()(bytes);
          const area = document.getElementById('roster-csv');
          area.focus();
          const heading = `Parsed Friends Preview (${sheet.entries} valid records):`;
          const start = performance.now();
          Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(area, sheet.text);
          area.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertFromPaste' }));
          const inputEvent = performance.now() - start;
          const painted = (await window.__painted_when(() => document.body.textContent.includes(heading))) - start;
          await new Promise((resolve) => setTimeout(resolve, 1000));
          return { inputEvent, painted, stall: window.__longest_stall(start) };
        },
        [bytes, roster_sheet.toString()],
      ),
      'paste',
    );
    const keyStart = await page.evaluate(() => {
      const area = document.getElementById('roster-csv');
      area.setSelectionRange(area.value.length, area.value.length);
      return performance.now();
    });
    const key = await key_until(
      page,
      () => page.keyboard.type('7'),
      () => document.getElementById('roster-csv').value.endsWith('7'),
    );
    await page.waitForTimeout(1000);
    const keyStall = await page.evaluate((from) => window.__longest_stall(from), keyStart);
    return { ...pasted, key, keyStall };
  } finally {
    await close_page(page);
  }
}

async function directory_run(browser, origin) {
  const page = await browser.new_page();
  try {
    await page.goto(`${origin}/?token=bench`);
    await page.getByRole('button', { name: 'Squad Directory' }).waitFor();
    await page.evaluate(install_probes);
    const first = await within(
      page.evaluate(async (size) => {
        const start = performance.now();
        [...document.querySelectorAll('button')].find((b) => b.textContent === 'Squad Directory').click();
        const painted = await window.__painted_when(
          () => document.body.textContent.includes(`All (${size})`) && document.querySelector('[data-testid="friend-card"]') !== null,
        );
        return { first: painted - start, firstStall: window.__longest_stall(start) };
      }, DIRECTORY_SIZE),
      'directory',
    );
    const search = page.getByPlaceholder('Search by name or city...');
    await search.focus();
    let from = await page.evaluate(() => performance.now());
    // Typing 7 keeps the friends with a 7 in their name: the first card is then no longer friend 0.
    const key = await key_until(
      page,
      () => page.keyboard.type('7'),
      () => document.querySelector('[data-testid="friend-card"]')?.textContent.includes('Pal 00007') ?? false,
    );
    await page.waitForTimeout(500);
    const keyStall = await page.evaluate((from) => window.__longest_stall(from), from);
    // Narrow to few friends first, so clearing has the whole list to bring back.
    await search.fill('pal 0077');
    await page.waitForTimeout(500);
    from = await page.evaluate(() => performance.now());
    await page.keyboard.press('Control+A');
    const clear = await key_until(
      page,
      () => page.keyboard.press('Backspace'),
      () => document.querySelector('[data-testid="friend-card"]')?.textContent.includes('Pal 00000') ?? false,
    );
    await page.waitForTimeout(500);
    const clearStall = await page.evaluate((from) => window.__longest_stall(from), from);
    return { ...first, key, keyStall, clear, clearStall };
  } finally {
    await close_page(page);
  }
}

/** A page whose main thread is stuck may never answer a close; the browser's close ends it then. */
function close_page(page) {
  return Promise.race([page.close().catch(() => {}), new Promise((resolve) => setTimeout(resolve, 5000))]);
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const ms = (value) => (value === undefined ? 'n/a' : `${Math.round(value)} ms`);

async function measure(label, runs, run) {
  const results = [];
  for (let i = 0; i < runs; i++) {
    try {
      results.push(await run());
    } catch (error) {
      console.log(`${label}: ${error.message}`);
      return;
    }
  }
  const row = { case: label };
  for (const key of Object.keys(results[0])) row[key] = ms(median(results.map((r) => r[key])));
  console.log(JSON.stringify(row));
  return row;
}

const server = await start_test_server();
server.set_friends(Array.from({ length: DIRECTORY_SIZE }, (_, i) => friend(i)));
const rows = [];
try {
  for (const [label, runs, run] of [
    ['paste 1 MB', RUNS, (browser) => paste_run(browser, server.origin, MB)],
    ['paste 20 MB', 1, (browser) => paste_run(browser, server.origin, 20 * MB)],
    [`directory ${DIRECTORY_SIZE}`, RUNS, (browser) => directory_run(browser, server.origin)],
  ].filter(([label]) => label.includes(process.env.BENCH_ONLY ?? ''))) {
    // A fresh browser per case: a case that never paints must not leave its page behind for the next.
    const browser = await open_browser(server.origin, { viewport: { width: 1280, height: 800 } });
    try {
      const row = await measure(label, runs, () => run(browser));
      if (row) rows.push(row);
    } finally {
      await browser.close();
    }
  }
} finally {
  await server.close();
}
console.table(rows);
