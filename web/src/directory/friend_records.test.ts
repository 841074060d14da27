import { describe, expect, it } from 'vitest';
import { read_context_event } from '../net/context_event';
import { frame_text } from '../test/context_event';
import { friend_view } from '../test/friends';
import type { FriendView } from '../time/friend_view';
import { as_friend_views } from './friend_records';

const BIRTHDAY = { month: 5, day: 2, daysUntilBirthday: 1, isToday: false, badgeLabel: '🎂 in 1d' };
const zev = friend_view({ friendId: 'zev-x', name: 'Zev X', birthday: BIRTHDAY });

// Each row: one field of the wrong kind, and the view it reads as.
const ODD: Array<[string, Record<string, unknown>, Partial<FriendView>]> = [
  ['a month written as text', { birthday: { ...BIRTHDAY, month: '5' } }, { birthday: { ...BIRTHDAY, month: 0 } }],
  ['an infinite month', { birthday: { ...BIRTHDAY, month: Infinity } }, { birthday: { ...BIRTHDAY, month: 0 } }],
  ['a day below every number', { birthday: { ...BIRTHDAY, day: -Infinity } }, { birthday: { ...BIRTHDAY, day: 0 } }],
  ['a day count written as text', { birthday: { ...BIRTHDAY, daysUntilBirthday: '1' } }, { birthday: { ...BIRTHDAY, daysUntilBirthday: -1 } }],
  ['an infinite offset', { utcOffsetMinutes: Infinity }, { utcOffsetMinutes: 0 }],
  ['a local time given as a number', { formattedLocalTime: 1130 }, { formattedLocalTime: '' }],
];

describe('a friend record from outside', () => {
  it.each(ODD)('with %s reads the same from the bus and from the server', (_, odd, shown) => {
    const record = { ...zev, ...odd };
    const expected = [{ ...zev, ...shown }];
    const event = read_context_event(frame_text({ eventType: 'CONTEXT_ACTIVE', activeFriends: [record] }));
    expect(event?.activeFriends).toStrictEqual(expected);
    expect(as_friend_views(JSON.parse(frame_text([record])))).toStrictEqual(expected);
  });
});
