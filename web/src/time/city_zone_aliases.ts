/** Cities people type, lower-cased, to the zone they live in. Order matters for the reverse lookup. */
export const CITY_ZONE_ALIASES: ReadonlyMap<string, string> = new Map([
  ['tokyo', 'Asia/Tokyo'],
  ['taipei', 'Asia/Taipei'],
  ['london', 'Europe/London'],
  ['new york', 'America/New_York'],
  ['nyc', 'America/New_York'],
  ['los angeles', 'America/Los_Angeles'],
  ['la', 'America/Los_Angeles'],
  ['san francisco', 'America/Los_Angeles'],
  ['sf', 'America/Los_Angeles'],
  ['seattle', 'America/Los_Angeles'],
  ['chicago', 'America/Chicago'],
  ['austin', 'America/Chicago'],
  ['toronto', 'America/Toronto'],
  ['vancouver', 'America/Vancouver'],
  ['paris', 'Europe/Paris'],
  ['berlin', 'Europe/Berlin'],
  ['amsterdam', 'Europe/Amsterdam'],
  ['singapore', 'Asia/Singapore'],
  ['sydney', 'Australia/Sydney'],
  ['melbourne', 'Australia/Melbourne'],
  ['auckland', 'Pacific/Auckland'],
  ['seoul', 'Asia/Seoul'],
  ['hong kong', 'Asia/Hong_Kong'],
  ['dubai', 'Asia/Dubai'],
  ['honolulu', 'Pacific/Honolulu'],
  ['saopaulo', 'America/Sao_Paulo'],
  ['sao paulo', 'America/Sao_Paulo'],
]);

/** The first city key, in table order, whose zone is exactly `zone`. */
export function city_alias_for_zone(zone: string): string | undefined {
  for (const [city, aliasZone] of CITY_ZONE_ALIASES) {
    if (aliasZone === zone) return city;
  }
  return undefined;
}
