import { CITY_ZONE_ALIASES } from './city_zone_aliases';

export type Instant = number | Date;

export type CircadianState = 'day_awake' | 'evening_winddown' | 'night_sleeping';

export interface CircadianInfo {
  state: CircadianState;
  label: string;
  emoji: string;
  ringColorHex: string;
  statusSummary: string;
}

export const DAY_AWAKE: CircadianInfo = Object.freeze({
  state: 'day_awake',
  label: 'Daytime (Awake)',
  emoji: '\u2600\uFE0F',
  ringColorHex: '#F59E0B',
  statusSummary: 'Free to call & chat',
});

export const EVENING_WINDDOWN: CircadianInfo = Object.freeze({
  state: 'evening_winddown',
  label: 'Evening Wind-Down',
  emoji: '🌇',
  ringColorHex: '#F97316',
  statusSummary: 'Unwinding \u2014 voice call optional',
});

export const NIGHT_SLEEPING: CircadianInfo = Object.freeze({
  state: 'night_sleeping',
  label: 'Late Night (Sleeping)',
  emoji: '🌙',
  ringColorHex: '#6366F1',
  statusSummary: 'Likely sleeping \u2014 message gently',
});

const DAY_STARTS_AT = 8 * 60;
const EVENING_STARTS_AT = 21 * 60;
const NIGHT_STARTS_AT = 23 * 60 + 30;

const LOCALE = 'en-US';

export function to_millis(instant: Instant): number {
  return typeof instant === 'number' ? instant : instant.getTime();
}

// The largest distance from the epoch a date may have; formatters throw beyond it.
const MAX_INSTANT_MS = 8.64e15;

/** The instant in milliseconds, or null when no calendar can show it (NaN, an invalid date, out of range). */
export function valid_millis(instant: Instant): number | null {
  const millis = to_millis(instant);
  return Number.isFinite(millis) && Math.abs(millis) <= MAX_INSTANT_MS ? millis : null;
}

/**
 * A formatter for `zone`, or null when the platform refuses the zone text.
 * An absent zone means the viewer's own.
 */
function zone_formatter(
  zone: string | undefined,
  options: Intl.DateTimeFormatOptions,
  locale: string | undefined = LOCALE,
): Intl.DateTimeFormat | null {
  try {
    return new Intl.DateTimeFormat(locale, { ...options, timeZone: zone });
  } catch {
    return null;
  }
}

function numeric_parts(parts: Intl.DateTimeFormatPart[]): Partial<Record<Intl.DateTimeFormatPartTypes, number>> {
  const values: Partial<Record<Intl.DateTimeFormatPartTypes, number>> = {};
  for (const part of parts) {
    if (/^\d+$/.test(part.value)) values[part.type] = Number.parseInt(part.value, 10);
  }
  return values;
}

export function is_accepted_time_zone(zone: string): boolean {
  return zone_formatter(zone, {}, undefined) !== null;
}

export function resolve_time_zone(city: string): string {
  const key = city.trim().toLowerCase();
  const aliased = CITY_ZONE_ALIASES.get(key);
  if (aliased !== undefined) return aliased;
  if (is_accepted_time_zone(city)) return city;
  return 'UTC';
}

const WALL_CLOCK: Intl.DateTimeFormatOptions = {
  year: 'numeric',
  month: 'numeric',
  day: 'numeric',
  hour: 'numeric',
  minute: 'numeric',
  second: 'numeric',
  hourCycle: 'h23',
};

/** The wall-clock reading of `formatter` at `millis`, as milliseconds of a zone-free calendar. */
function wall_clock_millis(formatter: Intl.DateTimeFormat, millis: number): number {
  const v = numeric_parts(formatter.formatToParts(millis));
  const reading = new Date(0);
  reading.setUTCFullYear(v.year ?? 1970, (v.month ?? 1) - 1, v.day ?? 1);
  reading.setUTCHours((v.hour ?? 0) % 24, v.minute ?? 0, v.second ?? 0, 0);
  return reading.getTime();
}

export function utc_offset_minutes(zone?: string, instant: Instant = Date.now()): number {
  const zoned = zone_formatter(zone, WALL_CLOCK);
  const utc = zone_formatter('UTC', WALL_CLOCK);
  const millis = valid_millis(instant);
  if (!zoned || !utc || millis === null) return 0;
  const minutes = Math.round((wall_clock_millis(zoned, millis) - wall_clock_millis(utc, millis)) / 60_000);
  // At the very edge of the calendar a zone's wall clock can lie beyond it.
  return Number.isFinite(minutes) ? minutes : 0;
}

export function format_utc_offset(minutes: number): string {
  const sign = minutes >= 0 ? '+' : '-';
  const total = Math.abs(minutes);
  const hours = Math.floor(total / 60);
  const rest = total % 60;
  return rest === 0 ? `${sign}${hours}h` : `${sign}${hours}:${String(rest).padStart(2, '0')}h`;
}

export function format_local_time(zone?: string, instant: Instant = Date.now()): string {
  const formatter = zone_formatter(zone, { hour: '2-digit', minute: '2-digit', hour12: true });
  const millis = valid_millis(instant);
  return formatter && millis !== null ? formatter.format(millis) : '12:00 PM';
}

export interface ClockReading {
  hour: number;
  minute: number;
}

/** An instant no calendar can show reads as midnight, so it never throws and shows no one awake. */
export function local_clock_reading(zone?: string, instant: Instant = Date.now()): ClockReading {
  const millis = valid_millis(instant);
  if (millis === null) return { hour: 0, minute: 0 };
  const formatter = zone_formatter(zone, { hour: 'numeric', minute: 'numeric', hour12: false });
  if (!formatter) {
    const utc = new Date(millis);
    return { hour: utc.getUTCHours(), minute: utc.getUTCMinutes() };
  }
  const v = numeric_parts(formatter.formatToParts(millis));
  // Under a 24-hour clock some engines call the first hour after midnight 24.
  const hour = v.hour ?? 0;
  return { hour: hour === 24 ? 0 : hour, minute: v.minute ?? 0 };
}

export function circadian_for_minute_of_day(minuteOfDay: number): CircadianInfo {
  if (minuteOfDay >= DAY_STARTS_AT && minuteOfDay < EVENING_STARTS_AT) return DAY_AWAKE;
  if (minuteOfDay >= EVENING_STARTS_AT && minuteOfDay < NIGHT_STARTS_AT) return EVENING_WINDDOWN;
  return NIGHT_SLEEPING;
}

export function circadian_info(zone?: string, instant: Instant = Date.now()): CircadianInfo {
  const { hour, minute } = local_clock_reading(zone, instant);
  return circadian_for_minute_of_day(hour * 60 + minute);
}

export interface CalendarDate {
  year: number;
  month: number;
  day: number;
}

/** The calendar date in `zone` at `instant`; the UTC date when the zone is refused; null for an instant no calendar shows. */
export function zone_calendar_date(zone: string, instant: Instant): CalendarDate | null {
  const millis = valid_millis(instant);
  if (millis === null) return null;
  const utc = new Date(millis);
  const date = { year: utc.getUTCFullYear(), month: utc.getUTCMonth() + 1, day: utc.getUTCDate() };
  const formatter = zone_formatter(zone, { year: 'numeric', month: 'numeric', day: 'numeric' });
  if (!formatter) return date;
  const v = numeric_parts(formatter.formatToParts(millis));
  return { year: v.year ?? date.year, month: v.month ?? date.month, day: v.day ?? date.day };
}
