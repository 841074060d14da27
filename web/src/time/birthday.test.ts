// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { birthday_info, parse_birthday_text } from './birthday';

const OCT_9_2330_UTC = Date.UTC(2024, 9, 9, 23, 30);

describe('birthday_info', () => {
  const noon = (month: number, day: number, year = 2025) => Date.UTC(year, month - 1, day, 12);

  it.each([
    ['on the day', 10, 10, noon(10, 10), 0, true, '🎉 TODAY!'],
    ['the day before', 10, 10, noon(10, 9), 1, false, '🎂 Tomorrow'],
    ['three days ahead', 10, 10, noon(10, 7), 3, false, '🎂 in 3d'],
    ['30 days ahead', 10, 10, noon(9, 10), 30, false, '🎂 in 30d'],
    ['31 days ahead', 10, 10, noon(9, 9), 31, false, ''],
    ['the day after', 10, 10, noon(10, 11), 364, false, ''],
    ['the day after, with a leap day between', 1, 1, noon(1, 2, 2024), 365, false, ''],
    ['2/29 in a common year, on 2/28', 2, 29, noon(2, 28), 1, false, '🎂 Tomorrow'],
    ['2/29 in a common year, on 3/1, the day it carries to', 2, 29, noon(3, 1), 0, true, '🎉 TODAY!'],
    ['2/29 in a leap year, on the day', 2, 29, noon(2, 29, 2024), 0, true, '🎉 TODAY!'],
    ['4/31, carried into 5/1', 4, 31, noon(4, 30), 1, false, '🎂 Tomorrow'],
    ['4/31, on 5/1', 4, 31, noon(5, 1), 0, true, '🎉 TODAY!'],
  ])('%s', (_case, month, day, instant, days, isToday, label) => {
    expect(birthday_info(month, day, undefined, 'UTC', instant)).toEqual({
      month,
      day,
      year: undefined,
      daysUntilBirthday: days,
      isToday,
      badgeLabel: label,
    });
  });

  it.each([
    ['Asia/Tokyo', true, 0, '🎉 TODAY!'],
    ['America/New_York', false, 1, '🎂 Tomorrow'],
    ['Not/AZone', false, 1, '🎂 Tomorrow'],
  ])('counts from the date in %s', (zone, isToday, days, label) => {
    expect(birthday_info(10, 10, 1996, zone, OCT_9_2330_UTC)).toMatchObject({
      year: 1996,
      isToday,
      daysUntilBirthday: days,
      badgeLabel: label,
    });
  });

  it('counts in UTC when no zone is given, whatever the viewer zone', () => {
    // 20:00 UTC on 9 October is already 10 October for the viewer (UTC+5:30).
    expect(birthday_info(10, 10, undefined, undefined, Date.UTC(2024, 9, 9, 20, 0))).toMatchObject({
      isToday: false,
      daysUntilBirthday: 1,
      badgeLabel: '🎂 Tomorrow',
    });
  });

  it.each([
    ['NaN', Number.NaN],
    ['an invalid date', new Date('not a date')],
    ['an instant beyond the calendar', 8.64e15 + 1],
  ])('shows no badge for %s', (_case, instant) => {
    expect(birthday_info(10, 10, undefined, 'Asia/Tokyo', instant)).toMatchObject({ daysUntilBirthday: -1, isToday: false, badgeLabel: '' });
  });

  it.each([
    [13, 1],
    [0, 5],
    [5, 0],
    [5, undefined],
    [undefined, undefined],
    [5, 32],
  ])('refuses month %s, day %s', (month, day) => {
    expect(birthday_info(month, day, undefined, 'UTC', OCT_9_2330_UTC)).toEqual({
      month: month ?? 0,
      day: day ?? 0,
      year: undefined,
      daysUntilBirthday: -1,
      isToday: false,
      badgeLabel: '',
    });
  });
});

describe('parse_birthday_text', () => {
  it.each([
    ['1996-10-10', { month: 10, day: 10, year: 1996 }],
    ['1996/2/3', { month: 2, day: 3, year: 1996 }],
    ['1996.2-3', { month: 2, day: 3, year: 1996 }],
    ['  10/10 ', { month: 10, day: 10 }],
    ['10.5', { month: 10, day: 5 }],
    ['2/29', { month: 2, day: 29 }],
    ['1996-02-29', { month: 2, day: 29, year: 1996 }],
    ['March 5', { month: 3, day: 5 }],
    ['Mar 5', { month: 3, day: 5 }],
    ['5 March', { month: 3, day: 5 }],
    ['march 5th', { month: 3, day: 5 }],
    ['Mar. 5', { month: 3, day: 5 }],
    ['5th, March', { month: 3, day: 5 }],
    ['Sept 21', { month: 9, day: 21 }],
    ['March 5, 1990', { month: 3, day: 5, year: 1990 }],
    ['February 29', { month: 2, day: 29 }],
  ])('reads %j', (text, parsed) => {
    expect(parse_birthday_text(text)).toEqual(parsed);
  });

  it.each([
    '31/12',
    '13/40',
    '1996-13-01',
    '12-31-1996',
    '2/30',
    '4/31',
    'April 31',
    '30 February',
    '1997-02-29',
    'tbd',
    'N/A',
    'Ma 5',
    'Marchember 5',
    '',
  ])('gives none for %j', (text) => {
    expect(parse_birthday_text(text)).toBeNull();
  });
});
