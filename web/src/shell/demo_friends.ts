import { DEMO_FRIEND_MAYA, DEMO_FRIEND_ZEV } from '../simulation/demo_friends';
import type { FriendView } from '../time/friend_view';

/** The one user id of the page. */
export const DEMO_USER_ID = 'demo-discord-user';

// The simulation falls back to these same records, so the first frame and the fallbacks agree.
export const DEMO_ACTIVE_FRIENDS: readonly FriendView[] = [DEMO_FRIEND_ZEV, DEMO_FRIEND_MAYA];
