// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { params_fingerprint, sort_keys_deep } from './fingerprint';
import {
  ALLOWED_TELEMETRY_KEYS,
  contains_sensitive_text,
  params_keys_allowed,
  sanitize_telemetry_params,
  scrub_telemetry_text,
  strip_url_query,
  validate_envelope,
} from './telemetry_scrub';

const ID18 = '123456789012345678';
const HEX64 = 'a'.repeat(32) + 'F0'.repeat(16);

describe('scrub_telemetry_text', () => {
  it.each([
    ['plain text', 'plain text'],
    [`user ${ID18} joined`, 'user [REDACTED] joined'],
    ['id 12345678901234567 end', 'id [REDACTED] end'],
    ['id 12345678901234567890 end', 'id [REDACTED] end'],
    ['id 1234567890123456 end', 'id 1234567890123456 end'],
    ['x123456789012345678901y', 'x123456789012345678901y'],
    ['123456789012345678901', '123456789012345678901'],
    ['1'.repeat(64), '[REDACTED]'],
    [`key=${HEX64}`, 'key=[REDACTED]'],
    ['a'.repeat(65), 'a'.repeat(65)],
    ['GET /api/friends?userId=42 failed', 'GET /api/friends failed'],
    ['ended at /path?', 'ended at /path'],
    ['see https://Example.COM:443/a?b=1#frag', 'see https://example.com/a'],
    ['https://user:secret@host.test/p?q=1', 'https://host.test/p'],
    ['HTTPS://user:secret@host/p?token=abc#frag', 'https://host/p'],
    ['dial wss://u:p@h/ws?t=1 now', 'dial wss://h/ws now'],
    ['//user:pw@cdn/x?k=v', '//cdn/x'],
    ['from (//user:pw@cdn/x)', 'from (//cdn/x)'],
    ['Custom+App://u:p@h/p?x=1#y', 'custom+app://h/p'],
    ['GET /api//friends?x=1', 'GET /api//friends'],
  ])('%j becomes %j', (input, output) => {
    expect(scrub_telemetry_text(input)).toBe(output);
  });

  it.each([
    [null, ''],
    [undefined, ''],
    [42, '42'],
    [true, 'true'],
  ])('turns the non-text %j into %j without scrubbing', (value, text) => {
    expect(scrub_telemetry_text(value)).toBe(text);
  });
});

describe('strip_url_query', () => {
  it.each([
    ['https://host.test/a?b=1#c', 'https://host.test/a'],
    ['https://host.test', 'https://host.test/'],
    ['http://u:p@host.test:80/x#tok=1', 'http://host.test/x'],
    ['https://[bad/x?y=1#z more', 'https://[bad/x more'],
    ['https://u:p@[bad/x', 'https://[bad/x'],
    ['//u:p@[bad/x?y=1', '//[bad/x'],
  ])('%j becomes %j', (input, output) => {
    expect(strip_url_query(input)).toBe(output);
  });

  it('gives the empty text for a non-text value', () => {
    expect(strip_url_query(7)).toBe('');
  });
});

describe('sanitize_telemetry_params', () => {
  it('keeps allow-listed keys, drops the rest and leaves the input alone', () => {
    const input = { userId: 'u-1', pipMode: 'glance', count: 100000000000000000, isNative: false, reason: null };
    expect(sanitize_telemetry_params(input)).toEqual({ pipMode: 'glance', count: 100000000000000000, isNative: false, reason: null });
    expect(input.userId).toBe('u-1');
  });

  it('scrubs texts inside lists and nested objects, and turns inner lists into empty objects', () => {
    expect(
      sanitize_telemetry_params({
        view: [`id ${ID18}`, ['x'], { status: 'ok', secret: 1 }, 3],
        status: { reason: 'https://h.test/p?token=1', userId: 'x' },
      }),
    ).toEqual({ view: ['id [REDACTED]', {}, { status: 'ok' }, 3], status: { reason: 'https://h.test/p' } });
  });

  it('turns other kinds of value into scrubbed text', () => {
    expect(sanitize_telemetry_params({ count: BigInt(ID18), action: Symbol('go') })).toEqual({
      count: '[REDACTED]',
      action: 'Symbol(go)',
    });
  });

  it.each([null, undefined, 'text', 5, ['status']])('gives an empty object for %j', (value) => {
    expect(sanitize_telemetry_params(value)).toEqual({});
  });

  it('cuts a cyclic object instead of overflowing', () => {
    const cyclic: Record<string, unknown> = { status: 'ok' };
    cyclic.reason = cyclic;
    expect(sanitize_telemetry_params(cyclic)).toEqual({ status: 'ok', reason: {} });
  });

  it('cuts a very deep object at a bounded depth', () => {
    let deep: Record<string, unknown> = { status: 'bottom' };
    for (let i = 0; i < 100_000; i += 1) deep = { reason: deep };
    let depth = 0;
    let walk: unknown = sanitize_telemetry_params(deep);
    while (walk && typeof walk === 'object' && 'reason' in walk) {
      walk = (walk as { reason: unknown }).reason;
      depth += 1;
    }
    expect(depth).toBeLessThan(20);
  });
});

