import { beforeEach, describe, expect, it } from 'vitest';
import { reset_session_mirror } from '../lib/session_storage';
import { DAY_MS } from '../time/birthday';
import { USAGE_RECORD_KEY } from './usage_record';
import { open_usage_milestone, record_milestone_dismissal } from './usage_session';

// 20:00 UTC is already the next day in the zone the tests run in; the record goes by UTC.
const EVENING = Date.UTC(2026, 2, 1, 20, 0);

function stored(): unknown {
  const raw = sessionStorage.getItem(USAGE_RECORD_KEY);
  return raw === null ? null : JSON.parse(raw);
}

function store(value: object): void {
  sessionStorage.setItem(USAGE_RECORD_KEY, JSON.stringify(value));
}

const WELL_FORMED = {
  first_active_at: EVENING - 10 * DAY_MS,
  last_active_date: '2026-02-28',
  active_days_count: 29,
  dismissed_milestones: [],
  supporter_tier: 'free',
};

beforeEach(() => {
  sessionStorage.clear();
  reset_session_mirror();
});

describe('open_usage_milestone', () => {
  it('stores a new record on the first opening and offers nothing', () => {
    expect(open_usage_milestone(EVENING)).toBeNull();
    expect(stored()).toEqual({
      first_active_at: EVENING,
      last_active_date: '2026-03-01',
      active_days_count: 1,
      dismissed_milestones: [],
      supporter_tier: 'free',
    });
  });

  it('counts a UTC date once, and the next UTC date even minutes later', () => {
    open_usage_milestone(Date.UTC(2026, 2, 1, 0, 5));
    open_usage_milestone(Date.UTC(2026, 2, 1, 23, 58));
    expect(stored()).toMatchObject({ active_days_count: 1 });
    open_usage_milestone(Date.UTC(2026, 2, 2, 0, 1));
    expect(stored()).toMatchObject({ last_active_date: '2026-03-02', active_days_count: 2 });
  });

  it('offers day_30 on the thirtieth day of use', () => {
    store(WELL_FORMED);
    expect(open_usage_milestone(EVENING)?.milestoneId).toBe('day_30');
    expect(stored()).toEqual({ ...WELL_FORMED, last_active_date: '2026-03-01', active_days_count: 30 });
  });

  it.each([
    ['text that is not JSON', '{"first_active_at":'],
    ['JSON null', 'null'],
    ['a list', '[]'],
    ['a count held as text', JSON.stringify({ ...WELL_FORMED, active_days_count: '29' })],
    ['a fractional count', JSON.stringify({ ...WELL_FORMED, active_days_count: 29.5 })],
    ['a negative count', JSON.stringify({ ...WELL_FORMED, active_days_count: -1 })],
    ['a missing date', JSON.stringify({ ...WELL_FORMED, last_active_date: undefined })],
    ['a first use held as text', JSON.stringify({ ...WELL_FORMED, first_active_at: '1700000000000' })],
    ['dismissals that are not texts', JSON.stringify({ ...WELL_FORMED, dismissed_milestones: [30] })],
    ['no tier', JSON.stringify({ ...WELL_FORMED, supporter_tier: null })],
  ])('leaves %s as it is and offers nothing', (_, raw) => {
    sessionStorage.setItem(USAGE_RECORD_KEY, raw);
    expect(open_usage_milestone(EVENING)).toBeNull();
    expect(sessionStorage.getItem(USAGE_RECORD_KEY)).toBe(raw);
  });
});

describe('record_milestone_dismissal', () => {
  it('adds the id to the stored record', () => {
    store({ ...WELL_FORMED, dismissed_milestones: ['month_6'] });
    record_milestone_dismissal('day_30');
    expect(stored()).toEqual({ ...WELL_FORMED, dismissed_milestones: ['month_6', 'day_30'] });
  });

  it.each([
    ['no record', null],
    ['a malformed record', JSON.stringify({ ...WELL_FORMED, active_days_count: 'many' })],
  ])('writes nothing over %s', (_, raw) => {
    if (raw !== null) sessionStorage.setItem(USAGE_RECORD_KEY, raw);
    record_milestone_dismissal('day_30');
    expect(sessionStorage.getItem(USAGE_RECORD_KEY)).toBe(raw);
  });
});
