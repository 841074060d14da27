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

/** A frame's JSON text; an infinity is written 1e999, the one way a JSON text carries a number past the finite. */
export function frame_text(value: unknown): string {
  const text = JSON.stringify(value, (_key, field: unknown) => (field === Infinity ? '@inf' : field === -Infinity ? '@-inf' : field));
  return text.replaceAll('"@inf"', '1e999').replaceAll('"@-inf"', '-1e999');
}
