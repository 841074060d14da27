import type { ContextEvent } from '../net/context_event';
import type { FriendView } from '../time/friend_view';

/** A bus event as the root holds it, carrying the given friends. */
export function context_event(activeFriends?: FriendView[]): ContextEvent {
  return {
    eventId: 'initial',
    timestamp: 0,
    eventType: 'CONTEXT_ACTIVE',
    source: 'voice_channel',
    userId: 'demo-discord-user',
    activeFriends,
  };
}
