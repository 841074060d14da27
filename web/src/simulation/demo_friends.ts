import { DAY_AWAKE, NIGHT_SLEEPING } from '../time/friend_time';
import type { FriendView } from '../time/friend_view';

// Fixed display values, as the sync bus would deliver them: 17:30 UTC on 18 November 2025.
const DEMO_INSTANT = Date.UTC(2025, 10, 18, 17, 30);

/** Asleep in Tokyo, with a birthday three days away. */
export const DEMO_FRIEND_ZEV: FriendView = {
  friendId: 'zev-tokyo',
  discordUserId: 'discord-zev-tokyo',
  name: 'Zev',
  avatarUrl: 'https://i.pravatar.cc/128?img=12',
  cityName: 'Tokyo',
  ianaTimezone: 'Asia/Tokyo',
  currentLocalTimestamp: DEMO_INSTANT,
  formattedLocalTime: '02:30 AM',
  formattedOffset: '+9h',
  utcOffsetMinutes: 540,
  circadianState: 'night_sleeping',
  circadianInfo: NIGHT_SLEEPING,
  birthday: { month: 11, day: 21, daysUntilBirthday: 3, isToday: false, badgeLabel: '🎂 in 3d' },
};

/** Awake in Lagos, no birthday coming. */
export const DEMO_FRIEND_MAYA: FriendView = {
  friendId: 'maya-lagos',
  discordUserId: 'discord-maya-lagos',
  name: 'Maya',
  avatarUrl: 'https://i.pravatar.cc/128?img=47',
  cityName: 'Lagos',
  ianaTimezone: 'Africa/Lagos',
  currentLocalTimestamp: DEMO_INSTANT,
  formattedLocalTime: '06:30 PM',
  formattedOffset: '+1h',
  utcOffsetMinutes: 60,
  circadianState: 'day_awake',
  circadianInfo: DAY_AWAKE,
  birthday: { month: 7, day: 9, daysUntilBirthday: 233, isToday: false, badgeLabel: '' },
};

/** Asleep in Singapore, no birthday coming. */
export const DEMO_FRIEND_LIN: FriendView = {
  friendId: 'lin-singapore',
  discordUserId: 'discord-lin-singapore',
  name: 'Lin',
  avatarUrl: 'https://i.pravatar.cc/128?img=32',
  cityName: 'Singapore',
  ianaTimezone: 'Asia/Singapore',
  currentLocalTimestamp: DEMO_INSTANT,
  formattedLocalTime: '01:30 AM',
  formattedOffset: '+8h',
  utcOffsetMinutes: 480,
  circadianState: 'night_sleeping',
  circadianInfo: NIGHT_SLEEPING,
  birthday: { month: 4, day: 2, daysUntilBirthday: 135, isToday: false, badgeLabel: '' },
};

/** The fallbacks of the three friend slots, in slot order. */
export const SIMULATION_DEMO_FRIENDS: readonly [FriendView, FriendView, FriendView] = [
  DEMO_FRIEND_ZEV,
  DEMO_FRIEND_MAYA,
  DEMO_FRIEND_LIN,
];
