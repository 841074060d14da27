import { is_record } from '../lib/json_record';
import type { FriendView } from '../time/friend_view';

function texts(record: Record<string, unknown>, keys: readonly string[]): boolean {
  return keys.every((key) => typeof record[key] === 'string');
}

function is_number(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

/** Whether a server record holds every field a directory card reads. */
function is_card_record(value: unknown): value is FriendView {
  if (!is_record(value)) return false;
  if (!texts(value, ['friendId', 'name', 'avatarUrl', 'cityName', 'formattedLocalTime', 'formattedOffset', 'circadianState'])) {
    return false;
  }
  const { circadianInfo, birthday } = value;
  if (!is_record(circadianInfo) || !texts(circadianInfo, ['label', 'emoji', 'ringColorHex'])) return false;
  return (
    is_record(birthday) &&
    is_number(birthday.month) &&
    is_number(birthday.day) &&
    is_number(birthday.daysUntilBirthday) &&
    typeof birthday.badgeLabel === 'string'
  );
}

/**
 * The friend list of a server answer, or null when the answer holds no list.
 * A record a card could not show is left out, so one bad record costs one card.
 */
export function as_friend_views(value: unknown): FriendView[] | null {
  if (!Array.isArray(value)) return null;
  return value.filter((record) => {
    if (is_card_record(record)) return true;
    console.warn('Squad directory: left out a friend record without the fields a card shows', record);
    return false;
  });
}