describe('sensitivity and validation', () => {
  it.each([
    [`x ${ID18}`, true],
    [HEX64, true],
    ['https://h.test/a?b=1', true],
    ['/api/friends?userId=1', true],
    ['/api/friends?', false],
    ['https://h.test/a#frag', false],
    ['plain', false],
    [100000000000000000, false],
    [[`x`, [`${ID18}`]], true],
    [{ a: { b: '/p?q=1' } }, true],
  ])('contains_sensitive_text(%j) is %s', (value, sensitive) => {
    expect(contains_sensitive_text(value)).toBe(sensitive);
  });

  it.each([
    [{ status: 'ok' }, true],
    [{ status: { reason: 'x' } }, true],
    [{ status: { userId: 'x' } }, false],
    [[{ status: 1 }, { nope: 2 }], false],
    ['text', true],
  ])('params_keys_allowed(%j) is %s', (value, allowed) => {
    expect(params_keys_allowed(value)).toBe(allowed);
  });

  const base = { event: 'pip_lifecycle', category: 'pip', timestamp: 1, params: { pipMode: 'glance' } };
  it.each([
    ['a complete envelope', base, true],
    ['a name under eventName, nothing else', { eventName: 'x' }, true],
    ['a list', [base], false],
    ['no name', { category: 'pip' }, false],
    ['a blank name', { ...base, event: '   ' }, false],
    ['a category that is not text', { ...base, category: 3 }, false],
    ['a timestamp that is not a number', { ...base, timestamp: '1' }, false],
    ['an unknown top-level key', { ...base, userId: 'u' }, false],
    ['an allow-listed top-level key', { ...base, status: 'ok' }, true],
    ['params that are null', { ...base, params: null }, false],
    ['params that are a list', { ...base, params: [] }, false],
    ['a nested unknown key', { ...base, params: { status: { userId: 1 } } }, false],
    ['an id in the event name', { ...base, event: `join_${ID18}` }, false],
    ['a query in the category', { ...base, category: '/c?x=1' }, false],
  ])('validate_envelope: %s', (_case, envelope, valid) => {
    expect(validate_envelope(envelope)).toBe(valid);
  });

  it('lists 58 allowed keys', () => {
    expect(ALLOWED_TELEMETRY_KEYS.size).toBe(58);
  });
});

describe('fingerprints', () => {
  it.each([
    [{}, '5465b8257fd961e3'],
    [{ isNative: false, pipMode: 'glance' }, '79c8befd82089435'],
    [{ pipMode: 'glance', isNative: false }, '79c8befd82089435'],
  ])('params_fingerprint(%j) is %s', (value, fingerprint) => {
    expect(params_fingerprint(value)).toBe(fingerprint);
  });

  it('hashes UTF-16 units, so texts differing only outside ASCII differ', () => {
    expect(params_fingerprint({ view: 'é' })).not.toBe(params_fingerprint({ view: 'e' }));
    expect(params_fingerprint({ view: '😀' })).toMatch(/^[0-9a-f]{16}$/);
  });

  it('falls back to the text form of a value that has no JSON text', () => {
    expect(params_fingerprint(undefined)).toBe('undefined');
  });

  it('sorts keys at every depth and keeps list order', () => {
    expect(JSON.stringify(sort_keys_deep({ b: [{ z: 1, a: 2 }], a: null }))).toBe('{"a":null,"b":[{"a":2,"z":1}]}');
  });
});
