// @vitest-environment node
// How long the roster preview takes for large pasted sheets: `npm run bench`.
import { bench, describe } from 'vitest';
import { parse_roster_csv } from '../src/roster/parse_roster_csv';

const CITIES = ['Tokyo', 'New York', 'Sao Paulo', 'Europe/Lisbon', 'Atlantis', 'america/chicago', 'Springfield', 'Seoul'];
const BIRTHDAYS = ['03/14', '1996-10-10', 'March 5', '2/29', '13/10', 'tbd', '7.4', ''];

/** A sheet of about `bytes`: known and unknown cities, quoted names, good and bad birthdays. */
function roster_sheet(bytes: number): string {
  const lines = ['Name,City,Birthday'];
  let size = lines[0].length;
  for (let i = 0; size < bytes; i++) {
    const name = i % 5 === 0 ? `"Doe, Friend ${i}"` : `Friend ${i}`;
    const line = `${name},${CITIES[i % CITIES.length]},${BIRTHDAYS[(i * 7) % BIRTHDAYS.length]}`;
    lines.push(line);
    size += line.length + 2;
  }
  return lines.join('\r\n');
}

/** One line full of quotes and commas, the case a quadratic splitter chokes on. */
function one_long_line(bytes: number): string {
  return `"${'a,"b",'.repeat(Math.floor(bytes / 6))}",Tokyo,1/1`;
}

const MB = 1024 * 1024;
const sheets = [
  ['1 MB sheet', roster_sheet(MB)],
  ['10 MB sheet', roster_sheet(10 * MB)],
  ['1 MB single line', one_long_line(MB)],
] as const;

describe('parse_roster_csv', () => {
  for (const [label, text] of sheets) {
    const lines = text.split('\n').length;
    bench(`${label} (${(text.length / MB).toFixed(1)} MB, ${lines} lines)`, () => {
      parse_roster_csv(text);
    }, { time: 2000, iterations: 5, warmupIterations: 1 });
  }
});
