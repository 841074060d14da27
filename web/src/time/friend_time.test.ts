// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { normalise_blanks } from '../test/text';
import { CITY_ZONE_ALIASES, city_alias_for_zone } from './city_zone_aliases';
import {
  circadian_info,
  format_local_time,
  format_utc_offset,
  is_accepted_time_zone,
  local_clock_reading,
  resolve_time_zone,
  utc_offset_minutes,
} from './friend_time';
import { build_friend_view } from './friend_view';

const WINTER = Date.UTC(2024, 0, 15, 12, 0);
const SUMMER = Date.UTC(2024, 6, 15, 12, 0);

describe('zone names', () => {
  it.each([
    ['  Tokyo  ', 'Asia/Tokyo'],
    ['NYC', 'America/New_York'],
    ['Sao Paulo', 'America/Sao_Paulo'],
    ['saopaulo', 'America/Sao_Paulo'],
    ['Europe/Lisbon', 'Europe/Lisbon'],
    ['europe/lisbon', 'europe/lisbon'],
    [' Europe/Lisbon ', 'UTC'],
    ['Springfield', 'UTC'],
    ['', 'UTC'],
  ])('resolve_time_zone(%j) is %j', (city, zone) => {
    expect(resolve_time_zone(city)).toBe(zone);
  });

  it.each([
    ['europe/lisbon', true],
    ['utc', true],
    ['US/Pacific', true],
    [' Europe/Lisbon', false],
    ['', false],
    ['Mars/Olympus_Mons', false],
  ])('is_accepted_time_zone(%j) is %s', (zone, accepted) => {
    expect(is_accepted_time_zone(zone)).toBe(accepted);
  });

  it('holds 27 aliases and looks zones up to their first city', () => {
    expect(CITY_ZONE_ALIASES.size).toBe(27);
    expect(city_alias_for_zone('America/Los_Angeles')).toBe('los angeles');
    expect(city_alias_for_zone('America/New_York')).toBe('new york');
    expect(city_alias_for_zone('America/Sao_Paulo')).toBe('saopaulo');
    expect(city_alias_for_zone('Europe/Lisbon')).toBeUndefined();
  });
});

describe('offsets', () => {
  it.each([
    ['Asia/Tokyo', WINTER, 540],
    ['Asia/Kolkata', WINTER, 330],
    ['Asia/Kathmandu', WINTER, 345],
    ['America/New_York', WINTER, -300],
    ['America/New_York', SUMMER, -240],
    ['America/St_Johns', WINTER, -210],
    ['UTC', SUMMER, 0],
    ['Not/AZone', SUMMER, 0],
  ])('utc_offset_minutes(%s) is %i', (zone, instant, minutes) => {
    expect(utc_offset_minutes(zone, instant)).toBe(minutes);
  });

  it('reads the seconds of a historic offset, rounding the half minute upward', () => {
    // Liberia kept UTC-0:44:30 until 1972.
    expect(utc_offset_minutes('Africa/Monrovia', Date.UTC(1970, 0, 1, 12, 0))).toBe(-44);
  });

  it('reads the offset across a date line, where the two wall clocks sit on different days', () => {
    expect(utc_offset_minutes('Pacific/Kiritimati', Date.UTC(2024, 0, 1, 23, 0))).toBe(840);
    expect(utc_offset_minutes('Pacific/Pago_Pago', Date.UTC(2024, 0, 1, 2, 0))).toBe(-660);
  });

  it.each([
    [540, '+9h'],
    [480, '+8h'],
    [60, '+1h'],
    [0, '+0h'],
    [-300, '-5h'],
    [330, '+5:30h'],
    [345, '+5:45h'],
    [-210, '-3:30h'],
    [-30, '-0:30h'],
  ])('format_utc_offset(%i) is %s', (minutes, text) => {
    expect(format_utc_offset(minutes)).toBe(text);
  });
});

describe('local time', () => {
  it.each([
    ['Asia/Tokyo', Date.UTC(2024, 0, 1, 17, 30), '02:30 AM'],
    ['UTC', Date.UTC(2024, 0, 1, 18, 30), '06:30 PM'],
    ['UTC', Date.UTC(2024, 0, 1, 0, 5), '12:05 AM'],
    ['UTC', Date.UTC(2024, 0, 1, 12, 5), '12:05 PM'],
    ['Bad/Zone', Date.UTC(2024, 0, 1, 3, 0), '12:00 PM'],
  ])('format_local_time(%s) is %s', (zone, instant, text) => {
    expect(normalise_blanks(format_local_time(zone, instant))).toBe(text);
  });

  it('reads the first hour after midnight as hour 0', () => {
    expect(local_clock_reading('UTC', Date.UTC(2024, 0, 1, 0, 30))).toEqual({ hour: 0, minute: 30 });
  });

  it('falls back to the UTC clock for a refused zone', () => {
    expect(local_clock_reading('Bad/Zone', Date.UTC(2024, 0, 1, 13, 7))).toEqual({ hour: 13, minute: 7 });
  });

  it('uses the viewer zone when no zone is given', () => {
    // The test run pins the viewer to Asia/Kolkata (UTC+5:30), so UTC would read 09:41.
    expect(local_clock_reading(undefined, Date.UTC(2024, 0, 1, 9, 41))).toEqual({ hour: 15, minute: 11 });
  });
});

