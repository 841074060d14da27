import { describe, expect, it } from 'vitest';
import { friend_view } from '../test/friends';
import type { FriendView } from '../time/friend_view';
import { DEMO_FRIEND_LIN, DEMO_FRIEND_MAYA, DEMO_FRIEND_ZEV } from './demo_friends';
import { derive_friend_slots, hud_friends_for } from './friend_slots';

const kai = friend_view({ friendId: 'kai-osaka', name: 'Kai' });
const ana = friend_view({ friendId: 'ana-lima', name: 'Ana' });
const zevParis = friend_view({ friendId: 'zev-paris', name: 'Zev P' });
const mayaOslo = friend_view({ friendId: 'maya-oslo', name: 'Maya O' });
const linRome = friend_view({ friendId: 'lin-rome', name: 'Lin R' });
const noId = { ...friend_view({ name: 'Nobody' }), friendId: undefined } as unknown as FriendView;

describe('derive_friend_slots', () => {
  it.each<[string, FriendView[] | undefined, FriendView[]]>([
    ['no list: the three demo friends', undefined, [DEMO_FRIEND_ZEV, DEMO_FRIEND_MAYA, DEMO_FRIEND_LIN]],
    ['an empty list: the three demo friends', [], [DEMO_FRIEND_ZEV, DEMO_FRIEND_MAYA, DEMO_FRIEND_LIN]],
    ['key words win over position', [kai, linRome, mayaOslo, zevParis], [zevParis, mayaOslo, linRome]],
    ['by position, slot 3 never takes a positional friend', [kai, ana, friend_view({ friendId: 'bo-x' })], [kai, ana, DEMO_FRIEND_LIN]],
    ['one friend that fills two slots: key word of slot 2, position of slot 1', [mayaOslo], [mayaOslo, mayaOslo, DEMO_FRIEND_LIN]],
    ['letter case counts in the key word', [friend_view({ friendId: 'ZEV-x' }), ana], [friend_view({ friendId: 'ZEV-x' }), ana, DEMO_FRIEND_LIN]],
    ['a friend without an id matches no key word but keeps its position', [noId, zevParis], [zevParis, zevParis, DEMO_FRIEND_LIN]],
    ['a friend without an id still fills slot 1 by position', [noId], [noId, DEMO_FRIEND_MAYA, DEMO_FRIEND_LIN]],
  ])('%s', (_case, active, expected) => {
    expect(derive_friend_slots(active)).toEqual(expected);
  });
});

describe('hud_friends_for', () => {
  const slots = derive_friend_slots([]);
  it.each([
    ['group_voice', 3],
    ['one_on_one_zev', 1],
    ['idle_alone', 0],
  ] as const)('%s shows %i friends', (mode, count) => {
    const shown = hud_friends_for(mode, slots);
    expect(shown).toHaveLength(count);
    expect(shown).toEqual(slots.slice(0, count));
  });
});
