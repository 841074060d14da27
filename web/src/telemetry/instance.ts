import { TelemetryClient } from './telemetry_client';

/** The page's one telemetry client. */
export const telemetry_client = new TelemetryClient();
