// The page's default view, the chat-client simulation, in Debian's Chromium: as the desktop
// window shows it (380x220), on a desktop screen, and torn off into a Picture-in-Picture window.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, afterEach, before, beforeEach, describe, it } from 'node:test';
import { open_browser, RESULTS_DIR } from './support/browser.mjs';
import { SIDEWAYS_BAR_WHEELS, wheel_over_bar } from './support/sideways_wheel.mjs';
import { start_test_server, wait_until } from './support/test_server.mjs';

const DESKTOP = { width: 1280, height: 800 };
const HUD_WINDOW = { width: 380, height: 220 };
const PHONE = { width: 390, height: 844 };
const SIZES = [HUD_WINDOW, DESKTOP, PHONE];
const size_name = ({ width, height }) => `${width}x${height}`;
const TEAR_OFF = '🛰️ Tear Off OS PiP';
const ACTIVE = '🟢 OS PiP Active (Close)';

describe('chat-client simulation in Chromium', () => {
  let server;
  let browser;
  let page;

  before(async () => {
    server = await start_test_server();
    browser = await open_browser(server.origin, { viewport: DESKTOP, pip_windows: true });
  });

  after(async () => {
    await browser?.close();
    await server?.close();
  });

  beforeEach(async () => {
    page = await browser.new_page();
  });

  afterEach(async () => {
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  async function open(viewport = DESKTOP, init) {
    await page.setViewportSize(viewport);
    if (init) await page.addInitScript(init);
    await page.goto(`${server.origin}/`);
    await page.getByTestId('chat-simulation').waitFor();
  }

  const mode = () => page.getByTestId('chat-simulation').getAttribute('data-context-mode');
  const tear_off_control = () => page.getByTestId('control-bar').getByTitle(/^Tear off into/);
  const shot = (name, target = page) => target.screenshot({ path: join(RESULTS_DIR, name) });

  const bar_row = () => page.getByTestId('control-bar').locator('> div').first();
  const portals_control = () => page.getByTestId('control-bar').getByTitle('Switch to Web Companion Portals');

  // A real press at the centre of the part of the element inside the window, where a user would
  // click: whatever lies on top there takes it.
  async function click_where_seen(locator) {
    const point = await locator.evaluate((el) => {
      const box = el.getBoundingClientRect();
      const x = (Math.max(box.left, 0) + Math.min(box.right, innerWidth)) / 2;
      const y = (Math.max(box.top, 0) + Math.min(box.bottom, innerHeight)) / 2;
      const hit = document.elementFromPoint(x, y);
      const over = hit?.closest('[data-testid]')?.dataset.testid ?? hit?.tagName ?? 'nothing';
      return { x, y, taken: el.contains(hit), over, name: el.textContent.trim() };
    });
    assert.ok(point.taken, `"${point.name}" lies under ${point.over}`);
    await page.mouse.click(point.x, point.y);
  }

  // As a user with only a vertical wheel reaches the end of the bar in a narrow window.
  async function wheel_bar(delta_y) {
    const { x, y, width } = await page.getByTestId('control-bar').boundingBox();
    await page.mouse.move(x + width / 2, y + 12);
    await page.mouse.wheel(0, delta_y);
  }

  async function bring_portals_into_view() {
    await wheel_bar(4000);
    const width = await page.evaluate(() => innerWidth);
    await wait_until(async () => {
      const box = await portals_control().boundingBox();
      return box.x >= 0 && box.x + box.width <= width;
    });
  }

  async function docked_box() {
    return page.getByTestId('docked-hud').evaluate((el) => {
      const box = el.getBoundingClientRect();
      return { width: box.width, height: box.height, right: innerWidth - box.right, bottom: innerHeight - box.bottom };
    });
  }

  it('shows the control bar and the docked HUD at the desktop window size', async () => {
    await open(HUD_WINDOW);
    assert.equal(await mode(), 'group_voice');
    assert.ok(await page.getByTestId('control-bar').isVisible());
    assert.equal(await page.getByTestId('docked-hud').getByTestId('hud-friend').count(), 3);
    const box = await docked_box();
    assert.deepEqual([box.width, box.right, box.bottom], [300, 24, 24]);
    await shot('simulation-380x220.png');
  });

  it('keeps the docked HUD header on screen in Detailed View and lets clicks through the empty dock when idle', async () => {
    await open(HUD_WINDOW);
    const docked = page.getByTestId('docked-hud');
    await docked.hover();
    await docked.getByTitle('Switch to Detailed View').click();
    await docked.getByText('Free to call & chat').first().waitFor();
    const header = await docked.getByTestId('hud-header').boundingBox();
    assert.ok(header.y >= 0 && header.y + header.height <= HUD_WINDOW.height, `header at ${header.y}..${header.y + header.height}`);
    // The dock stops 80 px short of the window's height and scrolls the rest.
    assert.ok((await docked.boundingBox()).height <= HUD_WINDOW.height - 80);
    const bar = await page.getByTestId('control-bar').boundingBox();
    assert.ok(header.y >= bar.y + bar.height, 'the control bar stays whole above the HUD');
    await shot('simulation-380x220-detailed.png');

    await page.getByTestId('control-bar').getByTitle(/^Idle Standby/).click();
    assert.equal(await mode(), 'idle_alone');
    // Clicked amid the part of the launcher that the empty dock lies over.
    const launcher = page.getByTitle('Launch Discord Apps & Dobrelle User Companion');
    await launcher.scrollIntoViewIfNeeded();
    const [under, dock] = [await launcher.boundingBox(), await docked.boundingBox()];
    const [left, right] = [Math.max(under.x, dock.x), Math.min(under.x + under.width, dock.x + dock.width)];
    const [top, bottom] = [Math.max(under.y, dock.y), Math.min(under.y + under.height, dock.y + dock.height)];
    assert.ok(left < right && top < bottom, 'the launcher lies under the dock');
    await page.mouse.click((left + right) / 2, (top + bottom) / 2);
    await page.getByTestId('app-launcher').waitFor();
  });

  it("draws the docked HUD as the bar's header, transparency and density controls choose", async () => {
    await open();
    const bar = page.getByTestId('control-bar');
    const docked = page.getByTestId('docked-hud');
    // With the pointer away from the HUD: whether its header shows, and whether it lies over the first row.
    const header_look = () =>
      docked.evaluate((dock) => {
        const header = dock.querySelector('[data-testid=hud-header]');
        if (!header) return 'none';
        const style = getComputedStyle(header);
        const shown = style.visibility === 'visible' && style.opacity === '1';
        const over = header.getBoundingClientRect().bottom > dock.querySelector('[data-testid=hud-friend]').getBoundingClientRect().top;
        return `${shown ? 'shown' : 'hidden'}, ${over ? 'over the rows' : 'above the rows'}`;
      });
    const settled = async (read, expected) => {
      await wait_until(async () => (await read()) === expected).catch(() => {});
      return read();
    };

    await page.mouse.move(0, 0);
    assert.equal(await settled(header_look, 'hidden, over the rows'), 'hidden, over the rows');
    await docked.hover();
    assert.equal(await settled(header_look, 'shown, over the rows'), 'shown, over the rows');
    await bar.getByTitle(/^HUD Header:/).click();
    assert.equal(await header_look(), 'none');
    await bar.getByTitle(/^HUD Header:/).click();
    assert.equal(await settled(header_look, 'shown, above the rows'), 'shown, above the rows');

    // The panel's ground: Ghost 40 %, Glass 80 %, Solid, as the transparency control says.
    const GROUNDS = { GHOST: 'rgba(11, 14, 20, 0.4)', GLASS: 'rgba(11, 14, 20, 0.8)', SOLID: 'rgb(11, 14, 20)' };
    const ground = () => docked.getByTestId('hud-panel').evaluate((panel) => getComputedStyle(panel).backgroundColor);
    const transparency = bar.getByTitle(/^HUD Transparency:/);
    const seen = [];
    for (let i = 0; i < 3; i++) {
      await transparency.click();
      const chosen = /^HUD Transparency: (\w+)/.exec(await transparency.getAttribute('title'))[1];
      seen.push([chosen, await settled(ground, GROUNDS[chosen])]);
    }
    assert.deepEqual(seen, [
      ['GHOST', GROUNDS.GHOST],
      ['SOLID', GROUNDS.SOLID],
      ['GLASS', GROUNDS.GLASS],
    ]);

    const width = () => docked.evaluate((dock) => dock.getBoundingClientRect().width);
    assert.equal(await width(), 300);
    await bar.getByTitle('Toggle between Compact single-line cards and Detailed view').click();
    assert.equal(await width(), 330);
    // The user may resize the dock from its corner, down to 240 px wide.
    const box = await docked.boundingBox();
    await page.mouse.move(box.x + box.width - 3, box.y + box.height - 3);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width - 203, box.y + box.height - 3, { steps: 5 });
    await page.mouse.up();
    assert.equal(await width(), 240);
  });

  it('scrolls the message list to its end with Jump To Present in the desktop window', async () => {
    await open(HUD_WINDOW);
    // In a call the docked HUD covers the pill in a window this small; idle, the empty dock lets it through.
    await page.getByTestId('control-bar').getByTitle(/^Idle Standby/).click();
    const list = page.getByTestId('message-list');
    await list.evaluate((el) => el.scrollTo({ top: 0 }));
    await page.getByText('Jump To Present').click();
    await wait_until(() => list.evaluate((el) => el.scrollHeight - el.scrollTop - el.clientHeight < 2));
  });

  // Each bar too narrow for its controls, and the control the keyboard leaves for it (none: the page's start).
  for (const [bar_id, before_bar] of [
    ['control-bar', null],
    ['message-bar', 'Jump To Present'],
  ]) {
    it(`scrolls each ${bar_id.replace('-', ' ')} control into the desktop window as it takes the focus`, async () => {
      await open(HUD_WINDOW);
      const bar = page.getByTestId(bar_id);
      if (before_bar) await page.getByRole('button', { name: before_bar }).focus();
      const controls = await bar.locator('button, input').count();
      const outside = [];
      for (let step = 0; step < controls; step++) {
        await page.keyboard.press('Tab');
        // Let a scroll the focus started settle before measuring.
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
        const focused = await page.evaluate((bar_id) => {
          const active = document.activeElement;
          const { left, right, top, bottom } = active.getBoundingClientRect();
          // Scrolling stops on whole pixels; a control may sit a fraction of one beyond.
          const inside = left > -1 && top > -1 && right < innerWidth + 1 && bottom < innerHeight + 1;
          const name = active.title || active.getAttribute('aria-label');
          return { in_bar: active.closest(`[data-testid="${bar_id}"]`) !== null, inside, name: `${name.slice(0, 24)} at x ${Math.round(left)}..${Math.round(right)}` };
        }, bar_id);
        assert.ok(focused.in_bar, `Tab ${step + 1} left the bar`);
        if (!focused.inside) outside.push(focused.name);
      }
      assert.deepEqual(outside, []);
      await shot(`simulation-${bar_id}-380x220-last-focused.png`);
    });
  }

  it('scrolls the control bar sideways under a vertical wheel in the desktop window', async () => {
    await open(HUD_WINDOW);
    const bar = page.getByTestId('control-bar');
    const tear_off_x = async () => (await tear_off_control().boundingBox()).x;
    const before = await tear_off_x();
    const { x, y, height } = await bar.boundingBox();
    await page.mouse.move(x + 20, y + height / 2);
    await page.mouse.wheel(0, 120);
    await wait_until(async () => (await tear_off_x()) < before);

    // A wheel that counts in lines, as some engines and mice send it: 16 px a line.
    const line_wheel = await bar_row().evaluate((row) => {
      const start = row.scrollLeft;
      const wheel = new WheelEvent('wheel', { deltaY: 3, deltaMode: WheelEvent.DOM_DELTA_LINE, bubbles: true, cancelable: true });
      row.dispatchEvent(wheel);
      return { moved: row.scrollLeft - start, taken: wheel.defaultPrevented };
    });
    assert.deepEqual(line_wheel, { moved: 48, taken: true });
  });

  for (const [what, wheel, expected] of SIDEWAYS_BAR_WHEELS) {
    it(`${what} over the control bar in the desktop window`, async () => {
      await open(HUD_WINDOW);
      const result = await wheel_over_bar(page, bar_row(), wheel);
      assert.deepEqual({ moved: result.moved, taken: result.taken }, expected(result));
    });
  }

  it('works a control that the mouse presses at the edge of the desktop window without moving the bar', async () => {
    await open(HUD_WINDOW);
    const density = page.getByTestId('control-bar').getByTitle('Toggle between Compact single-line cards and Detailed view');
    // Only the control's first few pixels show at the window's right edge.
    const left = await density.evaluate((el) => el.getBoundingClientRect().left);
    await wheel_bar(left - (HUD_WINDOW.width - 10));
    await wait_until(async () => (await density.evaluate((el) => el.getBoundingClientRect().left)) > HUD_WINDOW.width - 16);
    const scrolled = await bar_row().evaluate((row) => row.scrollLeft);
    await click_where_seen(density);
    assert.equal(await density.innerText(), 'Normal');
    assert.equal(await bar_row().evaluate((row) => row.scrollLeft), scrolled, 'the bar moved under the pointer');
  });

  for (const viewport of [{ width: 1024, height: 768 }, DESKTOP]) {
    it(`shows every control bar control at ${viewport.width}x${viewport.height}, the portals menu under its button`, async () => {
      await open(viewport);
      const bar = page.getByTestId('control-bar');
      // Each control is inside the window and is what a click at its centre meets.
      const unreachable = await bar.locator('button').evaluateAll((buttons) =>
        buttons
          .filter((button) => {
            const box = button.getBoundingClientRect();
            const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
            return box.left < 0 || box.right > innerWidth || !button.contains(hit);
          })
          .map((button) => button.title),
      );
      assert.deepEqual(unreachable, []);
      if (viewport === DESKTOP) await shot('simulation-control-bar-1280x800.png');

      const portals = bar.getByTitle('Switch to Web Companion Portals');
      await portals.click();
      const button = await portals.boundingBox();
      const menu = await page.getByTestId('portals-menu').boundingBox();
      assert.ok(Math.abs(menu.y - (button.y + button.height)) <= 8, `menu top ${menu.y}, button bottom ${button.y + button.height}`);
      assert.ok(menu.x < button.x + button.width && menu.x + menu.width > button.x, 'the menu lies under the button');
      await page.getByRole('menuitem', { name: /Squad Directory/ }).click();
      await page.getByTestId('portal-layout').waitFor();
    });
  }

  for (const viewport of SIZES) {
    it(`opens each portal from the portals menu with the mouse at ${size_name(viewport)}, over the docked HUD too`, async () => {
      await open(viewport);
      for (const [label, tab] of [
        ['Friend Card (Claim Portal)', 'claim-portal'],
        ['Roster Import (CSV)', 'csv-import'],
        ['Squad Directory', 'friends'],
      ]) {
        await bring_portals_into_view();
        await click_where_seen(portals_control());
        if (tab === 'friends') await shot(`simulation-portals-menu-${size_name(viewport)}.png`);
        await click_where_seen(page.getByTestId('portals-menu').getByRole('menuitem', { name: label }));
        await page.getByTestId('portal-layout').waitFor();
        assert.equal(await page.getByRole('main').getAttribute('data-tab'), tab);
        await page.getByRole('button', { name: 'Live Ghost HUD' }).click();
        await page.getByTestId('chat-simulation').waitFor();
      }
    });
  }

  it('keeps the open portals menu under its button while the bar scrolls, and closes it once the button has left', async () => {
    await open(HUD_WINDOW);
    const menu = page.getByTestId('portals-menu');
    const scroll = () => bar_row().evaluate((row) => row.scrollLeft);
    await bring_portals_into_view();
    await click_where_seen(portals_control());
    const at_end = await scroll();
    await wheel_bar(-40);
    await wait_until(async () => (await scroll()) < at_end);
    const [button, box] = [await portals_control().boundingBox(), await menu.boundingBox()];
    assert.ok(Math.abs(box.y - (button.y + button.height)) <= 8 && box.x < button.x + button.width && box.x + box.width > button.x, 'the menu lies under its button');
    await wheel_bar(-400);
    await menu.waitFor({ state: 'detached' });

    // The keyboard walks back along the bar, which scrolls each control it reaches into view.
    await bring_portals_into_view();
    await click_where_seen(portals_control());
    await menu.waitFor();
    const controls = await page.getByTestId('control-bar').locator('button').count();
    for (let step = 0; step < controls && !(await tear_off_control().evaluate((el) => el === document.activeElement)); step++) {
      await page.keyboard.press('Shift+Tab');
    }
    assert.equal(await tear_off_control().evaluate((el) => el === document.activeElement), true);
    assert.equal(await menu.count(), 0);
  });

  it('runs a glance from the message bar, collapses on Disconnect and leaves through the portals menu', async () => {
    await open();
    await shot('simulation-1280x800.png');
    const box = await docked_box();
    assert.deepEqual([box.width, box.right, box.bottom], [300, 24, 24]);

    const message = page.getByLabel('Message');
    await message.fill('hello');
    await message.press('Enter');
    assert.equal(await mode(), 'one_on_one_zev');
    assert.equal(await message.inputValue(), '/when user: @Zev');
    await page.getByTestId('glance-countdown').getByText('179s').waitFor();
    assert.equal(await page.getByTestId('docked-hud').getByTestId('hud-friend').count(), 1);
    await wait_until(async () => (await message.inputValue()) === '');
    await shot('simulation-glance.png');

    await page.getByTestId('control-bar').getByText('Group Call (3)').click();
    await page.getByTitle('Disconnect (Collapses Web HUD to 0 pixels)').click();
    assert.equal(await mode(), 'idle_alone');
    assert.equal(await page.getByTestId('hud-panel').count(), 0);
    const idle = await docked_box();
    assert.deepEqual([idle.width, idle.height], [300, 60]);
    await shot('simulation-idle.png');

    await page.getByTitle('Switch to Web Companion Portals').click();
    await page.getByText('Squad Directory', { exact: true }).click();
    await page.getByTestId('portal-layout').waitFor();
    assert.equal(await page.getByRole('main').getAttribute('data-tab'), 'friends');
  });

  it('tears the HUD off into a Picture-in-Picture window that fits it, and docks it again when closed', async () => {
    await open();
    assert.equal(await page.evaluate(() => typeof window.documentPictureInPicture?.requestWindow), 'function');
    const opened = browser.context.waitForEvent('page');
    await tear_off_control().click();
    const pip = await opened;
    await pip.getByTestId('hud-friend').nth(2).waitFor();

    assert.equal(await pip.evaluate(() => innerWidth), 310);
    assert.equal(await pip.title(), 'Quorvant · Live Companion HUD');
    assert.equal(await page.getByTestId('docked-hud').count(), 0);
    assert.equal(await tear_off_control().innerText().then((text) => text.includes(ACTIVE)), true);
    // The style sheet came along: the panel has its rounded glass.
    await wait_until(async () => (await pip.getByTestId('hud-panel').evaluate((el) => getComputedStyle(el).borderRadius)) === '16px');
    await shot('simulation-pip-compact.png', pip);

    // Chromium lets a script resize this window only right after a user gesture, so the fit is
    // checked after one: the density switch, which must grow the window to the detailed cards.
    const fitted = () =>
      pip.evaluate(() => {
        const content = document.getElementById('dobrelle-pip-root').firstElementChild;
        const chrome = Math.max(outerHeight - innerHeight, 34);
        return Math.abs(outerHeight - Math.max(Math.ceil(content.scrollHeight + chrome + 8), 70)) <= 2;
      });
    await page.getByTestId('control-bar').getByTitle('Toggle between Compact single-line cards and Detailed view').click();
    await pip.getByText('Free to call & chat').waitFor();
    await wait_until(fitted);
    assert.ok((await pip.evaluate(() => outerHeight)) > 190, 'the window grew to hold the detailed cards');
    // The page under the panel's rounded corners is the HUD's dark ground, not the engine's white.
    const grounds = await pip.evaluate(() => [document.documentElement, document.body].map((el) => getComputedStyle(el).backgroundColor));
    assert.deepEqual(grounds, ['rgb(11, 14, 20)', 'rgb(11, 14, 20)']);
    // The panel sits in a clear frame of 4 px that spans the window and is as high as the panel.
    const frame = await pip.evaluate(() => {
      const wrapper = document.getElementById('dobrelle-pip-root').firstElementChild;
      const style = getComputedStyle(wrapper);
      const [outer, panel] = [wrapper, wrapper.firstElementChild].map((el) => el.getBoundingClientRect());
      return {
        ground: style.backgroundColor,
        insets: [panel.top - outer.top, outer.right - panel.right, outer.bottom - panel.bottom, panel.left - outer.left],
        width: outer.width - innerWidth,
      };
    });
    assert.deepEqual(frame, { ground: 'rgba(0, 0, 0, 0)', insets: [4, 4, 4, 4], width: 0 });
    await shot('simulation-pip-normal.png', pip);

    await pip.close();
    await page.getByTestId('docked-hud').getByTestId('hud-friend').nth(2).waitFor();
    assert.equal(await tear_off_control().innerText().then((text) => text.includes(TEAR_OFF)), true);
  });

  for (const viewport of SIZES) {
    it(`stays docked with a banner where the browser has no Document Picture-in-Picture, and its ✕ clears it, at ${size_name(viewport)}`, async () => {
      await open(viewport, () => delete window.documentPictureInPicture);
      await tear_off_control().click();
      const banner = page.getByTestId('tear-off-banner');
      assert.equal(
        (await banner.innerText()).includes('Document PiP is supported in Chrome/Edge 116+. Opening docked in-page Web HUD.'),
        true,
      );
      assert.equal(await tear_off_control().innerText().then((text) => text.includes(TEAR_OFF)), true);
      assert.equal(await page.getByTestId('docked-hud').getByTestId('hud-friend').count(), 3);
      await shot(viewport === DESKTOP ? 'simulation-no-pip-banner.png' : `simulation-no-pip-banner-${size_name(viewport)}.png`);
      await click_where_seen(banner.getByTitle('Dismiss'));
      await banner.waitFor({ state: 'detached' });
    });
  }
});
