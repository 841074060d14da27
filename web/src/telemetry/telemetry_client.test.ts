import { beforeEach, describe, expect, it, vi } from 'vitest';
import { reset_session_mirror, session_set } from '../lib/session_storage';
import { ReportThrottle } from './report_throttle';
import { TelemetryClient, type TelemetryFetch } from './telemetry_client';

function recording_fetch(status = 204) {
  const calls: { url: string; init: RequestInit }[] = [];
  const fetchFn: TelemetryFetch = (url, init) => {
    calls.push({ url, init });
    return Promise.resolve({ status });
  };
  return { calls, fetchFn };
}

beforeEach(() => {
  sessionStorage.clear();
  reset_session_mirror();
});

describe('TelemetryClient', () => {
  it('posts one envelope per report as compact JSON, keys in order', async () => {
    vi.spyOn(Date, 'now').mockReturnValue(1_700_000_000_000);
    const { calls, fetchFn } = recording_fetch();
    const client = new TelemetryClient({ fetchFn });
    await expect(client.logPipLifecycle('glance', true)).resolves.toBe(true);
    expect(calls).toHaveLength(1);
    expect(calls[0].url).toBe('/api/telemetry/report');
    expect(calls[0].init.method).toBe('POST');
    expect(calls[0].init.headers).toEqual({ 'Content-Type': 'application/json' });
    expect(calls[0].init.body).toBe(
      '{"event":"pip_lifecycle","category":"pip","timestamp":1700000000000,"params":{"pipMode":"glance","isNative":true}}',
    );
  });

  it('drops keys outside the allow-list and scrubs what it sends', async () => {
    const { calls, fetchFn } = recording_fetch();
    const client = new TelemetryClient({ fetchFn });
    await client.logOperationalMetric('sync', { userId: 'u-1', reason: 'GET /api/friends?userId=9 failed' });
    const sent = JSON.parse(String(calls[0].init.body));
    expect(sent.category).toBe('operational');
    expect(sent.params).toEqual({ reason: 'GET /api/friends failed' });
  });

  it.each([
    ['a sensitive event name', 'join_123456789012345678'],
    ['a blank event name', '   '],
  ])('refuses %s: nothing sent, nothing buffered', async (_case, event) => {
    const { calls, fetchFn } = recording_fetch();
    const client = new TelemetryClient({ fetchFn });
    await expect(client.logOperationalMetric(event, {})).resolves.toBe(false);
    expect(calls).toHaveLength(0);
    expect(client.getBufferedEvents()).toHaveLength(0);
  });

  it('sends an address whose fragment held a query, since the fragment is dropped with it', async () => {
    const { calls, fetchFn } = recording_fetch();
    const client = new TelemetryClient({ fetchFn });
    await expect(client.logOperationalMetric('ok', { reason: 'https://h.test/a#x?y=1' })).resolves.toBe(true);
    expect(JSON.parse(String(calls[0].init.body)).params.reason).toBe('https://h.test/a');
  });

  it.each([
    ['a refusing status', () => Promise.resolve({ status: 500 })],
    // What the desktop host answers for every /api path.
    ['the page document at 200', () => Promise.resolve(new Response('<!doctype html><html></html>', { status: 200 }))],
    ['a body that breaks off', () => Promise.resolve({ status: 200, text: () => Promise.reject(new TypeError('network error')) })],
    ['a network failure', () => Promise.reject(new TypeError('Failed to fetch'))],
    ['a fetch that throws at once', () => {
      throw new Error('boom');
    }],
  ])('resolves false on %s and keeps the envelope buffered', async (_case, fetchFn) => {
    const client = new TelemetryClient({ fetchFn: fetchFn as TelemetryFetch });
    await expect(client.logIpcHealth('down', 'E42')).resolves.toBe(false);
    expect(client.getBufferedEvents().map((e) => e.params)).toEqual([{ status: 'down', errorCode: 'E42' }]);
  });

  it.each([
    ['an empty 204', () => new Response(null, { status: 204 })],
    ['a JSON 200', () => new Response('{"ok":true}', { status: 200 })],
    ['an answer without a body to read', () => ({ status: 202 })],
  ])('resolves true on %s', async (_case, answer) => {
    const client = new TelemetryClient({ fetchFn: () => Promise.resolve(answer()) });
    await expect(client.logIpcHealth('up')).resolves.toBe(true);
  });

  it('resolves false instead of throwing for parameters that cannot become JSON', async () => {
    const { calls, fetchFn } = recording_fetch();
    const client = new TelemetryClient({ fetchFn });
    await expect(client.logOperationalMetric('x', { view: [BigInt(1)] })).resolves.toBe(false);
    expect(calls).toHaveLength(0);
  });

  it('keeps the newest 100 envelopes', async () => {
    const { fetchFn } = recording_fetch();
    const client = new TelemetryClient({ fetchFn });
    for (let i = 0; i < 101; i += 1) await client.logOperationalMetric('tick', { count: i });
    const buffered = client.getBufferedEvents();
    expect(buffered).toHaveLength(100);
    expect(buffered[0].params.count).toBe(1);
    expect(buffered[99].params.count).toBe(100);
  });

  it('honours a smaller buffer and treats 0 as the default', async () => {
    const { fetchFn } = recording_fetch();
    const small = new TelemetryClient({ fetchFn, maxBufferSize: 2 });
    for (let i = 0; i < 3; i += 1) await small.logOperationalMetric('tick', { count: i });
    expect(small.getBufferedEvents().map((e) => e.params.count)).toEqual([1, 2]);
    const zero = new TelemetryClient({ fetchFn, maxBufferSize: 0 });
    for (let i = 0; i < 101; i += 1) await zero.logOperationalMetric('tick', { count: i });
    expect(zero.getBufferedEvents()).toHaveLength(100);
  });

  it.each([
    [null, true],
    ['false', false],
    ['False', true],
    ['0', true],
    ['true', true],
  ])('with the session key holding %j, enabled is %s', (stored, enabled) => {
    if (stored !== null) sessionStorage.setItem('quorvant_telemetry_enabled', stored);
    expect(new TelemetryClient().isTelemetryEnabled()).toBe(enabled);
  });

  it('sends nothing while disabled; disabling stores the switch and empties the buffer', async () => {
    const { calls, fetchFn } = recording_fetch();
    const client = new TelemetryClient({ fetchFn, enabled: true });
    await client.logOperationalMetric('a', {});
    client.setTelemetryEnabled(false);
    expect(sessionStorage.getItem('quorvant_telemetry_enabled')).toBe('false');
    expect(client.getBufferedEvents()).toEqual([]);
    await expect(client.logOperationalMetric('b', {})).resolves.toBe(false);
    expect(calls).toHaveLength(1);
    session_set('quorvant_telemetry_enabled', 'true');
    expect(client.isTelemetryEnabled()).toBe(false);
  });

  it('drops unchanged repeats inside the throttle window, measured on sanitised parameters', async () => {
    let now = 1_000_000;
    vi.spyOn(Date, 'now').mockImplementation(() => now);
    const { calls, fetchFn } = recording_fetch();
    const client = new TelemetryClient({ fetchFn, enableThrottling: true });
    await expect(client.logPipLifecycle('glance', true)).resolves.toBe(true);
    now += 1000;
    await expect(client.logOperationalMetric('pip_lifecycle', { isNative: true, pipMode: 'glance', userId: 'x' }, 'pip')).resolves.toBe(false);
    await expect(client.logPipLifecycle('active', true)).resolves.toBe(true);
    await expect(client.logPipLifecycle('active', true)).resolves.toBe(false);
    await expect(client.logOperationalMetric('other', { pipMode: 'active', isNative: true }, 'pip')).resolves.toBe(true);
    expect(calls).toHaveLength(3);
  });
});

