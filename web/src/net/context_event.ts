import { is_record } from '../lib/json_record';
import type { FriendView } from '../time/friend_view';
import { read_friend_view } from './read_friend_view';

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
 * A bus frame as an event, its friends read into the views the page shows and every other
 * field as it arrived; undefined for a message that is no event (an acknowledgement, say).
 * Throws for a frame that is not JSON, a null, or an event whose friend list is not a list of
 * records: the caller logs those and carries on.
 */
export function read_context_event(frame: unknown): ContextEvent | undefined {
  const message: unknown = JSON.parse(String(frame));
  if (message === null) throw new TypeError('The frame holds null, not an event');
  if (!is_record(message) || !message.eventType) return undefined;
  const friends = message.activeFriends;
  if (friends === undefined) return message as unknown as ContextEvent;
  if (!(Array.isArray(friends) && friends.every(is_record))) throw new TypeError('activeFriends is not a list of records');
  return { ...message, activeFriends: friends.map(read_friend_view) } as unknown as ContextEvent;
}