describe('circadian state', () => {
  const at = (hour: number, minute: number) => Date.UTC(2024, 0, 1, hour, minute);
  it.each([
    [0, 30, 'night_sleeping'],
    [7, 59, 'night_sleeping'],
    [8, 0, 'day_awake'],
    [20, 59, 'day_awake'],
    [21, 0, 'evening_winddown'],
    [23, 29, 'evening_winddown'],
    [23, 30, 'night_sleeping'],
  ])('at %i:%i UTC the state is %s', (hour, minute, state) => {
    expect(circadian_info('UTC', at(hour, minute)).state).toBe(state);
  });

  // One instant, 17:30 UTC, read on three zone clocks: every record is written out whole.
  it.each([
    ['Europe/Berlin', '18:30', {
      state: 'day_awake',
      label: 'Daytime (Awake)',
      emoji: '☀️',
      ringColorHex: '#F59E0B',
      statusSummary: 'Free to call & chat',
    }],
    ['Asia/Kolkata', '23:00', {
      state: 'evening_winddown',
      label: 'Evening Wind-Down',
      emoji: '🌇',
      ringColorHex: '#F97316',
      statusSummary: 'Unwinding — voice call optional',
    }],
    ['Asia/Tokyo', '02:30', {
      state: 'night_sleeping',
      label: 'Late Night (Sleeping)',
      emoji: '🌙',
      ringColorHex: '#6366F1',
      statusSummary: 'Likely sleeping — message gently',
    }],
  ])('reads the %s clock (%s), not the UTC one', (zone, _clock, record) => {
    expect(circadian_info(zone, at(17, 30))).toEqual(record);
  });

  it('takes the UTC clock for a refused zone', () => {
    expect(circadian_info('Bad/Zone', at(12, 0)).state).toBe('day_awake');
  });
});

describe('an instant no calendar can show', () => {
  it.each([
    ['NaN', Number.NaN],
    ['an invalid date', new Date('not a date')],
    ['beyond the calendar', 8.64e15 + 1],
    ['before the calendar', -8.64e15 - 1],
    ['infinity', Number.POSITIVE_INFINITY],
  ])('gives the fall-backs for %s', (_case, instant) => {
    expect(utc_offset_minutes('Asia/Tokyo', instant)).toBe(0);
    expect(format_local_time('Asia/Tokyo', instant)).toBe('12:00 PM');
    expect(local_clock_reading('Asia/Tokyo', instant)).toEqual({ hour: 0, minute: 0 });
    expect(circadian_info('Asia/Tokyo', instant).state).toBe('night_sleeping');
  });

  it('still reads the calendar edge itself', () => {
    expect(normalise_blanks(format_local_time('UTC', 8.64e15))).toBe('12:00 AM');
    expect(Number.isInteger(utc_offset_minutes('Asia/Tokyo', 8.64e15))).toBe(true);
    // Tokyo's local mean time, +9:18:59, at the calendar's first day.
    expect(utc_offset_minutes('Asia/Tokyo', -8.64e15)).toBe(559);
  });
});

describe('build_friend_view', () => {
  it('computes every display field from one instant', () => {
    const view = build_friend_view({
      id: 'k7q-tokyo',
      discordUserId: 'discord-k7q',
      friendName: 'Kai',
      cityName: 'Tokyo',
      ianaTimezone: 'Asia/Tokyo',
      birthMonth: 2,
      birthDay: 30,
    });
    expect(view).toMatchObject({
      friendId: 'k7q-tokyo',
      discordUserId: 'discord-k7q',
      name: 'Kai',
      avatarUrl: '',
      cityName: 'Tokyo',
      ianaTimezone: 'Asia/Tokyo',
      formattedOffset: '+9h',
      utcOffsetMinutes: 540,
    });
    const instant = view.currentLocalTimestamp;
    expect(view.formattedLocalTime).toBe(format_local_time('Asia/Tokyo', instant));
    expect(view.circadianInfo).toEqual(circadian_info('Asia/Tokyo', instant));
    expect(view.circadianState).toBe(view.circadianInfo.state);
    expect(view.birthday).toMatchObject({ month: 2, day: 30 });
  });

  it('takes friendId when id is empty, and falls back for a refused zone', () => {
    const view = build_friend_view({ id: '', friendId: 'f-1', friendName: 'Ana', cityName: 'Nowhere', ianaTimezone: 'Nowhere/City' });
    expect(view.friendId).toBe('f-1');
    expect(view.discordUserId).toBeNull();
    expect(view.formattedOffset).toBe('+0h');
    expect(view.formattedLocalTime).toBe('12:00 PM');
    expect(view.circadianInfo).toEqual(circadian_info('UTC', view.currentLocalTimestamp));
    expect(view.birthday.daysUntilBirthday).toBe(-1);
  });
});
