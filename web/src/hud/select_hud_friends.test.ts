// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { friend_view } from '../test/friends';
import type { FriendView, RawFriendRecord } from '../time/friend_view';
import { hud_row_keys, select_hud_friends } from './select_hud_friends';

const ana = friend_view({ friendId: 'ana', discordUserId: 'd-ana', name: 'Ana' });
const bo = friend_view({ friendId: 'bo', discordUserId: 'd-bo', name: 'Bo' });
const raw: RawFriendRecord = { id: 'raw-1', discordUserId: null, friendName: 'Raw', cityName: 'Paris', ianaTimezone: 'Europe/Paris' };
const rawByFriendId: RawFriendRecord = { friendId: 'raw-2', friendName: 'Raw Two', cityName: 'Oslo' };

const names = (friends: { name: string }[]) => friends.map((friend) => friend.name);

describe('select_hud_friends', () => {
  it.each([
    ['no participant list', undefined, ['Ana', 'Bo']],
    ['a null participant list', null, ['Ana', 'Bo']],
    ['an empty participant list', [], []],
    ['participants with no match', ['nobody'], []],
  ])('with %s shows %j', (_case, participants, expected) => {
    expect(names(select_hud_friends(participants, [ana], [bo], [ana, bo]))).toEqual(expected);
  });

  it.each([
    ['discordUserId', ['d-ana'], ana],
    ['friendId of a computed view', ['ana'], ana],
  ])('matches a vault friend through its %s and keeps it unchanged', (_case, participants, expected) => {
    const [shown] = select_hud_friends(participants, [ana]);
    expect(shown).toBe(expected);
  });

  it('builds views for raw vault friends matched by id or friendId', () => {
    const shown = select_hud_friends(['raw-1', 'raw-2'], [raw, rawByFriendId]);
    expect(shown.map((view) => view.friendId)).toEqual(['raw-1', 'raw-2']);
    expect(shown[0].formattedOffset).toMatch(/^\+[12]h$/);
    expect(shown[1].ianaTimezone).toBe('');
    expect(typeof shown[0].formattedLocalTime).toBe('string');
  });

  it('puts vault matches first and skips squad profiles already listed', () => {
    const squadDuplicateById = { ...friend_view({ friendId: 'ana', discordUserId: null, name: 'Ana again' }) };
    const squadCarol = friend_view({ friendId: 'carol', discordUserId: 'd-carol', name: 'Carol' });
    const shown = select_hud_friends(['d-carol', 'd-ana', 'ana'], [ana], [squadCarol, squadDuplicateById]);
    expect(names(shown)).toEqual(['Ana', 'Carol']);
  });

  it('keys a squad profile by discordUserId, then id, then friendId', () => {
    const byId = { ...friend_view({ friendId: 'x', discordUserId: '', name: 'ById' }), id: 'store-7' };
    const byFriendId = friend_view({ friendId: 'dana', discordUserId: null, name: 'Dana' });
    expect(names(select_hud_friends(['store-7', 'dana'], [], [byId, byFriendId]))).toEqual(['ById', 'Dana']);
  });

  it('skips a squad profile without display texts', () => {
    const bare = { friendId: 'eve', discordUserId: 'd-eve', name: 'Eve' };
    expect(select_hud_friends(['d-eve'], [], [bare])).toEqual([]);
  });

  it('does not de-duplicate vault friends among themselves', () => {
    expect(names(select_hud_friends(['d-ana'], [ana, ana]))).toEqual(['Ana', 'Ana']);
  });
});

describe('hud_row_keys', () => {
  it.each([
    ['a friend listed thrice', ['ana', 'bo', 'ana', 'ana'], ['ana', 'bo', 'ana#1', 'ana#2']],
    ['an id that looks like a suffixed key', ['a', 'a', 'a#1'], ['a', 'a#1', 'a#1#1']],
    ['the suffixed id first', ['a#1', 'a', 'a'], ['a#1', 'a', 'a#2']],
    ['missing ids', [undefined, undefined, ''], ['', '#1', '#2']],
  ])('gives unique keys for %s', (_case, ids, keys) => {
    const friends = ids.map((friendId) => ({ ...ana, friendId }) as FriendView);
    expect(hud_row_keys(friends)).toEqual(keys);
  });
});
