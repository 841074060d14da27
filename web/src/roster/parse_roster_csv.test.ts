import { describe, expect, it } from 'vitest';
import { parse_roster_csv, split_roster_line } from './parse_roster_csv';
import { ROSTER_SAMPLE_CSV } from './roster_sample';

const COLUMNS = (n: number, found: number) => `Line ${n}: expected at least 3 columns (Name, City, Birthday), found ${found}`;
const REQUIRED = (n: number) => `Line ${n}: Name, City, and Birthday are required`;
const BAD_BIRTHDAY = (n: number, text: string) => `Line ${n}: Invalid birthday format "${text}". Use MM/DD or YYYY-MM-DD.`;

describe('split_roster_line', () => {
  it.each([
    ['a,b,c', ['a', 'b', 'c']],
    ['"Doe, Jane",New York,07/14', ['Doe, Jane', 'New York', '07/14']],
    ['"say ""hi""",b', ['say ""hi""', 'b']],
    // One unmatched quote: the commas before it stay inside one cell.
    ['a,b,"c,d', ['a,b,"c', 'd']],
    ['x ," y " ,z', ['x', 'y "', 'z']],
    ['  "q"  ,b', ['"q"', 'b']],
    ['"",,', ['', '', '']],
    ['"', ['']],
  ])('%j gives %j', (line, cells) => {
    expect(split_roster_line(line)).toEqual(cells);
  });

  it('matches the even-quotes rule on random lines', () => {
    // The rule written directly: a comma splits when an even number of quotes follows it.
    const reference = (line: string) => {
      const cells: string[] = [];
      let start = 0;
      for (let i = 0; i < line.length; i++) {
        if (line[i] === ',' && (line.slice(i + 1).split('"').length - 1) % 2 === 0) {
          cells.push(line.slice(start, i));
          start = i + 1;
        }
      }
      cells.push(line.slice(start));
      return cells.map((cell) => cell.replace(/^"/, '').replace(/"$/, '').trim());
    };
    let seed = 7;
    const random = () => (seed = (seed * 48271) % 2147483647) / 2147483647;
    for (let run = 0; run < 500; run++) {
      const line = Array.from({ length: Math.floor(random() * 24) }, () => 'a", '[Math.floor(random() * 4)]).join('');
      expect(split_roster_line(line), line).toEqual(reference(line));
    }
  });
});

describe('parse_roster_csv', () => {
  it('parses the sample into five entries and no warnings', () => {
    const { entries, errors } = parse_roster_csv(ROSTER_SAMPLE_CSV);
    expect(errors).toEqual([]);
    expect(entries).toHaveLength(5);
    for (const entry of entries) expect(entry.ianaTimezone).not.toBe('UTC');
  });

  it.each([[''], ['   \n\r\n\t'], ['\uFEFF']])('reports empty content for %j', (text) => {
    expect(parse_roster_csv(text)).toEqual({ entries: [], errors: ['CSV content is empty'] });
  });

  it.each([
    ['Name,City,Birthday'],
    ['\uFEFFname , CITY,"Birthday"\r\n'],
    ['Name,City,Birthday,Notes'],
  ])('skips a header %j and reports nothing', (text) => {
    expect(parse_roster_csv(text)).toEqual({ entries: [], errors: [] });
  });

  it.each([
    ['Ana,Tokyo,10/10', 'Ana'],
    // Names that merely contain the column words are people, not a header.
    ['Nameeta,Cityville,10/10', 'Nameeta'],
    ['Birthday Club,Name City,10/10', 'Birthday Club'],
  ])('keeps a first line %j as data', (text, name) => {
    expect(parse_roster_csv(text).entries.map((entry) => entry.name)).toEqual([name]);
  });

  it('numbers only the non-blank lines, whatever the line ends', () => {
    const text = '\uFEFFName,City,Birthday\r\n\r\n  \nAna,Tokyo\nBo,Paris,1/2\rCy,Seoul,3/4\r\nDi,,5/6';
    const { entries, errors } = parse_roster_csv(text);
    // A lone carriage return ends no line: it stays inside Bo's birthday cell.
    expect(errors).toEqual([COLUMNS(2, 2), BAD_BIRTHDAY(3, '1/2\rCy'), REQUIRED(4)]);
    expect(entries).toEqual([]);
  });

  it.each([
    ['"Doe, Jane",New York,07/14', { name: 'Doe, Jane', cityName: 'New York', ianaTimezone: 'America/New_York', birthMonth: 7, birthDay: 14 }],
    ['Ana,Tokyo,1996-10-10', { name: 'Ana', cityName: 'Tokyo', ianaTimezone: 'Asia/Tokyo', birthMonth: 10, birthDay: 10, birthYear: 1996 }],
    ['Ana,Atlantis,10/10', { name: 'Ana', cityName: 'Atlantis', ianaTimezone: 'UTC', birthMonth: 10, birthDay: 10 }],
    ['Ana,Europe/Paris,10/10', { name: 'Ana', cityName: 'Europe/Paris', ianaTimezone: 'Europe/Paris', birthMonth: 10, birthDay: 10 }],
    ['Ana, sao paulo ,March 5,extra,"more, cells"', { name: 'Ana', cityName: 'sao paulo', ianaTimezone: 'America/Sao_Paulo', birthMonth: 3, birthDay: 5 }],
    ['"Ana ""A"" Li",Seoul,2/29', { name: 'Ana ""A"" Li', cityName: 'Seoul', ianaTimezone: 'Asia/Seoul', birthMonth: 2, birthDay: 29 }],
  ])('reads %j', (line, entry) => {
    expect(parse_roster_csv(line)).toEqual({ entries: [entry], errors: [] });
  });

  it.each([
    ['Ana,,10/10', REQUIRED(1)],
    ['"",Tokyo,10/10', REQUIRED(1)],
    ['Ana,Tokyo,', REQUIRED(1)],
    ['Ana;Tokyo;10/10', COLUMNS(1, 1)],
    ['Ana,Tokyo,13/10', BAD_BIRTHDAY(1, '13/10')],
    ['Ana,Tokyo,2/31', BAD_BIRTHDAY(1, '2/31')],
    ['Ana,Tokyo,tbd', BAD_BIRTHDAY(1, 'tbd')],
    ['Ana,Tokyo,12-31-1996', BAD_BIRTHDAY(1, '12-31-1996')],
    // A blank before the opening quote keeps it: only the closing one comes off.
    ['Ana,Tokyo, "10/10"', BAD_BIRTHDAY(1, '"10/10')],
  ])('warns about %j', (line, warning) => {
    expect(parse_roster_csv(line)).toEqual({ entries: [], errors: [warning] });
  });

  it('keeps going past bad lines, one warning each, in line order', () => {
    const { entries, errors } = parse_roster_csv('Name,City,Birthday\nAna,Tokyo,10/10\nBo\nCy,Paris,31/12\nDi,London,1/2');
    expect(entries.map((entry) => entry.name)).toEqual(['Ana', 'Di']);
    expect(errors).toEqual([COLUMNS(3, 1), BAD_BIRTHDAY(4, '31/12')]);
  });
});
