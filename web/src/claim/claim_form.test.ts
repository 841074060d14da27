import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { submit_claim } from '../net/rest_client';
import { days_in_month } from '../time/birthday';
import {
  DEMO_INVITER_NAME,
  build_friend_card_claim,
  card_link,
  city_options,
  claim_token_or_manual,
  fit_day_to_month,
  names_from_lookup,
  preset_city,
  read_platform_zone,
} from './claim_form';

describe('preset_city', () => {
  it.each([
    ['America/New_York', 'New york'],
    ['America/Los_Angeles', 'Los angeles'],
    ['America/Sao_Paulo', 'Saopaulo'],
    ['Europe/Berlin', 'Berlin'],
    ['America/Argentina/Buenos_Aires', 'Buenos Aires'],
    ['Asia/Kolkata', 'Kolkata'],
    ['America/Port_of_Spain', 'Port of Spain'],
    ['UTC', 'UTC'],
    ['Etc/', 'Tokyo'],
    ['', 'Tokyo'],
    [undefined, 'Tokyo'],
  ])('zone %j presets %j', (zone, city) => {
    expect(preset_city(zone)).toBe(city);
  });

  it('reads no zone from a platform that cannot tell', () => {
    vi.spyOn(Intl, 'DateTimeFormat').mockImplementation(() => {
      throw new RangeError('no zone data');
    });
    expect(preset_city(read_platform_zone())).toBe('Tokyo');
  });
});

describe('city_options', () => {
  it('lists a city outside the twelve first, under its own text', () => {
    const options = city_options('New york');
    expect(options).toHaveLength(13);
    expect(options[0]).toEqual({ value: 'New york', label: 'New york' });
    expect(options[4]).toEqual({ value: 'New York', label: 'New York, USA (EST/EDT · -4h)' });
  });

  it('keeps the twelve as they are for a listed city', () => {
    expect(city_options('Berlin').map((option) => option.value)).toEqual([
      'Tokyo',
      'Taipei',
      'London',
      'New York',
      'San Francisco',
      'Los Angeles',
      'Chicago',
      'Berlin',
      'Paris',
      'Singapore',
      'Seoul',
      'Sydney',
    ]);
  });
});

describe('names_from_lookup', () => {
  const current = { inviterName: 'Rowan', friendName: 'Aiko' };

  it.each([
    ['both names', { inviterName: 'Lena', suggestedName: 'Mika' }, { inviterName: 'Lena', friendName: 'Mika' }],
    ['no inviterName', { suggestedName: 'Mika' }, { inviterName: DEMO_INVITER_NAME, friendName: 'Mika' }],
    ['empty names', { inviterName: '', suggestedName: '' }, { inviterName: DEMO_INVITER_NAME, friendName: 'Aiko' }],
    ['names that are not texts', { inviterName: 7, suggestedName: ['Mika'] }, { inviterName: DEMO_INVITER_NAME, friendName: 'Aiko' }],
    ['a list', ['Lena'], { inviterName: DEMO_INVITER_NAME, friendName: 'Aiko' }],
    ['null', null, { inviterName: DEMO_INVITER_NAME, friendName: 'Aiko' }],
  ])('an answer with %s', (_case, answer, names) => {
    expect(names_from_lookup(answer, current)).toEqual(names);
  });

  it('keeps a friend name that an earlier answer suggested', () => {
    expect(names_from_lookup({ inviterName: 'Lena' }, { inviterName: 'Lena', friendName: 'Mika' }).friendName).toBe('Mika');
  });
});

describe('the claim as it goes out', () => {
  let fetch_mock = vi.fn<typeof fetch>();

  beforeEach(() => {
    fetch_mock = vi.fn<typeof fetch>(async () => new Response('{"ok":true}', { status: 200 }));
    vi.stubGlobal('fetch', fetch_mock);
  });

  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it.each([
    ['', 'Mika', '/api/claim/manual-claim', '{"friendName":"Mika","cityName":"New york","birthMonth":2,"birthDay":29}'],
    ['abc', 'Mika', '/api/claim/abc', '{"friendName":"Mika","cityName":"New york","birthMonth":2,"birthDay":29}'],
    ['../friends', 'Mika', '/api/claim/..%2Ffriends', '{"friendName":"Mika","cityName":"New york","birthMonth":2,"birthDay":29}'],
    ['abc', '', '/api/claim/abc', '{"friendName":"Overseas Friend","cityName":"New york","birthMonth":2,"birthDay":29}'],
  ])('token %j, friend %j: POST %s', async (token, friendName, path, body) => {
    await submit_claim(claim_token_or_manual(token), build_friend_card_claim(friendName, 'New york', 2, 29));
    expect(fetch_mock).toHaveBeenCalledOnce();
    const [address, init] = fetch_mock.mock.calls[0];
    expect(address).toBe(path);
    expect(init?.method).toBe('POST');
    expect(init?.body).toBe(body);
  });
});

describe('card_link', () => {
  it.each([
    ['Mika', 'https://quorvant.app/c/mika'],
    ['Mary Ann', 'https://quorvant.app/c/mary%20ann'],
    ['Zoë #1?/x', 'https://quorvant.app/c/zo%C3%AB%20%231%3F%2Fx'],
    ['', 'https://quorvant.app/c/friend'],
  ])('%j links to %s', (name, link) => {
    expect(card_link(name)).toBe(link);
  });
});

describe('birth days', () => {
  it.each([
    [1, 31],
    [2, 29],
    [4, 30],
    [6, 30],
    [9, 30],
    [11, 30],
    [12, 31],
  ])('month %i offers %i days', (month, days) => {
    expect(days_in_month(month)).toBe(days);
  });

  it.each([
    [31, 2, 29],
    [31, 4, 30],
    [30, 2, 29],
    [10, 2, 10],
    [31, 12, 31],
  ])('day %i in a newly chosen month %i becomes %i', (day, month, fitted) => {
    expect(fit_day_to_month(day, month)).toBe(fitted);
  });
});
