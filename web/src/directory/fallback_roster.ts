import { DAY_AWAKE, NIGHT_SLEEPING } from '../time/friend_time';
import type { FriendView } from '../time/friend_view';

// Fixed texts, not the clock's: the roster shows the same three friends whenever the server is away.
const LOADED_AT = Date.now();

function local_timestamp(utcOffsetMinutes: number): number {
  return LOADED_AT + utcOffsetMinutes * 60_000;
}

/** Shown when the friend list cannot be loaded. */
export const FALLBACK_ROSTER: readonly FriendView[] = [
  {
    friendId: 'aiko-tokyo',
    discordUserId: 'discord-aiko-tokyo',
    name: 'Aiko',
    avatarUrl: 'https://i.pravatar.cc/128?img=32',
    cityName: 'Tokyo',
    ianaTimezone: 'Asia/Tokyo',
    currentLocalTimestamp: local_timestamp(540),
    formattedLocalTime: '02:30 AM',
    formattedOffset: '+9h',
    utcOffsetMinutes: 540,
    circadianState: 'night_sleeping',
    circadianInfo: NIGHT_SLEEPING,
    birthday: { month: 10, day: 10, daysUntilBirthday: 3, isToday: false, badgeLabel: '🎂 in 3d' },
  },
  {
    friendId: 'oliver-london',
    discordUserId: 'discord-oliver-london',
    name: 'Oliver',
    avatarUrl: 'https://i.pravatar.cc/128?img=53',
    cityName: 'London',
    ianaTimezone: 'Europe/London',
    currentLocalTimestamp: local_timestamp(60),
    formattedLocalTime: '06:30 PM',
    formattedOffset: '+1h',
    utcOffsetMinutes: 60,
    circadianState: 'day_awake',
    circadianInfo: DAY_AWAKE,
    birthday: { month: 12, day: 5, daysUntilBirthday: 58, isToday: false, badgeLabel: '' },
  },
  {
    friendId: 'mei-taipei',
    discordUserId: 'discord-mei-taipei',
    name: 'Mei',
    avatarUrl: 'https://i.pravatar.cc/128?img=44',
    cityName: 'Taipei',
    ianaTimezone: 'Asia/Taipei',
    currentLocalTimestamp: local_timestamp(480),
    formattedLocalTime: '01:30 AM',
    formattedOffset: '+8h',
    utcOffsetMinutes: 480,
    circadianState: 'night_sleeping',
    circadianInfo: NIGHT_SLEEPING,
    birthday: { month: 3, day: 22, daysUntilBirthday: 165, isToday: false, badgeLabel: '' },
  },
];
