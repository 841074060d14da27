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
