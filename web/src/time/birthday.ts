import { type Instant, zone_calendar_date } from './friend_time';

export interface BirthdayInfo {
  month: number;
  day: number;
  year?: number;
  daysUntilBirthday: number;
  isToday: boolean;
  badgeLabel: string;
}

export interface ParsedBirthday {
  month: number;
  day: number;
  year?: number;
}

export const DAY_MS = 86_400_000;
const BADGE_HORIZON_DAYS = 30;

/** UTC midnight of a date; days past the month's end carry into the next month, as birthdays on 2/29 must. */
function utc_midnight(year: number, month: number, day: number): number {
  const date = new Date(0);
  date.setUTCFullYear(year, month - 1, day);
  return date.getTime();
}

function badge_label(isToday: boolean, days: number): string {
  if (isToday) return '🎉 TODAY!';
  if (days === 1) return '🎂 Tomorrow';
  if (days <= BADGE_HORIZON_DAYS) return `🎂 in ${days}d`;
  return '';
}

export function birthday_info(
  month: number | null | undefined,
  day: number | null | undefined,
  year?: number | null,
  zone = 'UTC',
  instant: Instant = Date.now(),
): BirthdayInfo {
  const givenYear = year ?? undefined;
  const unknown = { month: month ?? 0, day: day ?? 0, year: givenYear, daysUntilBirthday: -1, isToday: false, badgeLabel: '' };
  if (!month || !day || month < 1 || month > 12 || day < 1 || day > 31) return unknown;
  const today = zone_calendar_date(zone, instant);
  if (today === null) return unknown;
  const todayMs = utc_midnight(today.year, today.month, today.day);
  let days = Math.round((utc_midnight(today.year, month, day) - todayMs) / DAY_MS);
  if (days < 0) days = Math.round((utc_midnight(today.year + 1, month, day) - todayMs) / DAY_MS);
  // A date the year lacks (2/29, 4/31) carries into the next month: that day is the birthday.
  const isToday = days === 0;
  return { month, day, year: givenYear, daysUntilBirthday: days, isToday, badgeLabel: badge_label(isToday, days) };
}

export const MONTH_NAMES: readonly string[] = [
  'January',
  'February',
  'March',
  'April',
  'May',
  'June',
  'July',
  'August',
  'September',
  'October',
  'November',
  'December',
];

/** Full English month names, their three-letter forms and "sept", with an optional dot. */
function month_from_name(word: string): number | undefined {
  const name = word.toLowerCase().replace(/\.$/, '');
  if (name.length < 3) return undefined;
  if (name === 'sept') return 9;
  const index = MONTH_NAMES.findIndex((month) => {
    const full = month.toLowerCase();
    return full === name || full.slice(0, 3) === name;
  });
  return index === -1 ? undefined : index + 1;
}

export function days_in_month(month: number, year?: number): number {
  // Without a year, February keeps its leap day: a 2/29 birthday is real.
  return new Date(utc_midnight(year ?? 2000, month + 1, 0)).getUTCDate();
}

function real_date(month: number, day: number, year?: number): ParsedBirthday | null {
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(month, year)) return null;
  return year === undefined ? { month, day } : { month, day, year };
}

const YEAR_FORM = /^(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})$/;
const SHORT_FORM = /^(\d{1,2})[-/.](\d{1,2})$/;
const DAY = String.raw`(\d{1,2})(?:st|nd|rd|th)?`;
const MONTH = String.raw`([A-Za-z]+\.?)`;
const YEAR = String.raw`(?:,?\s+(\d{4}))?`;
const MONTH_FIRST = new RegExp(String.raw`^${MONTH},?\s*${DAY}${YEAR}$`, 'i');
const DAY_FIRST = new RegExp(String.raw`^${DAY},?\s*(?:of\s+)?${MONTH}${YEAR}$`, 'i');

function parse_month_name_form(text: string): ParsedBirthday | null {
  const monthFirst = MONTH_FIRST.exec(text);
  const dayFirst = monthFirst ? null : DAY_FIRST.exec(text);
  const [monthWord, dayText, yearText] = monthFirst
    ? [monthFirst[1], monthFirst[2], monthFirst[3]]
    : dayFirst
      ? [dayFirst[2], dayFirst[1], dayFirst[3]]
      : [];
  if (monthWord === undefined || dayText === undefined) return null;
  const month = month_from_name(monthWord);
  if (month === undefined) return null;
  return real_date(month, Number.parseInt(dayText, 10), yearText === undefined ? undefined : Number.parseInt(yearText, 10));
}

/**
 * Reads a birthday as people type it. Engines' lenient date parsers disagree
 * (and read "tbd" as January 1 in some), so the accepted forms are spelled out.
 */
export function parse_birthday_text(text: string): ParsedBirthday | null {
  const t = text.trim();
  const yearForm = YEAR_FORM.exec(t);
  if (yearForm) {
    const parsed = real_date(Number.parseInt(yearForm[2], 10), Number.parseInt(yearForm[3], 10), Number.parseInt(yearForm[1], 10));
    if (parsed) return parsed;
  }
  const shortForm = SHORT_FORM.exec(t);
  if (shortForm) {
    const parsed = real_date(Number.parseInt(shortForm[1], 10), Number.parseInt(shortForm[2], 10));
    if (parsed) return parsed;
  }
  return parse_month_name_form(t);
}
