import { describe, expect, it } from 'vitest';
import { DAY_MS } from '../time/birthday';
import {
  type UsageRecord,
  dismiss_milestone,
  next_milestone_offer,
  supporter_tier_label,
  update_usage_record,
} from './usage_record';

const NOW = Date.UTC(2026, 5, 15, 12, 0);

function record(overrides: Partial<UsageRecord> & { days_since_first?: number } = {}): UsageRecord {
  const { days_since_first = 0, ...fields } = overrides;
  return {
    first_active_at: NOW - days_since_first * DAY_MS,
    last_active_date: '2026-06-15',
    active_days_count: 1,
    dismissed_milestones: [],
    supporter_tier: 'free',
    ...fields,
  };
}

describe('update_usage_record', () => {
  it('starts a free record on the first use', () => {
    expect(update_usage_record(null, '2026-06-15', NOW)).toEqual({
      first_active_at: NOW,
      last_active_date: '2026-06-15',
      active_days_count: 1,
      dismissed_milestones: [],
      supporter_tier: 'free',
    });
  });

  it('leaves a record of the same date as it is', () => {
    const same = record({ active_days_count: 7 });
    expect(update_usage_record(same, '2026-06-15', NOW + DAY_MS)).toBe(same);
  });

  it.each([
    ['a later date', '2026-06-16'],
    ['an earlier date', '2026-06-14'],
  ])('counts %s as a new day of use and keeps the rest', (_, today) => {
    const before = record({ active_days_count: 7, dismissed_milestones: ['day_30'], supporter_tier: 'coffee_tip' });
    expect(update_usage_record(before, today, NOW)).toEqual({ ...before, last_active_date: today, active_days_count: 8 });
    expect(before.active_days_count).toBe(7);
  });
});

