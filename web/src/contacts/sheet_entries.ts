import { type ContactCandidate, normalize_contact_name } from './contact_candidates';

/** A friend the user already has, under whichever name key its source uses. */
export interface ExistingFriend {
  friendName?: unknown;
  friend_name?: unknown;
  name?: unknown;
  [key: string]: unknown;
}

export interface SheetEntry {
  candidate: ContactCandidate;
  uniqueKey: string;
  isDuplicate: boolean;
}

export function candidate_name(candidate: ContactCandidate): string {
  return candidate.friend_name || candidate.friendName || '';
}

function existing_friend_name(friend: ExistingFriend): string | undefined {
  const name = friend.friendName ?? friend.friend_name ?? friend.name;
  return typeof name === 'string' ? name : undefined;
}

export function existing_friend_names(friends: readonly ExistingFriend[]): Set<string> {
  const names = new Set<string>();
  for (const friend of friends) {
    const name = existing_friend_name(friend);
    if (name !== undefined) names.add(normalize_contact_name(name));
  }
  return names;
}

export function build_sheet_entries(candidates: readonly ContactCandidate[], existingNames: ReadonlySet<string>): SheetEntry[] {
  return candidates.map((candidate, index) => {
    const normalised = normalize_contact_name(candidate_name(candidate));
    return {
      candidate,
      // Contacts without a store id still need a key that survives a search.
      uniqueKey: candidate.raw_id || candidate.id || `${normalised}_${index}`,
      isDuplicate: existingNames.has(normalised),
    };
  });
}

/** Everything the user does not have yet; duplicates may still be picked by hand. */
export function initial_selection(entries: readonly SheetEntry[]): Set<string> {
  return new Set(entries.filter((entry) => !entry.isDuplicate).map((entry) => entry.uniqueKey));
}

export function are_all_selected(entries: readonly SheetEntry[], selected: ReadonlySet<string>): boolean {
  return entries.length > 0 && entries.every((entry) => selected.has(entry.uniqueKey));
}

export function selected_candidates(entries: readonly SheetEntry[], selected: ReadonlySet<string>): ContactCandidate[] {
  return entries.filter((entry) => selected.has(entry.uniqueKey)).map((entry) => entry.candidate);
}

export function search_entries(entries: readonly SheetEntry[], search: string): readonly SheetEntry[] {
  if (search.trim() === '') return entries;
  const needle = search.toLowerCase();
  return entries.filter(({ candidate }) => {
    const city = candidate.city_name || candidate.cityName || '';
    return candidate_name(candidate).toLowerCase().includes(needle) || city.toLowerCase().includes(needle);
  });
}

export function toggled(selected: ReadonlySet<string>, key: string): Set<string> {
  const next = new Set(selected);
  if (next.has(key)) next.delete(key);
  else next.add(key);
  return next;
}
