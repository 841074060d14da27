import { describe, expect, it } from 'vitest';
import { type AddressBookContact, build_contact_candidates, normalize_contact_name } from './contact_candidates';

const tokyo = { postalAddresses: [{ city: 'Tokyo', country: 'Japan' }] };

function only_candidate(contact: AddressBookContact) {
  const candidates = build_contact_candidates([contact]);
  expect(candidates).toHaveLength(1);
  return candidates[0];
}

describe('build_contact_candidates', () => {
  it('lays out every field twice, in the documented key order', () => {
    const candidate = only_candidate({
      identifier: 'ab-1',
      givenName: ' Hana ',
      familyName: 'Sato  ',
      birthday: { month: 4, day: 12, year: 1994 },
      ...tokyo,
    });
    expect(Object.entries(candidate)).toEqual([
      ['id', 'ab-1'],
      ['friend_name', 'Hana Sato'],
      ['friendName', 'Hana Sato'],
      ['birth_month', 4],
      ['birth_day', 12],
      ['birth_year', 1994],
      ['birthMonth', 4],
      ['birthDay', 12],
      ['birthYear', 1994],
      ['city_name', 'Tokyo'],
      ['cityName', 'Tokyo'],
      ['country_name', 'Japan'],
      ['countryName', 'Japan'],
      ['iana_timezone', 'Asia/Tokyo'],
      ['ianaTimezone', 'Asia/Tokyo'],
      ['discord_user_id', null],
      ['discordUserId', null],
      ['source', 'contacts'],
      ['raw_id', 'ab-1'],
    ]);
  });

  it.each([
    ['given, middle and family, trimmed', { givenName: ' Ana ', middleName: 'Maria', familyName: ' Silva' }, 'Ana Maria Silva'],
    ['blank and non-text parts skipped', { givenName: '  ', middleName: 42, familyName: 'Silva' }, 'Silva'],
    ['display name first among fall-backs', { displayName: ' Ana S. ', nickname: 'Nan', organizationName: 'Acme' }, 'Ana S.'],
    ['nickname when display name is blank', { displayName: ' ', nickname: 'Nan' }, 'Nan'],
    ['organisation last', { organizationName: 'Acme Corp' }, 'Acme Corp'],
    ['a fall-back that is not a text is absent', { displayName: { first: 'x' }, nickname: 7, organizationName: 'Acme' }, 'Acme'],
  ])('names a contact: %s', (_case, name, expected) => {
    expect(only_candidate({ ...name, city: 'Paris' }).friendName).toBe(expected);
  });

  it('names an organisation with only a city, with null birthday fields and the city zone', () => {
    expect(only_candidate({ organizationName: 'Acme', city: 'Berlin' })).toMatchObject({
      friend_name: 'Acme',
      birth_month: null,
      birth_day: null,
      birth_year: null,
      city_name: 'Berlin',
      country_name: null,
      iana_timezone: 'Europe/Berlin',
    });
  });

  it.each([
    ['record', { month: 7, day: 4, year: 1990 }, [7, 4, 1990]],
    ['record with year 0', { month: 7, day: 4, year: 0 }, [7, 4, null]],
    ['record with NaN year', { month: 7, day: 4, year: Number.NaN }, [7, 4, null]],
    ['record with a text year', { month: 7, day: 4, year: '1990' }, [7, 4, null]],
    ['record on 2/29 without a year', { month: 2, day: 29 }, [2, 29, null]],
    ['record on 2/29 of a leap year', { month: 2, day: 29, year: 1996 }, [2, 29, 1996]],
    ['text --12-31', '--12-31', [12, 31, null]],
    ['text --2/29', ' --2/29 ', [2, 29, null]],
    ['text 1990-07-04', '1990-07-04', [7, 4, 1990]],
    ['text 10/10', '10/10', [10, 10, null]],
    ['text March 5', 'March 5', [3, 5, null]],
    // Local midnight in the test zone (east of UTC) is the day before in UTC: the local day counts.
    ['date at local midnight', new Date(1994, 3, 12), [4, 12, 1994]],
    ['date late in the local evening', new Date(1994, 11, 31, 23, 30), [12, 31, 1994]],
  ])('reads the birthday from a %s', (_case, birthday, [month, day, year]) => {
    expect(only_candidate({ givenName: 'Ana', birthday })).toMatchObject({
      birth_month: month,
      birth_day: day,
      birth_year: year,
      birthMonth: month,
      birthDay: day,
      birthYear: year,
      city_name: null,
      country_name: null,
      iana_timezone: null,
    });
  });

  it.each([
    ['empty text', ''],
    ['zero', 0],
    ['false', false],
    ['null', null],
    ['invalid date', new Date(Number.NaN)],
    ['record with month 2 and day 31', { month: 2, day: 31 }],
    ['record with 2/29 of a common year', { month: 2, day: 29, year: 1990 }],
    ['record with month as text', { month: '2', day: 3 }],
    ['record with a fractional day', { month: 2, day: 3.5 }],
    ['record with a fractional year', { month: 2, day: 3, year: 1990.5 }],
    ['record with month 13', { month: 13, day: 1 }],
    ['record without a day', { month: 5 }],
    ['list', [5, 1]],
    ['text --13-01', '--13-01'],
    ['text --02-31', '--02-31'],
    ['text of words alone', 'tbd'],
    ['number', 19900704],
  ])('finds no birthday in a %s', (_case, birthday) => {
    // With neither a birthday nor a city the contact is left out.
    expect(build_contact_candidates([{ givenName: 'Ana', birthday: birthday as AddressBookContact['birthday'] }])).toEqual([]);
    expect(only_candidate({ givenName: 'Ana', birthday: birthday as AddressBookContact['birthday'], city: 'Paris' }).birth_month).toBeNull();
  });

  it.each([
    ['first address with a city', { postalAddresses: [{ city: ' ', country: 'X' }, { city: ' Seoul ', country: ' Korea ' }] }, ['Seoul', 'Korea']],
    ['ISO code when the country is blank', { postalAddresses: [{ city: 'Seoul', country: '', isoCountryCode: 'KR' }] }, ['Seoul', 'KR']],
    ['addresses when postalAddresses is absent', { addresses: [{ city: 'Dubai' }] }, ['Dubai', null]],
    ['an empty postalAddresses hides addresses', { postalAddresses: [], addresses: [{ city: 'Dubai' }], city: 'Paris', country: 'France' }, ['Paris', 'France']],
    ['contact city when no address has one', { postalAddresses: [{ country: 'Japan' }], city: 'Osaka' }, ['Osaka', null]],
    ['non-text address fields and records are absent', { postalAddresses: [null, { city: 5 }, { city: 'Lima', country: ['Peru'] }] }, ['Lima', null]],
    ['non-text contact city is absent', { city: { name: 'Paris' }, country: 'France' }, [null, null]],
  ])('takes the place from the %s', (_case, place, [city, country]) => {
    const candidates = build_contact_candidates([{ givenName: 'Ana', birthday: '10/10', ...place }]);
    expect(candidates[0]).toMatchObject({ city_name: city, cityName: city, country_name: country, countryName: country });
  });

  it('resolves a city that is no alias and no zone to UTC', () => {
    expect(only_candidate({ givenName: 'Ana', city: 'Springfield' }).ianaTimezone).toBe('UTC');
  });

  it('leaves out contacts without a name or without both birthday and city, keeping order and repeats', () => {
    const candidates = build_contact_candidates([
      { givenName: 'Ana', city: 'Paris' },
      { givenName: '   ', birthday: '10/10', city: 'Paris' },
      { givenName: 'Bo' },
      null,
      'Ana',
      { givenName: 'Ana', birthday: '1/2' },
    ]);
    expect(candidates.map((c) => [c.friendName, c.cityName, c.birthMonth])).toEqual([
      ['Ana', 'Paris', null],
      ['Ana', null, 1],
    ]);
  });

  it.each([[undefined], [null], ['contacts'], [{ 0: { givenName: 'Ana', city: 'Paris' }, length: 1 }], [42]])(
    'gives an empty list for %j',
    (input) => {
      expect(build_contact_candidates(input)).toEqual([]);
    },
  );

  it.each([
    [{ id: 'a', identifier: 'b' }, 'a'],
    [{ identifier: 'b' }, 'b'],
    [{ id: '', identifier: 'b' }, 'b'],
    [{}, undefined],
  ])('takes the id from %j', (ids, expected) => {
    const candidate = only_candidate({ givenName: 'Ana', city: 'Paris', ...ids });
    expect([candidate.id, candidate.raw_id]).toEqual([expected, expected]);
  });
});

describe('normalize_contact_name', () => {
  it.each([
    [undefined, ''],
    ['', ''],
    ['  Ana\t  Maria\nSILVA ', 'ana maria silva'],
  ])('%j gives %j', (name, expected) => {
    expect(normalize_contact_name(name)).toBe(expected);
  });
});
