import { NOT_JSON, parse_answer_body } from '../lib/json_record';
import { session_get, session_set } from '../lib/session_storage';
import { HEARTBEAT_WINDOW_MS, ReportThrottle } from './report_throttle';
import { sanitize_telemetry_params, validate_envelope } from './telemetry_scrub';

export interface TelemetryEnvelope {
  event: string;
  category: string;
  timestamp: number;
  params: Record<string, unknown>;
}

/** A fetch as the client needs it: a fake may leave out the body, which then counts as empty. */
export type TelemetryFetch = (input: string, init: RequestInit) => Promise<{ status: number; text?: () => Promise<string> }>;

export interface TelemetryClientOptions {
  endpoint?: string;
  maxBufferSize?: number;
  fetchFn?: TelemetryFetch;
  enableThrottling?: boolean;
  heartbeatWindowMs?: number;
  enabled?: boolean;
}

export const DEFAULT_TELEMETRY_ENDPOINT = '/api/telemetry/report';
export const DEFAULT_TELEMETRY_BUFFER = 100;
export const TELEMETRY_ENABLED_KEY = 'quorvant_telemetry_enabled';

function default_fetch(): TelemetryFetch {
  if (typeof globalThis.fetch === 'function') return globalThis.fetch.bind(globalThis);
  return () => Promise.resolve({ status: 200 });
}

export class TelemetryClient {
  private enabled: boolean;
  private readonly endpoint: string;
  private readonly fetchFn: TelemetryFetch;
  private readonly throttler: ReportThrottle | undefined;
  private eventBuffer: TelemetryEnvelope[] = [];
  private readonly maxBufferSize: number;

  constructor(options: TelemetryClientOptions = {}) {
    this.endpoint = options.endpoint || DEFAULT_TELEMETRY_ENDPOINT;
    this.maxBufferSize = options.maxBufferSize && options.maxBufferSize > 0 ? options.maxBufferSize : DEFAULT_TELEMETRY_BUFFER;
    this.fetchFn = options.fetchFn ?? default_fetch();
    this.throttler = options.enableThrottling ? new ReportThrottle(options.heartbeatWindowMs ?? HEARTBEAT_WINDOW_MS) : undefined;
    this.enabled = options.enabled ?? session_get(TELEMETRY_ENABLED_KEY) !== 'false';
  }

  async logOperationalMetric(event: string, params: unknown, category = 'operational'): Promise<boolean> {
    // A report is a side matter: nothing it meets may throw into the caller (or React).
    try {
      if (!this.enabled) return false;
      const sanitized = sanitize_telemetry_params(params);
      if (this.throttler && !this.throttler.shouldReport(`${category}:${event}`, sanitized)) return false;
      const envelope: TelemetryEnvelope = { event, category, timestamp: Date.now(), params: sanitized };
      if (!validate_envelope(envelope)) return false;
      const body = JSON.stringify(envelope);
      this.eventBuffer.push(envelope);
      if (this.eventBuffer.length > this.maxBufferSize) this.eventBuffer.shift();
      const response = await this.fetchFn(this.endpoint, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body,
      });
      if (response.status < 200 || response.status > 299) return false;
      // The desktop host answers /api with the page document, which no server sent.
      return parse_answer_body((await response.text?.()) ?? '') !== NOT_JSON;
    } catch {
      return false;
    }
  }

  logPipLifecycle(pipMode: string, isNative: boolean): Promise<boolean> {
    return this.logOperationalMetric('pip_lifecycle', { pipMode, isNative }, 'pip');
  }

  logMilestoneFunnel(milestoneId: string, action: string): Promise<boolean> {
    return this.logOperationalMetric('milestone_funnel', { milestoneId, action }, 'milestone');
  }

  logIpcHealth(status: string, errorCode?: string | number): Promise<boolean> {
    return this.logOperationalMetric('ipc_health', errorCode ? { status, errorCode } : { status }, 'ipc');
  }

  isTelemetryEnabled(): boolean {
    return this.enabled;
  }

  setTelemetryEnabled(flag: boolean): void {
    this.enabled = flag;
    session_set(TELEMETRY_ENABLED_KEY, flag ? 'true' : 'false');
    if (!flag) {
      this.clearBuffer();
      this.throttler?.reset();
    }
  }

  getBufferedEvents(): TelemetryEnvelope[] {
    return [...this.eventBuffer];
  }

  clearBuffer(): void {
    this.eventBuffer = [];
  }
}
