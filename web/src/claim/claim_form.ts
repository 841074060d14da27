import { is_record } from '../lib/json_record';
import { MONTH_NAMES, days_in_month } from '../time/birthday';
import { city_alias_for_zone } from '../time/city_zone_aliases';
import { is_accepted_time_zone, resolve_time_zone } from '../time/friend_time';

/** Where the product lives on the public web; card and download links start here. */
export const PRODUCT_WEB_ADDRESS = 'https://quorvant.app';

export const DOWNLOAD_LINK = `${PRODUCT_WEB_ADDRESS}/download`;

/** The claim of a card without an invitation token goes here. */
export const MANUAL_CLAIM_TOKEN = 'manual-claim';

export const DEFAULT_CITY = 'Tokyo';

/** Shown until an invitation lookup names the real people. */
export const DEMO_INVITER_NAME = 'Rowan';
export const DEMO_FRIEND_NAME = 'Aiko';
export const DEMO_HANDLE = '@aiko.wanders';
export const DEMO_AVATAR_URL = 'https://i.pravatar.cc/128?img=5';

/** What a friend leaves in the inviter's companion: month and day, never a year. */
export interface FriendCardClaim {
  friendName: string;
  cityName: string;
  birthMonth: number;
  birthDay: number;
}

export interface CityOption {
  value: string;
  label: string;
}

// The labels are fixed texts, not computed from the zone.
export const CLAIM_CITIES: readonly CityOption[] = [
  { value: 'Tokyo', label: 'Tokyo, Japan (JST · +9h)' },
  { value: 'Taipei', label: 'Taipei, Taiwan (CST · +8h)' },
  { value: 'London', label: 'London, UK (GMT/BST · +1h)' },
  { value: 'New York', label: 'New York, USA (EST/EDT · -4h)' },
  { value: 'San Francisco', label: 'San Francisco, USA (PST/PDT · -7h)' },
  { value: 'Los Angeles', label: 'Los Angeles, USA (PST/PDT · -7h)' },
  { value: 'Chicago', label: 'Chicago, USA (CST/CDT · -5h)' },
  { value: 'Berlin', label: 'Berlin, Germany (CET · +2h)' },
  { value: 'Paris', label: 'Paris, France (CET · +2h)' },
  { value: 'Singapore', label: 'Singapore (SGT · +8h)' },
  { value: 'Seoul', label: 'Seoul, South Korea (KST · +9h)' },
  { value: 'Sydney', label: 'Sydney, Australia (AEST · +10h)' },
];

/**
 * The city list for a held city: a preset city outside the twelve is listed first with its own
 * text, so the list shows the city that a claim would send.
 */
export function city_options(city: string): readonly CityOption[] {
  if (CLAIM_CITIES.some((option) => option.value === city)) return CLAIM_CITIES;
  return [{ value: city, label: city }, ...CLAIM_CITIES];
}

export const MONTH_OPTIONS: readonly { value: number; label: string }[] = MONTH_NAMES.map((name, index) => ({
  value: index + 1,
  label: `${name} (${index + 1})`,
}));

/**
 * The day shown for the chosen day in a month: a day the month lacks shows as its last day (no
 * year is asked for, so February keeps its leap day). The chosen day itself is kept, so a later,
 * longer month shows it again.
 */
export function fit_day_to_month(day: number, month: number): number {
  return Math.min(day, days_in_month(month));
}

/**
 * The city a friend most likely lives in, from the platform's zone name: the alias table's city
 * for that zone, else the zone's last segment.
 */
export function preset_city(zone: string | undefined): string {
  if (!zone) return DEFAULT_CITY;
  const alias = city_alias_for_zone(zone);
  if (alias !== undefined) return alias.charAt(0).toUpperCase() + alias.slice(1);
  const segment = zone.slice(zone.lastIndexOf('/') + 1).replaceAll('_', ' ');
  return segment === '' ? DEFAULT_CITY : segment;
}

/** The platform's own zone name, or undefined when the platform cannot tell. */
export function read_platform_zone(): string | undefined {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone;
  } catch {
    return undefined;
  }
}

/** The preset city and the platform zone it was read from. */
export interface CityPreset {
  city: string;
  zone: string | undefined;
}

export function read_city_preset(): CityPreset {
  const zone = read_platform_zone();
  return { city: preset_city(zone), zone };
}

/**
 * The zone the preview shows for the held city. A preset city outside the list stands for the
 * platform's own zone, which its name may not lead back to: Asia/Calcutta presets "Calcutta",
 * Etc/GMT+5 presets "GMT+5".
 */
export function preview_zone(city: string, preset: CityPreset): string {
  const listed = CLAIM_CITIES.some((option) => option.value === city);
  if (!listed && city === preset.city && preset.zone !== undefined && is_accepted_time_zone(preset.zone)) return preset.zone;
  return resolve_time_zone(city);
}

export interface InvitationNames {
  inviterName: string;
  friendName: string;
}

function non_empty_text(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

/** Reads the names an invitation lookup answered with; the server's answer is not trusted to be an object. */
export function names_from_lookup(answer: unknown, current: InvitationNames): InvitationNames {
  const fields = is_record(answer) ? answer : {};
  return {
    inviterName: non_empty_text(fields.inviterName) ?? DEMO_INVITER_NAME,
    friendName: non_empty_text(fields.suggestedName) ?? current.friendName,
  };
}

export function claim_token_or_manual(token: string): string {
  return token === '' ? MANUAL_CLAIM_TOKEN : token;
}

export function build_friend_card_claim(
  friendName: string,
  cityName: string,
  birthMonth: number,
  birthDay: number,
): FriendCardClaim {
  return { friendName: friendName === '' ? 'Overseas Friend' : friendName, cityName, birthMonth, birthDay };
}

export function card_link(friendName: string): string {
  return `${PRODUCT_WEB_ADDRESS}/c/${encodeURIComponent(friendName.toLowerCase() || 'friend')}`;
}

/** The message of a failed request, whatever was thrown. */
export function failure_message(reason: unknown): string {
  return reason instanceof Error ? reason.message : String(reason);
}
