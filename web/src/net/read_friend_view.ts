import { as_number, as_text, is_record } from '../lib/json_record';
import type { BirthdayInfo } from '../time/birthday';
import type { CircadianInfo, CircadianState } from '../time/friend_time';
import type { FriendView } from '../time/friend_view';

function read_circadian(value: unknown): CircadianInfo {
  const info = is_record(value) ? value : {};
  return {
    state: as_text(info.state) as CircadianState,
    label: as_text(info.label),
    emoji: as_text(info.emoji),
    ringColorHex: as_text(info.ringColorHex),
    statusSummary: as_text(info.statusSummary),
  };
}

// Month and day 0 and a count of -1 are what a birthday without a valid date carries.
function read_birthday(value: unknown): BirthdayInfo {
  const birthday = is_record(value) ? value : {};
  return {
    month: as_number(birthday.month),
    day: as_number(birthday.day),
    daysUntilBirthday: as_number(birthday.daysUntilBirthday, -1),
    isToday: birthday.isToday === true,
    badgeLabel: as_text(birthday.badgeLabel),
  };
}

/**
 * A friend from the bus or the server as every display reads it. A field of the wrong kind
 * reads as empty, so one odd field costs one cell and never the view. The state names are
 * shown nowhere; an unknown one simply matches no state.
 */
export function read_friend_view(record: Readonly<Record<string, unknown>>): FriendView {
  const discordUserId = record.discordUserId;
  return {
    friendId: as_text(record.friendId),
    discordUserId: typeof discordUserId === 'string' ? discordUserId : null,
    name: as_text(record.name),
    avatarUrl: as_text(record.avatarUrl),
    cityName: as_text(record.cityName),
    ianaTimezone: as_text(record.ianaTimezone),
    currentLocalTimestamp: as_number(record.currentLocalTimestamp),
    formattedLocalTime: as_text(record.formattedLocalTime),
    formattedOffset: as_text(record.formattedOffset),
    utcOffsetMinutes: as_number(record.utcOffsetMinutes),
    circadianState: as_text(record.circadianState) as CircadianState,
    circadianInfo: read_circadian(record.circadianInfo),
    birthday: read_birthday(record.birthday),
  };
}
