import type { DensityMode } from '../hud/hud_modes';
import type { ContextMode } from './simulation_state';

export interface WindowSize {
  width: number;
  height: number;
}

const WIDTHS: Record<DensityMode, number> = { compact: 310, normal: 340 };
const HEIGHTS: Record<ContextMode, Record<DensityMode, number>> = {
  one_on_one_zev: { compact: 100, normal: 130 },
  group_voice: { compact: 190, normal: 280 },
  idle_alone: { compact: 120, normal: 120 },
};

export function tear_off_size(contextMode: ContextMode, densityMode: DensityMode): WindowSize {
  return { width: WIDTHS[densityMode], height: HEIGHTS[contextMode][densityMode] };
}

const MIN_CHROME = 34;
const MIN_HEIGHT = 70;
const WRAPPER_SLACK = 8;
const TOLERANCE = 2;

export interface FitMeasure {
  contentHeight: number;
  outerWidth: number;
  outerHeight: number;
  innerHeight: number;
  densityMode: DensityMode;
}

/** The size the window should take to hold its content, or null when it is near enough already. */
export function fit_size(m: FitMeasure): WindowSize | null {
  if (!(m.contentHeight > 0)) return null;
  const chrome = Math.max(m.outerHeight - m.innerHeight, MIN_CHROME);
  const height = Math.max(Math.ceil(m.contentHeight + chrome + WRAPPER_SLACK), MIN_HEIGHT);
  // The size observer reports again after every resize; only a real difference may resize.
  if (Math.abs(m.outerHeight - height) <= TOLERANCE) return null;
  return { width: m.outerWidth || WIDTHS[m.densityMode], height };
}

/** Fits the torn-off window's height to the HUD it holds. */
export function fit_tear_off_window(win: Window | null, target: HTMLElement | null, densityMode: DensityMode): void {
  if (!win || win.closed || !target) return;
  const content = target.firstElementChild as HTMLElement | null;
  if (!content) return;
  const size = fit_size({
    contentHeight: content.scrollHeight || content.offsetHeight,
    outerWidth: win.outerWidth,
    outerHeight: win.outerHeight,
    innerHeight: win.innerHeight,
    densityMode,
  });
  if (!size) return;
  try {
    win.resizeTo(size.width, size.height);
  } catch {
    // Some engines refuse a script resize without a user gesture; the window keeps its size.
  }
}
