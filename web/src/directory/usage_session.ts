import { session_get, session_set } from '../lib/session_storage';
import {
  type MilestoneOffer,
  type UsageRecord,
  USAGE_RECORD_KEY,
  as_usage_record,
  dismiss_milestone,
  next_milestone_offer,
  update_usage_record,
} from './usage_record';

/** The stored record; null when none is stored; throws when the stored text is not a record. */
function read_stored_record(): UsageRecord | null {
  const raw = session_get(USAGE_RECORD_KEY);
  if (raw === null) return null;
  const record = as_usage_record(JSON.parse(raw));
  // Left untouched: a record we cannot read is not ours to overwrite.
  if (!record) throw new Error('stored usage record is malformed');
  return record;
}

/** Counts today's use of the directory and answers the anniversary offer due, if any. */
export function open_usage_milestone(now: number = Date.now()): MilestoneOffer | null {
  try {
    const today = new Date(now).toISOString().slice(0, 10);
    const record = update_usage_record(read_stored_record(), today, now);
    session_set(USAGE_RECORD_KEY, JSON.stringify(record));
    return next_milestone_offer(record, now);
  } catch {
    return null;
  }
}

/** Remembers a dismissed milestone; the banner hides whatever happens here. */
export function record_milestone_dismissal(milestoneId: string): void {
  try {
    const record = read_stored_record();
    if (record) session_set(USAGE_RECORD_KEY, JSON.stringify(dismiss_milestone(record, milestoneId)));
  } catch {
    // The offer is gone for this opening either way.
  }
}
