import { as_text } from '../lib/json_record';
import { type FriendView, type RawFriendRecord, build_friend_view } from '../time/friend_view';

export type VaultFriend = FriendView | RawFriendRecord;

/** A squad profile is a FriendView as the directory holds it; some carry the store's `id` too. */
export type SquadProfile = Partial<FriendView> & { id?: string };

function non_empty(text: string | null | undefined): text is string {
  return typeof text === 'string' && text !== '';
}

function vault_keys(friend: VaultFriend): string[] {
  const keys: string[] = [];
  if (non_empty(friend.discordUserId)) keys.push(friend.discordUserId);
  const id = 'id' in friend ? friend.id : undefined;
  if (non_empty(id)) keys.push(id);
  else if (non_empty(friend.friendId)) keys.push(friend.friendId);
  return keys;
}

function is_computed_view(friend: VaultFriend): friend is FriendView {
  return 'formattedLocalTime' in friend && 'circadianInfo' in friend;
}

function squad_key(profile: SquadProfile): string | undefined {
  if (non_empty(profile.discordUserId)) return profile.discordUserId;
  if (non_empty(profile.id)) return profile.id;
  return non_empty(profile.friendId) ? profile.friendId : undefined;
}

/** The friends the HUD shows, vault matches first, then squad matches. */
export function select_hud_friends(
  participants: readonly string[] | null | undefined,
  vaultFriends: readonly VaultFriend[] = [],
  squadProfiles: readonly SquadProfile[] = [],
  activeFriends: readonly FriendView[] = [],
): FriendView[] {
  if (participants === null || participants === undefined) return [...activeFriends];
  if (participants.length === 0) return [];
  const inCall = new Set(participants);
  const result: FriendView[] = [];
  for (const friend of vaultFriends) {
    if (!vault_keys(friend).some((key) => inCall.has(key))) continue;
    result.push(is_computed_view(friend) ? friend : build_friend_view(friend as RawFriendRecord));
  }
  for (const profile of squadProfiles) {
    const key = squad_key(profile);
    if (key === undefined || !inCall.has(key)) continue;
    if (result.some((view) => view.discordUserId === key || view.friendId === key)) continue;
    if ('formattedLocalTime' in profile) result.push(profile as FriendView);
  }
  return result;
}

/**
 * React keys for a friend list in which the same friend may stand twice, or whose ids may
 * themselves look like a suffixed key ("a", "a", "a#1"): every key is unique.
 */
export function hud_row_keys(friends: readonly FriendView[]): string[] {
  const taken = new Set<string>();
  return friends.map((friend) => {
    const id = as_text(friend.friendId);
    let key = id;
    for (let n = 1; taken.has(key); n += 1) key = `${id}#${n}`;
    taken.add(key);
    return key;
  });
}
