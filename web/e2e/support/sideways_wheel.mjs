// What a wheel over a sideways-scrolling bar did, the bar scrolled to its start first:
//
//   await wheel_over_bar(page, row, { dx: 100, dy: 30 })         // a real wheel, as a mouse sends it
//   await wheel_over_bar(page, row, { dy: 60, ctrl: true })      // with Control held
//   await wheel_over_bar(page, row, { dy: 1, mode: 'page' })     // a wheel that counts in pages, which
//                                                                 // no mouse here sends: dispatched
//   -> { moved, taken, width, range }   // the bar's move in px, whether the page cancelled the
//                                       // wheel, the bar's visible width and how far it scrolls
import { wait_until } from './test_server.mjs';

const MODES = { line: 1, page: 2 };

export async function wheel_over_bar(page, row, { dx = 0, dy = 0, ctrl = false, mode } = {}) {
  const start = await row.evaluate((bar) => {
    bar.scrollLeft = 0;
    // Heard after the bar's own listener, so it tells what the bar made of the wheel.
    window.__wheels = [];
    window.addEventListener('wheel', (event) => window.__wheels.push(event.defaultPrevented), { once: true });
    return bar.scrollLeft;
  });
  if (mode) {
    await row.evaluate(
      (bar, init) => bar.dispatchEvent(new WheelEvent('wheel', { ...init, bubbles: true, cancelable: true })),
      { deltaX: dx, deltaY: dy, deltaMode: MODES[mode], ctrlKey: ctrl },
    );
  } else {
    const box = await row.boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    if (ctrl) await page.keyboard.down('Control');
    await page.mouse.wheel(dx, dy);
    if (ctrl) await page.keyboard.up('Control');
  }
  await wait_until(() => page.evaluate(() => window.__wheels.length > 0));
  // The engine's own scrolling glides: wait until the bar has stood still for a few frames.
  const end = await row.evaluate(
    (bar) =>
      new Promise((resolve) => {
        let [last, still] = [bar.scrollLeft, 0];
        const frame = () => {
          still = bar.scrollLeft === last ? still + 1 : 0;
          last = bar.scrollLeft;
          if (still >= 10) resolve(last);
          else requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
      }),
  );
  const [taken] = await page.evaluate(() => window.__wheels);
  const { width, range } = await row.evaluate((bar) => ({ width: bar.clientWidth, range: bar.scrollWidth - bar.clientWidth }));
  return { moved: end - start, taken, width, range };
}

/** Each wheel a bar meets, and what the bar must make of it given its width and range. */
export const SIDEWAYS_BAR_WHEELS = [
  // A trackpad's swipe, or a tilted wheel: the engine scrolls the bar by the swipe's own sideways part.
  ['leaves a wheel already moving sideways to the engine', { dx: 100, dy: 30 }, ({ range }) => ({ moved: Math.min(100, range), taken: false })],
  ['leaves a Ctrl+wheel zoom to the engine', { dy: 60, ctrl: true }, () => ({ moved: 0, taken: false })],
  ['moves the bar by its own visible width a page', { dy: 1, mode: 'page' }, ({ width, range }) => ({ moved: Math.min(width, range), taken: true })],
];
