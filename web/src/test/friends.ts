import { DAY_AWAKE, NIGHT_SLEEPING } from '../time/friend_time';
import type { FriendView } from '../time/friend_view';

/** A display-ready friend with fixed texts; tests override what they look at. */
export function friend_view(overrides: Partial<FriendView> = {}): FriendView {
  const friendId = overrides.friendId ?? 'kai-tokyo';
  return {
    friendId,
    discordUserId: `discord-${friendId}`,
    name: 'Kai',
    avatarUrl: '',
    cityName: 'Tokyo',
    ianaTimezone: 'Asia/Tokyo',
    currentLocalTimestamp: 0,
    formattedLocalTime: '02:30 AM',
    formattedOffset: '+9h',
    utcOffsetMinutes: 540,
    circadianState: 'night_sleeping',
    circadianInfo: NIGHT_SLEEPING,
    birthday: { month: 10, day: 10, daysUntilBirthday: 3, isToday: false, badgeLabel: '🎂 in 3d' },
    ...overrides,
  };
}

export const AWAKE = { circadianState: DAY_AWAKE.state, circadianInfo: DAY_AWAKE } as const;
