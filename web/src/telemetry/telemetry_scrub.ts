export const REDACTED = '[REDACTED]';

export const ALLOWED_TELEMETRY_KEYS: ReadonlySet<string> = new Set([
  'event',
  'eventName',
  'category',
  'timestamp',
  'action',
  'status',
  'success',
  'errorCode',
  'error_code',
  'reason',
  'desktopActive',
  'desktop_active',
  'pushDispatched',
  'push_dispatched',
  'totalVoiceEvents',
  'total_voice_events',
  'desktopSuppressedPushes',
  'desktop_suppressed_pushes',
  'suppressionRatio',
  'suppression_ratio',
  'suppressionEfficiencyRatio',
  'suppression_efficiency_ratio',
  'lastEventTimestamp',
  'last_event_timestamp',
  'durationMs',
  'duration_ms',
  'latencyMs',
  'latency_ms',
  'relayLatencyMs',
  'relay_latency_ms',
  'pipMode',
  'pip_mode',
  'pipActive',
  'pip_active',
  'isNative',
  'is_native',
  'view',
  'screen',
  'milestoneId',
  'milestone_id',
  'syncCount',
  'sync_count',
  'e2eeSyncCount',
  'e2ee_sync_count',
  'activeDaysCount',
  'active_days_count',
  'tier',
  'supporterTier',
  'supporter_tier',
  'platform',
  'clientVersion',
  'client_version',
  'count',
  'attempt',
  'retryCount',
  'retry_count',
  'sampleRate',
  'sample_rate',
]);

export const ENVELOPE_KEYS: ReadonlySet<string> = new Set(['event', 'eventName', 'category', 'timestamp', 'params']);

const LONG_NUMBER = /(?<!\d)\d{17,20}(?!\d)/g;
const HEX_RUN = /(?<![0-9a-fA-F])[0-9a-fA-F]{64}(?![0-9a-fA-F])/g;
// Any scheme in any letter case (HTTPS:, wss:), or none at all where "//" starts a word: a
// scheme-relative address carries user, password and query just the same.
const ADDRESS = String.raw`(?:[A-Za-z][A-Za-z0-9+.\-]*:|(?<![^\s"'<>(=]))\/\/[^\s"'<>]+`;
const WEB_ADDRESS = new RegExp(ADDRESS, 'g');
const PATH_WITH_QUERY = /(\/[^\s?#]*)\?[^\s#]*/g;
const WEB_ADDRESS_WITH_QUERY = new RegExp(String.raw`${ADDRESS}\?[^\s#]+`);
const PATH_WITH_FILLED_QUERY = /(\/[^\s?#]*)\?[^\s#]+/;

// Beyond this nesting a parameter object is cut off: reports carry flat facts,
// and a cyclic or pathological value must not exhaust the stack.
const MAX_PARAMS_DEPTH = 8;

type PlainObject = Record<string, unknown>;

function is_object(value: unknown): value is object {
  return typeof value === 'object' && value !== null;
}

function text_form(value: unknown): string {
  if (value === null || value === undefined) return '';
  try {
    return String(value);
  } catch {
    return '';
  }
}

export function scrub_telemetry_text(value: unknown): string {
  if (typeof value !== 'string') return text_form(value);
  return value
    .replace(WEB_ADDRESS, (address) => strip_url_query(address))
    .replace(PATH_WITH_QUERY, (_match, path: string) => path)
    .replace(HEX_RUN, REDACTED)
    .replace(LONG_NUMBER, REDACTED);
}

/**
 * Drops the parts of a web address that carry secrets: query, fragment, user name and password.
 */
export function strip_url_query(text: unknown): string {
  if (typeof text !== 'string') return '';
  // A scheme-relative address is read as if https, then given back without the scheme.
  const schemeRelative = text.startsWith('//');
  try {
    const url = new URL(schemeRelative ? `https:${text}` : text);
    url.search = '';
    url.hash = '';
    url.username = '';
    url.password = '';
    return schemeRelative ? url.href.slice('https:'.length) : url.href;
  } catch {
    return text.replace(/^((?:[A-Za-z][A-Za-z0-9+.-]*:)?\/\/)[^/?#\s@]*@/, '$1').replace(/[?#][^\s]*/g, '');
  }
}

function sanitize_list_element(element: unknown, depth: number, ancestors: object[]): unknown {
  if (typeof element === 'string') return scrub_telemetry_text(element);
  if (is_object(element)) return sanitize_object(element, depth, ancestors);
  return element;
}

function sanitize_value(value: unknown, depth: number, ancestors: object[]): unknown {
  if (value === null || value === undefined) return value;
  switch (typeof value) {
    case 'string':
      return scrub_telemetry_text(value);
    case 'number':
    case 'boolean':
      return value;
    case 'object':
      return Array.isArray(value)
        ? value.map((element) => sanitize_list_element(element, depth + 1, ancestors))
        : sanitize_object(value, depth, ancestors);
    default:
      return scrub_telemetry_text(text_form(value));
  }
}

function sanitize_object(value: object, depth: number, ancestors: object[]): PlainObject {
  const result: PlainObject = {};
  if (Array.isArray(value) || depth >= MAX_PARAMS_DEPTH || ancestors.includes(value)) return result;
  ancestors.push(value);
  for (const [key, entry] of Object.entries(value)) {
    if (ALLOWED_TELEMETRY_KEYS.has(key)) result[key] = sanitize_value(entry, depth + 1, ancestors);
  }
  ancestors.pop();
  return result;
}

export function sanitize_telemetry_params(value: unknown): PlainObject {
  if (!is_object(value) || Array.isArray(value)) return {};
  return sanitize_object(value, 0, []);
}

export function contains_sensitive_text(value: unknown): boolean {
  if (typeof value === 'string') {
    return (
      new RegExp(LONG_NUMBER.source).test(value) ||
      new RegExp(HEX_RUN.source).test(value) ||
      WEB_ADDRESS_WITH_QUERY.test(value) ||
      PATH_WITH_FILLED_QUERY.test(value)
    );
  }
  if (Array.isArray(value)) return value.some(contains_sensitive_text);
  if (is_object(value)) return Object.values(value).some(contains_sensitive_text);
  return false;
}

export function params_keys_allowed(value: unknown): boolean {
  if (!is_object(value)) return true;
  if (Array.isArray(value)) return value.every(params_keys_allowed);
  return Object.entries(value).every(
    ([key, entry]) => ALLOWED_TELEMETRY_KEYS.has(key) && (!is_object(entry) || params_keys_allowed(entry)),
  );
}

export function validate_envelope(value: unknown): boolean {
  if (!is_object(value) || Array.isArray(value)) return false;
  const envelope = value as PlainObject;
  const name = envelope.event || envelope.eventName;
  if (typeof name !== 'string' || !/\S/.test(name)) return false;
  if (envelope.category !== undefined && typeof envelope.category !== 'string') return false;
  if (envelope.timestamp !== undefined && typeof envelope.timestamp !== 'number') return false;
  if (!Object.keys(envelope).every((key) => ENVELOPE_KEYS.has(key) || ALLOWED_TELEMETRY_KEYS.has(key))) return false;
  const params = envelope.params;
  if (params !== undefined && (!is_object(params) || Array.isArray(params) || !params_keys_allowed(params))) return false;
  return !contains_sensitive_text(envelope);
}
