import { describe, expect, it } from 'vitest';
import { build_contact_candidates } from './contact_candidates';
import {
  are_all_selected,
  build_sheet_entries,
  existing_friend_names,
  initial_selection,
  search_entries,
  selected_candidates,
  toggled,
} from './sheet_entries';

const candidates = build_contact_candidates([
  { id: 'c-ana', givenName: 'Ana', familyName: 'Silva', city: 'Sao Paulo' },
  { identifier: 'c-bo', givenName: 'Bo', familyName: 'Lee', birthday: '--3-5' },
  { givenName: 'Cy', city: 'Tokyo' },
  { givenName: 'Cy', city: 'Seoul' },
]);

describe('sheet entries', () => {
  it('keys entries by raw id, else id, else normalised name and position', () => {
    const [ana, bo, cy] = candidates;
    const withoutRawId = { ...cy, id: 'only-id', raw_id: undefined };
    const entries = build_sheet_entries([ana, bo, cy, { ...cy, friend_name: '  CY  X ' }, withoutRawId], new Set());
    expect(entries.map((entry) => entry.uniqueKey)).toEqual(['c-ana', 'c-bo', 'cy_2', 'cy x_3', 'only-id']);
  });

  it.each([
    ['case, outer blanks and white-space runs', [{ friendName: '  ana \t SILVA ' }], [true, false, false, false]],
    ['friend_name, then name', [{ friend_name: 'Bo Lee' }, { name: 'cy' }], [false, true, true, true]],
    ['a first name alone marks no full name', [{ friendName: 'Ana' }], [false, false, false, false]],
    ['records without a name are skipped', [{ cityName: 'Tokyo' }, { friendName: 42 }], [false, false, false, false]],
  ])('marks duplicates by %s', (_case, friends, expected) => {
    const entries = build_sheet_entries(candidates, existing_friend_names(friends));
    expect(entries.map((entry) => entry.isDuplicate)).toEqual(expected);
  });

  it('selects everything but duplicates at first, in candidate order', () => {
    const entries = build_sheet_entries(candidates, existing_friend_names([{ friendName: 'bo lee' }]));
    const selected = initial_selection(entries);
    expect(selected_candidates(entries, selected).map((c) => c.friendName)).toEqual(['Ana Silva', 'Cy', 'Cy']);
    expect(are_all_selected(entries, selected)).toBe(false);
    const all = toggled(selected, 'c-bo');
    expect(are_all_selected(entries, all)).toBe(true);
    expect(toggled(all, 'c-bo')).toEqual(selected);
  });

  it('selects entries sharing a key together', () => {
    const twins = build_sheet_entries([candidates[0], candidates[0]], new Set());
    expect(selected_candidates(twins, toggled(initial_selection(twins), 'c-ana'))).toEqual([]);
  });

  it('never counts an empty list as all selected', () => {
    expect(are_all_selected([], new Set())).toBe(false);
  });

  it.each([
    ['', ['Ana Silva', 'Bo Lee', 'Cy', 'Cy']],
    ['   ', ['Ana Silva', 'Bo Lee', 'Cy', 'Cy']],
    ['SIL', ['Ana Silva']],
    ['tok', ['Cy']],
    ['paulo', ['Ana Silva']],
    // The search text is not trimmed: the blank must be there.
    [' lee', ['Bo Lee']],
    ['lee ', []],
  ])('search %j lists %j', (search, names) => {
    const entries = build_sheet_entries(candidates, new Set());
    expect(search_entries(entries, search).map((entry) => entry.candidate.friendName)).toEqual(names);
  });
});
