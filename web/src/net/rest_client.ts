import { is_record, NOT_JSON, parse_answer_body } from '../lib/json_record';

/** Every REST call goes to the page's own origin, whatever serves it. */
export const API_BASE = '/api';

const JSON_HEADERS = { 'Content-Type': 'application/json' };

/**
 * One path segment from outside text (a claim token from a shared link, a friend id).
 * Encoding keeps a slash from adding segments; a dot segment survives encoding (the URL
 * parser reads "%2E%2E" as ".." too), so such a value, like an empty one, is refused.
 */
function path_segment(value: string): string | undefined {
  const segment = encodeURIComponent(value);
  return segment === '' || /^(\.|%2e){1,2}$/i.test(segment) ? undefined : segment;
}

function error_text(body: unknown, fallback: string): string {
  const error = is_record(body) ? body.error : undefined;
  return typeof error === 'string' && error !== '' ? error : fallback;
}

async function parse_body(response: Response): Promise<unknown> {
  return parse_answer_body(await response.text());
}

/** The user reads the call's own text for a body that is not JSON, never the parser's. */
async function read_body(response: Response, failure: string): Promise<unknown> {
  const body = await parse_body(response);
  if (body === NOT_JSON) throw new Error(failure);
  return body;
}

/** The answer's JSON on a 2xx status; otherwise an error carrying the server's text or the call's own. */
async function request_json(path: string, init: RequestInit, failure: string): Promise<unknown> {
  const response = await fetch(`${API_BASE}${path}`, init);
  const body = await read_body(response, failure);
  if (!response.ok) throw new Error(error_text(body, failure));
  return body;
}

function post_json(path: string, data: unknown, failure: string): Promise<unknown> {
  return request_json(path, { method: 'POST', headers: JSON_HEADERS, body: JSON.stringify(data) }, failure);
}

function member(body: unknown, key: string): unknown {
  return is_record(body) ? body[key] : undefined;
}

const CLAIM_FETCH_FAILED = 'Failed to fetch claim token';
const CLAIM_SUBMIT_FAILED = 'Failed to submit claim';
const FRIENDS_FETCH_FAILED = 'Failed to fetch friends';
export const FRIEND_CREATE_FAILED = 'Failed to create friend';
const CSV_IMPORT_FAILED = 'Failed to import CSV';

/** The invitation behind a claim token; the answer is unchecked, the caller reads what it needs. */
export function fetch_claim(token: string): Promise<unknown> {
  const segment = path_segment(token);
  if (segment === undefined) return Promise.reject(new Error(CLAIM_FETCH_FAILED));
  return request_json(`/claim/${segment}`, { method: 'GET' }, CLAIM_FETCH_FAILED);
}

/** Sends the card as JSON in the caller's key order. */
export function submit_claim(token: string, data: object): Promise<unknown> {
  const segment = path_segment(token);
  if (segment === undefined) return Promise.reject(new Error(CLAIM_SUBMIT_FAILED));
  return post_json(`/claim/${segment}`, data, CLAIM_SUBMIT_FAILED);
}

/** The answer's `friends` member, unchecked; absent when the answer has none. */
export async function fetch_friends(userId: string): Promise<unknown> {
  const body = await request_json(`/friends?userId=${encodeURIComponent(userId)}`, { method: 'GET' }, FRIENDS_FETCH_FAILED);
  return member(body, 'friends');
}

/** The answer's `friend` member, unchecked. */
export async function create_friend(data: object): Promise<unknown> {
  return member(await post_json('/friends', data, FRIEND_CREATE_FAILED), 'friend');
}

/**
 * What became of a friend the user removed: gone from the server, kept there (a refusal, or an
 * answer that is not the server's own), not known to the server at all because no request got through,
 * or never asked for, because the friend's id cannot name it in a request.
 */
export type RemovalOutcome = 'removed' | 'kept' | 'unreached' | 'unsendable';

/** A server that no longer has the friend says so with these, in its own JSON. */
const GONE_STATUSES = [404, 410];

/** Never rejects: every way a removal can end is an outcome the card tells. */
export async function delete_friend(friendId: string, userId: string): Promise<RemovalOutcome> {
  const segment = path_segment(friendId);
  if (segment === undefined) return 'unsendable';
  let response: Response;
  try {
    response = await fetch(`${API_BASE}/friends/${segment}?userId=${encodeURIComponent(userId)}`, { method: 'DELETE' });
  } catch {
    return 'unreached';
  }
  let body: unknown;
  try {
    body = await parse_body(response);
  } catch {
    // The answer broke off: nothing says the server let the friend go.
    return 'kept';
  }
  if (body === NOT_JSON) return 'kept';
  if (response.ok) return 'removed';
  return GONE_STATUSES.includes(response.status) && body !== undefined ? 'removed' : 'kept';
}

/** The server parses the text itself; its answer carries `importedCount`. */
export function import_roster_csv(ownerUserId: string, csvContent: string): Promise<unknown> {
  return post_json('/friends/import-csv', { ownerUserId, csvContent }, CSV_IMPORT_FAILED);
}