describe('ReportThrottle', () => {
  it('reports again once the window has passed, and changed parameters at once', () => {
    const throttle = new ReportThrottle(180_000);
    const params = { pipMode: 'glance' };
    expect(throttle.shouldReport('pip:x', params, 0)).toBe(true);
    expect(throttle.shouldReport('pip:x', params, 179_999)).toBe(false);
    expect(throttle.getLastReport('pip:x')).toEqual({ fingerprint: expect.stringMatching(/^[0-9a-f]{16}$/), timestamp: 0 });
    expect(throttle.shouldReport('pip:x', params, 180_000)).toBe(true);
    expect(throttle.shouldReport('pip:x', { pipMode: 'active' }, 180_001)).toBe(true);
    expect(throttle.shouldReport('pip:x', { pipMode: 'active' }, 360_000)).toBe(false);
    expect(throttle.getLastReport('pip:x')?.timestamp).toBe(180_001);
  });

  it('forgets one key or all of them', () => {
    const throttle = new ReportThrottle();
    throttle.shouldReport('a', {}, 0);
    throttle.shouldReport('b', {}, 0);
    throttle.reset('a');
    expect(throttle.shouldReport('a', {}, 1)).toBe(true);
    expect(throttle.shouldReport('b', {}, 1)).toBe(false);
    throttle.reset();
    expect(throttle.shouldReport('b', {}, 2)).toBe(true);
  });
});
