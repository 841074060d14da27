import { params_fingerprint } from './fingerprint';

export const HEARTBEAT_WINDOW_MS = 180_000;

export interface LastReport {
  fingerprint: string;
  timestamp: number;
}

/** Lets a report through when its parameters changed, or when the window since the last one has passed. */
export class ReportThrottle {
  private readonly lastReports = new Map<string, LastReport>();

  constructor(readonly heartbeatWindowMs: number = HEARTBEAT_WINDOW_MS) {}

  shouldReport(key: string, params: unknown, now: number = Date.now()): boolean {
    const fingerprint = params_fingerprint(params);
    const last = this.lastReports.get(key);
    if (last && last.fingerprint === fingerprint && now - last.timestamp < this.heartbeatWindowMs) return false;
    this.lastReports.set(key, { fingerprint, timestamp: now });
    return true;
  }

  reset(key?: string): void {
    if (key === undefined) this.lastReports.clear();
    else this.lastReports.delete(key);
  }

  getLastReport(key: string): LastReport | undefined {
    return this.lastReports.get(key);
  }
}