describe('next_milestone_offer', () => {
  it.each([
    ['a new record', {}, null],
    ['29 days of use and 179 days since the first', { active_days_count: 29, days_since_first: 179 }, null],
    ['30 days of use', { active_days_count: 30 }, 'day_30'],
    ['30 days of use, day_30 dismissed, first use 200 days ago', { active_days_count: 30, dismissed_milestones: ['day_30'], days_since_first: 200 }, 'month_6'],
    ['first use 400 days ago', { active_days_count: 12, days_since_first: 400 }, 'month_6'],
    ['first use 400 days ago, month_6 dismissed', { days_since_first: 400, dismissed_milestones: ['month_6'] }, 'month_12'],
    ['first use 560 days ago, month_6 and month_12 dismissed', { days_since_first: 560, dismissed_milestones: ['month_12', 'month_6'] }, 'month_18'],
    ['first use 720 days ago, month_6 and month_12 dismissed', { days_since_first: 720, dismissed_milestones: ['month_6', 'month_12'] }, 'month_24'],
    ['month_24 dismissed: month_18 is not offered after its period', { days_since_first: 899, dismissed_milestones: ['month_6', 'month_12', 'month_24'] }, null],
    ['first use 900 days ago', { days_since_first: 900, dismissed_milestones: ['month_6', 'month_12'] }, 'month_30'],
    ['an earlier milestone neither dismissed nor passed comes first', { active_days_count: 40, days_since_first: 720 }, 'day_30'],
  ])('%s', (_, fields, expected) => {
    expect(next_milestone_offer(record(fields), NOW)?.milestoneId ?? null).toBe(expected);
  });

  it('fills the counts and the suggested tier', () => {
    expect(next_milestone_offer(record({ active_days_count: 31, days_since_first: 45.9 }), NOW)).toMatchObject({
      milestoneId: 'day_30',
      suggestedTier: 'coffee_tip',
      isSupporter: false,
      activeDaysCount: 31,
      daysSinceInstall: 45,
      monthsActive: 1,
    });
    expect(
      next_milestone_offer(record({ days_since_first: 560, dismissed_milestones: ['month_6', 'month_12'] }), NOW),
    ).toMatchObject({ suggestedTier: 'annual_backer', daysSinceInstall: 560, monthsActive: 18 });
  });

  it('counts a first use in the future as zero days since', () => {
    const offer = next_milestone_offer(record({ active_days_count: 30, days_since_first: -3 }), NOW);
    expect(offer?.daysSinceInstall).toBe(0);
  });

  it.each([
    [
      'day_30', 'free', 30, 0, [],
      '🎉 1 Month of Staying Connected Across Timezones',
      "You've used Quorvant on 30 days to stay in sync with your overseas squad. Quorvant is 100% free, private, and ad-free. If it has been helpful, consider a voluntary Coffee Tip ($2.99) to fuel independent development.",
    ],
    [
      'day_30', 'coffee_tip', 42, 0, [],
      '🎉 1 Month of Staying Connected Across Timezones',
      "You've used Quorvant on 42 days to stay close with overseas friends. Thank you for supporting independent development as a Coffee Supporter ☕!",
    ],
    [
      'month_6', 'free', 1, 200, [],
      '🌟 Half-Year Anniversary with Quorvant',
      '6 months of late-night calls and cross-border conversations. Thank you for keeping your friends close. Consider supporting another half-year of independent development with an Annual Backer pass ($4.99).',
    ],
    [
      'month_6', 'annual_backer', 1, 200, [],
      '🌟 Half-Year Anniversary with Quorvant',
      '6 months of keeping your friends close across borders. Thank you for your continued support as an Annual Backer ⭐!',
    ],
    [
      'month_12', 'free', 1, 365, ['month_6'],
      '👑 1 Year of Friendships Connected',
      "A full year of midnight birthdays and timezone harmony. If Quorvant has earned a permanent place in your squad's setup, consider becoming an Annual Backer ($4.99) or Founding Patron ($9.99).",
    ],
    [
      'month_12', 'founding_patron', 1, 365, ['month_6'],
      '👑 1 Year of Friendships Connected',
      'A full year of midnight birthdays and timezone harmony. We are honored to have you as a Founding Patron 👑!',
    ],
    [
      'month_18', 'free', 1, 540, ['month_6', 'month_12'],
      '✨ 1 Year 6 Month Anniversary',
      "18 months of staying connected across timezones. Thank you for being a dedicated user. If you'd like to help keep Quorvant ad-free and thriving, consider an Annual Backer pass.",
    ],
    [
      'month_24', 'annual_backer', 1, 720, ['month_6', 'month_12'],
      '✨ 2 Year Anniversary',
      '24 months of staying connected across timezones. Thank you for standing with independent software as an Annual Backer ⭐!',
    ],
    [
      'month_24', 'gold', 1, 720, ['month_6', 'month_12'],
      '✨ 2 Year Anniversary',
      '24 months of staying connected across timezones. Thank you for standing with independent software as a Supporter!',
    ],
  ])('%s for tier %s reads its own title and message', (id, tier, count, days, dismissed, title, message) => {
    const offer = next_milestone_offer(
      record({ supporter_tier: tier, active_days_count: count, days_since_first: days, dismissed_milestones: dismissed }),
      NOW,
    );
    expect(offer).toMatchObject({ milestoneId: id, title, message, isSupporter: tier !== 'free' });
  });
});

describe('dismiss_milestone', () => {
  it('appends a new id in the order of dismissal without touching the record it was given', () => {
    const before = record({ dismissed_milestones: ['day_30'] });
    expect(dismiss_milestone(before, 'month_6').dismissed_milestones).toEqual(['day_30', 'month_6']);
    expect(before.dismissed_milestones).toEqual(['day_30']);
  });

  it('keeps a record that already holds the id', () => {
    const before = record({ dismissed_milestones: ['day_30'] });
    expect(dismiss_milestone(before, 'day_30')).toBe(before);
  });
});

describe('supporter_tier_label', () => {
  it.each([
    ['founding_patron', 'Founding Patron 👑'],
    ['annual_backer', 'Annual Backer ⭐'],
    ['coffee_tip', 'Coffee Supporter ☕'],
    ['free', 'Supporter'],
    ['Annual_Backer', 'Supporter'],
  ])('%s reads %s', (tier, label) => {
    expect(supporter_tier_label(tier)).toBe(label);
  });
});
