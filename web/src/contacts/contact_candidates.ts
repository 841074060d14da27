import { is_record } from '../lib/json_record';
import { type ParsedBirthday, parse_birthday_text } from '../time/birthday';
import { resolve_time_zone } from '../time/friend_time';

/** An address as the iOS and Android contact stores hand it over. */
export interface AddressRecord {
  city?: unknown;
  country?: unknown;
  isoCountryCode?: unknown;
}

export interface BirthdayRecord {
  month?: unknown;
  day?: unknown;
  year?: unknown;
}

/**
 * A contact as the platforms' contact stores name its fields. Address books hold
 * whatever their users and sync tools put there, so every field is read defensively.
 */
export interface AddressBookContact {
  givenName?: unknown;
  middleName?: unknown;
  familyName?: unknown;
  displayName?: unknown;
  nickname?: unknown;
  organizationName?: unknown;
  birthday?: Date | BirthdayRecord | string | number | boolean | null;
  postalAddresses?: unknown;
  addresses?: unknown;
  city?: unknown;
  country?: unknown;
  id?: unknown;
  identifier?: unknown;
}

/** Each field twice, snake and camel case, for consumers of either convention. */
export interface ContactCandidate {
  id: string | undefined;
  friend_name: string;
  friendName: string;
  birth_month: number | null;
  birth_day: number | null;
  birth_year: number | null;
  birthMonth: number | null;
  birthDay: number | null;
  birthYear: number | null;
  city_name: string | null;
  cityName: string | null;
  country_name: string | null;
  countryName: string | null;
  iana_timezone: string | null;
  ianaTimezone: string | null;
  discord_user_id: null;
  discordUserId: null;
  source: 'contacts';
  raw_id: string | undefined;
}

interface Place {
  city: string;
  country: string | null;
}

function non_blank(value: unknown): string | undefined {
  if (typeof value !== 'string') return undefined;
  const trimmed = value.trim();
  return trimmed === '' ? undefined : trimmed;
}

export function contact_display_name(contact: AddressBookContact): string | undefined {
  const parts = [contact.givenName, contact.middleName, contact.familyName].map(non_blank).filter((part) => part !== undefined);
  if (parts.length > 0) return parts.join(' ');
  return non_blank(contact.displayName) ?? non_blank(contact.nickname) ?? non_blank(contact.organizationName);
}

function is_real_date(month: number, day: number, year: number | undefined): boolean {
  if (month < 1 || month > 12 || day < 1) return false;
  // Without a year February keeps its leap day: a 2/29 birthday is real.
  const lastDay = new Date(Date.UTC(2000, month, 0));
  if (year !== undefined) lastDay.setUTCFullYear(year, month, 0);
  return day <= lastDay.getUTCDate();
}

function birthday_from_record(record: Record<string, unknown>): ParsedBirthday | undefined {
  const { month, day, year } = record;
  if (!Number.isInteger(month) || !Number.isInteger(day)) return undefined;
  // NaN stands for "no year" in some exports; any other number must be a whole year.
  const hasYear = typeof year === 'number' && !Number.isNaN(year);
  if (hasYear && !Number.isInteger(year)) return undefined;
  const givenYear = hasYear && year !== 0 ? (year as number) : undefined;
  if (!is_real_date(month as number, day as number, givenYear)) return undefined;
  return givenYear === undefined ? { month: month as number, day: day as number } : { month: month as number, day: day as number, year: givenYear };
}

// vCard's year-less form, as Android exports it: "--MM-DD".
const YEARLESS_FORM = /^--(\d{1,2}[-/.]\d{1,2})$/;

function birthday_from_text(text: string): ParsedBirthday | undefined {
  const trimmed = text.trim();
  const yearless = YEARLESS_FORM.exec(trimmed);
  // The rest is exactly the text parser's month-first short form, so it decides alone.
  return (yearless ? parse_birthday_text(yearless[1]) : parse_birthday_text(trimmed)) ?? undefined;
}

export function contact_birthday(contact: AddressBookContact): ParsedBirthday | undefined {
  const birthday: unknown = contact.birthday;
  if (!birthday) return undefined;
  if (birthday instanceof Date) {
    if (Number.isNaN(birthday.getTime())) return undefined;
    // Contact stores hand a birthday over as local midnight: the day the address book shows is the local one.
    const year = birthday.getFullYear();
    return { month: birthday.getMonth() + 1, day: birthday.getDate(), ...(year !== 0 && { year }) };
  }
  if (typeof birthday === 'string') return birthday_from_text(birthday);
  if (is_record(birthday)) return birthday_from_record(birthday);
  return undefined;
}

function address_list(contact: AddressBookContact): unknown[] {
  const list = contact.postalAddresses ?? contact.addresses;
  return Array.isArray(list) ? list : [];
}

export function contact_place(contact: AddressBookContact): Place | undefined {
  for (const address of address_list(contact)) {
    if (!is_record(address)) continue;
    const city = non_blank(address.city);
    if (city !== undefined) return { city, country: non_blank(address.country) ?? non_blank(address.isoCountryCode) ?? null };
  }
  const city = non_blank(contact.city);
  return city === undefined ? undefined : { city, country: non_blank(contact.country) ?? null };
}

function contact_id(contact: AddressBookContact): string | undefined {
  for (const value of [contact.id, contact.identifier]) {
    if (typeof value === 'string' && value !== '') return value;
  }
  return undefined;
}

function build_candidate(contact: AddressBookContact): ContactCandidate | undefined {
  const name = contact_display_name(contact);
  if (name === undefined) return undefined;
  const birthday = contact_birthday(contact);
  const place = contact_place(contact);
  if (birthday === undefined && place === undefined) return undefined;
  const month = birthday?.month ?? null;
  const day = birthday?.day ?? null;
  const year = birthday?.year || null;
  const city = place?.city ?? null;
  const country = place?.country ?? null;
  const zone = city === null ? null : resolve_time_zone(city);
  const id = contact_id(contact);
  return {
    id,
    friend_name: name,
    friendName: name,
    birth_month: month,
    birth_day: day,
    birth_year: year,
    birthMonth: month,
    birthDay: day,
    birthYear: year,
    city_name: city,
    cityName: city,
    country_name: country,
    countryName: country,
    iana_timezone: zone,
    ianaTimezone: zone,
    discord_user_id: null,
    discordUserId: null,
    source: 'contacts',
    raw_id: id,
  };
}

/** One candidate per contact with a name and at least a birthday or a city; nothing is merged. */
export function build_contact_candidates(contacts: unknown): ContactCandidate[] {
  if (!Array.isArray(contacts)) return [];
  const candidates: ContactCandidate[] = [];
  for (const contact of contacts) {
    if (!is_record(contact)) continue;
    const candidate = build_candidate(contact as AddressBookContact);
    if (candidate) candidates.push(candidate);
  }
  return candidates;
}

export function normalize_contact_name(name: string | null | undefined): string {
  if (!name) return '';
  return name.trim().toLowerCase().replace(/\s+/g, ' ');
}
