import { parse_birthday_text } from '../time/birthday';
import { resolve_time_zone } from '../time/friend_time';

export interface RosterEntry {
  name: string;
  cityName: string;
  ianaTimezone: string;
  birthMonth: number;
  birthDay: number;
  birthYear?: number;
}

export interface RosterParse {
  entries: RosterEntry[];
  errors: string[];
}

const QUOTE = 34;
const COMMA = 44;
const HEADER_CELLS = ['name', 'city', 'birthday'];

/**
 * Splits at each comma followed by an even number of quotes up to the line's end,
 * which with balanced quotes is each comma outside them. Counting the quotes once
 * up front keeps this linear however long the line is.
 */
export function split_roster_line(line: string): string[] {
  let quotesAfter = 0;
  for (let i = 0; i < line.length; i++) if (line.charCodeAt(i) === QUOTE) quotesAfter++;
  const cells: string[] = [];
  let start = 0;
  for (let i = 0; i < line.length; i++) {
    const code = line.charCodeAt(i);
    if (code === QUOTE) quotesAfter--;
    else if (code === COMMA && quotesAfter % 2 === 0) {
      cells.push(line.slice(start, i));
      start = i + 1;
    }
  }
  cells.push(line.slice(start));
  return cells.map(clean_cell);
}

/** Quotes come off before the blanks, so a cell written as ` "x" ` keeps its quotes. */
function clean_cell(cell: string): string {
  let text = cell;
  if (text.startsWith('"')) text = text.slice(1);
  if (text.endsWith('"')) text = text.slice(0, -1);
  return text.trim();
}

function is_header(cells: readonly string[]): boolean {
  return cells.length >= HEADER_CELLS.length && HEADER_CELLS.every((name, i) => cells[i].toLowerCase() === name);
}

export function parse_roster_csv(text: string): RosterParse {
  const lines = text
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== '');
  if (lines.length === 0) return { entries: [], errors: ['CSV content is empty'] };

  const entries: RosterEntry[] = [];
  const errors: string[] = [];
  // A pasted sheet repeats its cities; each distinct one is resolved once.
  const zones = new Map<string, string>();
  lines.forEach((line, index) => {
    const n = index + 1;
    const cells = split_roster_line(line);
    if (n === 1 && is_header(cells)) return;
    if (cells.length < 3) {
      errors.push(`Line ${n}: expected at least 3 columns (Name, City, Birthday), found ${cells.length}`);
      return;
    }
    const [name, cityName, birthdayText] = cells;
    if (name === '' || cityName === '' || birthdayText === '') {
      errors.push(`Line ${n}: Name, City, and Birthday are required`);
      return;
    }
    const birthday = parse_birthday_text(birthdayText);
    if (!birthday) {
      errors.push(`Line ${n}: Invalid birthday format "${birthdayText}". Use MM/DD or YYYY-MM-DD.`);
      return;
    }
    let ianaTimezone = zones.get(cityName);
    if (ianaTimezone === undefined) {
      ianaTimezone = resolve_time_zone(cityName);
      zones.set(cityName, ianaTimezone);
    }
    entries.push({
      name,
      cityName,
      ianaTimezone,
      birthMonth: birthday.month,
      birthDay: birthday.day,
      ...(birthday.year !== undefined && { birthYear: birthday.year }),
    });
  });
  return { entries, errors };
}
