import { fetch_friends } from '../net/rest_client';
import type { FriendView } from '../time/friend_view';
import { FALLBACK_ROSTER } from './fallback_roster';
import { as_friend_views } from './friend_records';

export type RosterFilter = 'all' | 'awake' | 'sleeping';

/** The user's friends, or the fallback roster when the server gives no list. */
export async function load_roster(userId: string): Promise<FriendView[]> {
  try {
    return as_friend_views(await fetch_friends(userId)) ?? [...FALLBACK_ROSTER];
  } catch {
    // Offline, an error status or an unreadable answer: the demo friends stand in, without a notice.
    return [...FALLBACK_ROSTER];
  }
}

const FILTER_STATE: Record<RosterFilter, string | null> = { all: null, awake: 'day_awake', sleeping: 'night_sleeping' };

/** Friends whose name or city holds the search text and that pass the filter, in list order. */
export function visible_friends(friends: readonly FriendView[], search: string, filter: RosterFilter): FriendView[] {
  const needle = search.toLowerCase();
  const state = FILTER_STATE[filter];
  return friends.filter(
    (friend) =>
      (friend.name.toLowerCase().includes(needle) || friend.cityName.toLowerCase().includes(needle)) &&
      (state === null || friend.circadianState === state),
  );
}
