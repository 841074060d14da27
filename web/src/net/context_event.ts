import { as_text, is_record } from '../lib/json_record';
import type { BirthdayInfo } from '../time/birthday';
import type { CircadianInfo, CircadianState } from '../time/friend_time';
import type { FriendView } from '../time/friend_view';

/** What the sync bus delivers: the friends to show in the HUD, with their display values computed. */
export interface ContextEvent {
  eventId: string;
  timestamp: number;
  eventType: string;
  source: string;
  userId: string;
  activeFriends?: FriendView[];
  inactivityTimeoutSeconds?: number;
}

/**
 * A bus frame as an event, exactly as it arrived; undefined for a message that is no event
 * (an acknowledgement, say). Throws for a frame that is not JSON, a null, or an event whose
 * friend list the views could not read: the caller logs those and carries on.
 */
export function read_context_event(frame: unknown): ContextEvent | undefined {
  const message: unknown = JSON.parse(String(frame));
  if (message === null) throw new TypeError('The frame holds null, not an event');
  if (!is_record(message) || !message.eventType) return undefined;
  const friends = message.activeFriends;
  if (friends !== undefined && !(Array.isArray(friends) && friends.every(is_record))) {
    throw new TypeError('activeFriends is not a list of records');
  }
  return message as unknown as ContextEvent;
}

// Zero stands for an unknown number, as a birthday without a date carries month and day 0.
function as_number(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

function circadian_of(value: unknown): CircadianInfo {
  const info = is_record(value) ? value : {};
  return {
    state: as_text(info.state) as CircadianState,
    label: as_text(info.label),
    emoji: as_text(info.emoji),
    ringColorHex: as_text(info.ringColorHex),
    statusSummary: as_text(info.statusSummary),
  };
}

function birthday_of(value: unknown): BirthdayInfo {
  const birthday = is_record(value) ? value : {};
  return {
    month: as_number(birthday.month),
    day: as_number(birthday.day),
    daysUntilBirthday: as_number(birthday.daysUntilBirthday),
    isToday: birthday.isToday === true,
    badgeLabel: as_text(birthday.badgeLabel),
  };
}

/**
 * A friend of a bus event as the views read it. The record is outside data: a display field
 * of the wrong kind reads as empty, so one odd field costs one cell and never the view.
 * The state names are shown nowhere; an unknown one simply matches no state.
 */
export function friend_view_of(record: Readonly<Record<string, unknown>>): FriendView {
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
    circadianInfo: circadian_of(record.circadianInfo),
    birthday: birthday_of(record.birthday),
  };
}

const shown_friends = new WeakMap<ContextEvent, FriendView[]>();

/** The event's friends as the views show them; read once per event, so each render sees the same list. */
export function event_friends(event: ContextEvent): FriendView[] {
  let friends = shown_friends.get(event);
  if (friends === undefined) {
    const list: unknown = event.activeFriends;
    friends = Array.isArray(list) ? list.filter(is_record).map(friend_view_of) : [];
    shown_friends.set(event, friends);
  }
  return friends;
}
