import { is_record } from '../lib/json_record';
import { DAY_MS } from '../time/birthday';

export const USAGE_RECORD_KEY = 'quorvant_usage_record';

export type SupporterTier = 'free' | 'coffee_tip' | 'annual_backer' | 'founding_patron';

/** Days of use of the squad directory, kept for the browser session. */
export interface UsageRecord {
  first_active_at: number;
  /** UTC calendar date, "YYYY-MM-DD". */
  last_active_date: string;
  active_days_count: number;
  dismissed_milestones: string[];
  /** Any text: a tier the page does not know still reads as a supporter. */
  supporter_tier: string;
}

export interface MilestoneOffer {
  milestoneId: string;
  title: string;
  message: string;
  suggestedTier: 'coffee_tip' | 'annual_backer';
  isSupporter: boolean;
  activeDaysCount: number;
  daysSinceInstall: number;
  monthsActive: number;
}

function is_count(value: unknown): value is number {
  return Number.isSafeInteger(value) && (value as number) >= 0;
}

/**
 * The stored value as a record, or null when it is not one. A record with a
 * count that is text or a fraction would go on to be stored as "301" or NaN.
 */
export function as_usage_record(value: unknown): UsageRecord | null {
  if (!is_record(value)) return null;
  const { first_active_at, last_active_date, active_days_count, dismissed_milestones, supporter_tier } = value;
  if (typeof first_active_at !== 'number' || !Number.isFinite(first_active_at)) return null;
  if (typeof last_active_date !== 'string' || typeof supporter_tier !== 'string') return null;
  if (!is_count(active_days_count)) return null;
  if (!Array.isArray(dismissed_milestones) || !dismissed_milestones.every((id) => typeof id === 'string')) return null;
  return {
    first_active_at,
    last_active_date,
    active_days_count,
    dismissed_milestones: [...dismissed_milestones],
    supporter_tier,
  };
}

export function update_usage_record(record: UsageRecord | null, today: string, now: number = Date.now()): UsageRecord {
  if (!record) {
    return {
      first_active_at: now,
      last_active_date: today,
      active_days_count: 1,
      dismissed_milestones: [],
      supporter_tier: 'free',
    };
  }
  if (record.last_active_date === today) return record;
  // Any other date text is a new day, an earlier one too: the record trusts the clock it is given.
  return { ...record, last_active_date: today, active_days_count: record.active_days_count + 1 };
}

export function supporter_tier_label(tier: string): string {
  switch (tier) {
    case 'founding_patron':
      return 'Founding Patron 👑';
    case 'annual_backer':
      return 'Annual Backer ⭐';
    case 'coffee_tip':
      return 'Coffee Supporter ☕';
    default:
      return 'Supporter';
  }
}

/** The label behind its indefinite article: "an Annual Backer", "a Coffee Supporter". */
function with_article(label: string): string {
  return `${/^[aeiou]/i.test(label) ? 'an' : 'a'} ${label}`;
}

type OfferText = Pick<MilestoneOffer, 'milestoneId' | 'title' | 'message' | 'suggestedTier' | 'monthsActive'>;

function day_30_offer(count: number, supporter: boolean, label: string): OfferText {
  return {
    milestoneId: 'day_30',
    title: '🎉 1 Month of Staying Connected Across Timezones',
    message: supporter
      ? `You've used Quorvant on ${count} days to stay close with overseas friends. Thank you for supporting independent development as ${with_article(label)}!`
      : `You've used Quorvant on ${count} days to stay in sync with your overseas squad. Quorvant is 100% free, private, and ad-free. If it has been helpful, consider a voluntary Coffee Tip ($2.99) to fuel independent development.`,
    suggestedTier: 'coffee_tip',
    monthsActive: 1,
  };
}

interface HalfYearAnniversary {
  milestoneId: string;
  monthsActive: number;
  dueAfterDays: number;
  title: string;
  message: string;
  supporterMessage: (label: string) => string;
}

const HALF_YEAR_ANNIVERSARIES: readonly HalfYearAnniversary[] = [
  {
    milestoneId: 'month_6',
    monthsActive: 6,
    dueAfterDays: 180,
    title: '🌟 Half-Year Anniversary with Quorvant',
    message:
      '6 months of late-night calls and cross-border conversations. Thank you for keeping your friends close. Consider supporting another half-year of independent development with an Annual Backer pass ($4.99).',
    supporterMessage: (label) =>
      `6 months of keeping your friends close across borders. Thank you for your continued support as ${with_article(label)}!`,
  },
  {
    milestoneId: 'month_12',
    monthsActive: 12,
    dueAfterDays: 365,
    title: '👑 1 Year of Friendships Connected',
    message:
      "A full year of midnight birthdays and timezone harmony. If Quorvant has earned a permanent place in your squad's setup, consider becoming an Annual Backer ($4.99) or Founding Patron ($9.99).",
    supporterMessage: (label) =>
      `A full year of midnight birthdays and timezone harmony. We are honored to have you as ${with_article(label)}!`,
  },
];

function anniversary_offer(anniversary: HalfYearAnniversary, supporter: boolean, label: string): OfferText {
  const { milestoneId, monthsActive, title } = anniversary;
  const message = supporter ? anniversary.supporterMessage(label) : anniversary.message;
  return { milestoneId, title, message, suggestedTier: 'annual_backer', monthsActive };
}

function month_n_offer(months: number, supporter: boolean, label: string): OfferText {
  const half = months % 12 === 0 ? '' : '6 Month ';
  return {
    milestoneId: `month_${months}`,
    title: `✨ ${Math.trunc(months / 12)} Year ${half}Anniversary`,
    message: supporter
      ? `${months} months of staying connected across timezones. Thank you for standing with independent software as ${with_article(label)}!`
      : `${months} months of staying connected across timezones. Thank you for being a dedicated user. If you'd like to help keep Quorvant ad-free and thriving, consider an Annual Backer pass.`,
    suggestedTier: 'annual_backer',
    monthsActive: months,
  };
}

export function next_milestone_offer(record: UsageRecord, now: number = Date.now()): MilestoneOffer | null {
  const daysSinceInstall = Math.max(0, Math.trunc((now - record.first_active_at) / DAY_MS));
  const isSupporter = record.supporter_tier !== 'free';
  const label = supporter_tier_label(record.supporter_tier);
  const count = record.active_days_count;
  // Only the current 180-day period's repeating milestone: one missed in its period is not offered later.
  const periods = Math.trunc(daysSinceInstall / 180);

  const candidates: Array<[boolean, () => OfferText]> = [
    [count >= 30, () => day_30_offer(count, isSupporter, label)],
    ...HALF_YEAR_ANNIVERSARIES.map((anniversary): [boolean, () => OfferText] => [
      daysSinceInstall >= anniversary.dueAfterDays,
      () => anniversary_offer(anniversary, isSupporter, label),
    ]),
    [periods >= 3, () => month_n_offer(6 * periods, isSupporter, label)],
  ];
  for (const [due, make] of candidates) {
    if (!due) continue;
    const offer = make();
    if (record.dismissed_milestones.includes(offer.milestoneId)) continue;
    return { ...offer, isSupporter, activeDaysCount: count, daysSinceInstall };
  }
  return null;
}

export function dismiss_milestone(record: UsageRecord, milestoneId: string): UsageRecord {
  if (record.dismissed_milestones.includes(milestoneId)) return record;
  return { ...record, dismissed_milestones: [...record.dismissed_milestones, milestoneId] };
}
