import type { AddressBookContact } from './contact_candidates';
import type { ExistingFriend } from './sheet_entries';

/** Stands in for the phone's address book wherever the page demonstrates the import. */
export const DEMO_ADDRESS_BOOK: readonly AddressBookContact[] = [
  {
    identifier: 'demo-contact-hana',
    givenName: 'Hana',
    familyName: 'Sato',
    birthday: { month: 4, day: 12, year: 1994 },
    postalAddresses: [{ city: 'Tokyo', country: 'Japan', isoCountryCode: 'JP' }],
  },
  {
    identifier: 'demo-contact-diego',
    givenName: 'Diego',
    familyName: 'Alvarez',
    birthday: { month: 8, day: 27, year: 1991 },
    postalAddresses: [{ city: 'Sao Paulo', country: 'Brazil', isoCountryCode: 'BR' }],
  },
  {
    identifier: 'demo-contact-freya',
    givenName: 'Freya',
    familyName: 'Lindqvist',
    birthday: { month: 12, day: 3, year: 1996 },
    postalAddresses: [{ city: 'Amsterdam', country: 'Netherlands', isoCountryCode: 'NL' }],
  },
  {
    identifier: 'demo-contact-omar',
    givenName: 'Omar',
    familyName: 'Haddad',
    birthday: { month: 2, day: 19, year: 1989 },
    postalAddresses: [{ city: 'Dubai', country: 'United Arab Emirates', isoCountryCode: 'AE' }],
  },
];

// First names only, so that no demo contact starts out as already saved.
export const DEMO_SHEET_EXISTING_FRIENDS: readonly ExistingFriend[] = [{ friendName: 'Hana', cityName: 'Tokyo' }];

export const DEMO_ROSTER_EXISTING_FRIENDS: readonly ExistingFriend[] = [
  { friendName: 'Hana', cityName: 'Tokyo' },
  { friendName: 'Omar', cityName: 'Dubai' },
];
