import { type BirthdayInfo, birthday_info } from './birthday';
import {
  type CircadianInfo,
  type CircadianState,
  circadian_info,
  format_local_time,
  format_utc_offset,
  utc_offset_minutes,
} from './friend_time';

/** One friend as every display shows it: a snapshot of one instant, never refreshed in place. */
export interface FriendView {
  friendId: string;
  discordUserId: string | null;
  name: string;
  avatarUrl: string;
  cityName: string;
  ianaTimezone: string;
  currentLocalTimestamp: number;
  formattedLocalTime: string;
  formattedOffset: string;
  utcOffsetMinutes: number;
  circadianState: CircadianState;
  circadianInfo: CircadianInfo;
  birthday: BirthdayInfo;
}

/** A friend as stored, before its times are computed. */
export interface RawFriendRecord {
  id?: string;
  friendId?: string;
  discordUserId?: string | null;
  friendName: string;
  avatarUrl?: string;
  cityName: string;
  ianaTimezone?: string;
  birthMonth?: number | null;
  birthDay?: number | null;
  birthYear?: number | null;
}

export function build_friend_view(raw: RawFriendRecord): FriendView {
  const now = Date.now();
  const zone = raw.ianaTimezone;
  const offset = utc_offset_minutes(zone, now);
  const circadian = circadian_info(zone, now);
  return {
    friendId: raw.id || raw.friendId || '',
    discordUserId: raw.discordUserId ?? null,
    name: raw.friendName,
    avatarUrl: raw.avatarUrl || '',
    cityName: raw.cityName,
    ianaTimezone: zone ?? '',
    currentLocalTimestamp: now,
    formattedLocalTime: format_local_time(zone, now),
    formattedOffset: format_utc_offset(offset),
    utcOffsetMinutes: offset,
    circadianState: circadian.state,
    circadianInfo: circadian,
    birthday: birthday_info(raw.birthMonth, raw.birthDay, raw.birthYear, zone, now),
  };
}
