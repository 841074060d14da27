import { as_text, is_record } from '../lib/json_record';
import { read_friend_view } from '../net/read_friend_view';
import type { FriendView } from '../time/friend_view';

/**
 * The friend list of a server answer, or null when the answer holds no list. Each record is
 * read as a bus friend is, so an odd field costs one cell; a record without an id is left out,
 * as its card could not be removed.
 */
export function as_friend_views(value: unknown): FriendView[] | null {
  if (!Array.isArray(value)) return null;
  return value.flatMap((record) => {
    if (is_record(record) && as_text(record.friendId) !== '') return [read_friend_view(record)];
    console.warn('Squad directory: left out a friend record without an id', record);
    return [];
  });
}
