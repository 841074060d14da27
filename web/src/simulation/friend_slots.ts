import type { FriendView } from '../time/friend_view';
import { SIMULATION_DEMO_FRIENDS } from './demo_friends';
import type { ContextMode } from './simulation_state';

export type FriendSlots = readonly [FriendView, FriendView, FriendView];

const GLANCE_KEY_WORD = 'zev';

/** A demo friend's key word is its first name in lower case, the head of its id. */
function key_word(friend: FriendView): string {
  return friend.name.toLowerCase();
}

function first_with_key(friends: readonly FriendView[], word: string): FriendView | undefined {
  // Records from the bus may lack an id; such a friend matches no key word.
  return friends.find((friend) => typeof friend.friendId === 'string' && friend.friendId.includes(word));
}

/**
 * The glance friend and the two others, matched by key word, then by position, then the demo
 * friends; one active friend may fill two slots, as the demonstration allows.
 */
export function derive_friend_slots(activeFriends: readonly FriendView[] | undefined): FriendSlots {
  const friends = activeFriends ?? [];
  const [demo1, demo2, demo3] = SIMULATION_DEMO_FRIENDS;
  return [
    first_with_key(friends, GLANCE_KEY_WORD) ?? friends[0] ?? demo1,
    first_with_key(friends, key_word(demo2)) ?? friends[1] ?? demo2,
    first_with_key(friends, key_word(demo3)) ?? demo3,
  ];
}

export function hud_friends_for(mode: ContextMode, slots: FriendSlots): FriendView[] {
  if (mode === 'group_voice') return [...slots];
  if (mode === 'one_on_one_zev') return [slots[0]];
  return [];
}
