import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  create_friend,
  delete_friend,
  fetch_claim,
  fetch_friends,
  import_roster_csv,
  submit_claim,
} from './rest_client';

const fetch_mock = vi.fn<typeof fetch>();

function answer(status: number, body: string | null) {
  fetch_mock.mockImplementation(async () => new Response(body, { status }));
}

function answer_json(status: number, value: unknown) {
  answer(status, JSON.stringify(value));
}

beforeEach(() => {
  fetch_mock.mockReset();
  vi.stubGlobal('fetch', fetch_mock);
});

afterEach(() => {
  vi.unstubAllGlobals();
});

const JSON_POST = { 'Content-Type': 'application/json' };
// Key order as a caller builds it, deliberately not alphabetical.
const CLAIM = { friendName: 'Ana', cityName: 'Oslo', birthMonth: 3, birthDay: null };
const NEW_FRIEND = { ownerUserId: 'demo-discord-user', friendName: 'Ana', cityName: 'Oslo', birthMonth: null, birthDay: 9 };

describe('requests', () => {
  it.each([
    ['fetch_claim', () => fetch_claim('tok-1'), '/api/claim/tok-1', { method: 'GET' }],
    [
      'submit_claim',
      () => submit_claim('tok 1', CLAIM),
      '/api/claim/tok%201',
      { method: 'POST', headers: JSON_POST, body: '{"friendName":"Ana","cityName":"Oslo","birthMonth":3,"birthDay":null}' },
    ],
    ['fetch_friends', () => fetch_friends('demo user&x=1'), '/api/friends?userId=demo%20user%26x%3D1', { method: 'GET' }],
    [
      'create_friend',
      () => create_friend(NEW_FRIEND),
      '/api/friends',
      {
        method: 'POST',
        headers: JSON_POST,
        body: '{"ownerUserId":"demo-discord-user","friendName":"Ana","cityName":"Oslo","birthMonth":null,"birthDay":9}',
      },
    ],
    ['delete_friend', () => delete_friend('f-7', 'u 1'), '/api/friends/f-7?userId=u%201', { method: 'DELETE' }],
    [
      'import_roster_csv',
      () => import_roster_csv('demo-discord-user', 'name,city\nAna,Oslo'),
      '/api/friends/import-csv',
      { method: 'POST', headers: JSON_POST, body: '{"ownerUserId":"demo-discord-user","csvContent":"name,city\\nAna,Oslo"}' },
    ],
  ])('%s sends exactly its request', async (_name, call, url, init) => {
    answer_json(200, {});
    await call();
    expect(fetch_mock).toHaveBeenCalledTimes(1);
    expect(fetch_mock.mock.calls[0]).toStrictEqual([url, init]);
  });

  // A token comes from a shared link: whatever it holds, it must stay one segment under /api/claim/.
  it.each(['../friends', '../../telemetry/report', 'a/b', '%2e%2e', '..%2F', '?userId=x#y', 'tok 1'])(
    'keeps the token %j in one path segment',
    async (token) => {
      answer_json(200, {});
      await submit_claim(token, CLAIM);
      await fetch_claim(token);
      for (const [url] of fetch_mock.mock.calls) {
        const parsed = new URL(String(url), 'http://page.test');
        expect(parsed.search).toBe('');
        const segments = parsed.pathname.split('/');
        expect(segments.slice(0, 3)).toEqual(['', 'api', 'claim']);
        expect(segments.map(decodeURIComponent).slice(3)).toEqual([token]);
      }
    },
  );

  it('keeps a friend id in one path segment', async () => {
    answer(204, null);
    await delete_friend('../import-csv', 'u');
    const parsed = new URL(String(fetch_mock.mock.calls[0][0]), 'http://page.test');
    expect(parsed.pathname).toBe('/api/friends/..%2Fimport-csv');
    expect(parsed.searchParams.get('userId')).toBe('u');
  });

  // These are dot segments even when encoded, so no address would keep them in place.
  it.each(['', '.', '..'])('sends nothing for the path value %j', async (value) => {
    await expect(fetch_claim(value)).rejects.toThrow(new Error('Failed to fetch claim token'));
    await expect(submit_claim(value, CLAIM)).rejects.toThrow(new Error('Failed to submit claim'));
    await expect(delete_friend(value, 'u')).resolves.toBe('unsendable');
    expect(fetch_mock).not.toHaveBeenCalled();
  });
});

describe('answers', () => {
  const friend = { friendId: 'f-1', name: 'Ana' };

  it.each([
    ['fetch_claim', () => fetch_claim('t'), { inviterName: 'Zev', suggestedName: 'Ana' }, { inviterName: 'Zev', suggestedName: 'Ana' }],
    ['submit_claim', () => submit_claim('t', CLAIM), 'stored', 'stored'],
    ['submit_claim', () => submit_claim('t', CLAIM), null, null],
    ['fetch_friends', () => fetch_friends('u'), { friends: [friend], total: 1 }, [friend]],
    ['fetch_friends', () => fetch_friends('u'), { total: 0 }, undefined],
    ['fetch_friends', () => fetch_friends('u'), null, undefined],
    ['create_friend', () => create_friend(NEW_FRIEND), { friend }, friend],
    ['import_roster_csv', () => import_roster_csv('u', 'x'), { importedCount: 3 }, { importedCount: 3 }],
  ])('%s resolves a 2xx answer %j to %j', async (_name, call, body, expected) => {
    answer_json(201, body);
    await expect(call()).resolves.toStrictEqual(expected);
  });

  // A server that stored the data may say so with no body at all.
  describe.each([
    [204, null],
    [200, ''],
    [201, ' \n'],
  ])('a %i answer with the body %j', (status, body) => {
    it.each([
      ['fetch_claim', () => fetch_claim('t')],
      ['submit_claim', () => submit_claim('t', CLAIM)],
      ['fetch_friends', () => fetch_friends('u')],
      ['create_friend', () => create_friend(NEW_FRIEND)],
      ['import_roster_csv', () => import_roster_csv('u', 'x')],
    ])('%s resolves with no data', async (_name, call) => {
      answer(status, body);
      await expect(call()).resolves.toBeUndefined();
    });
  });

  it('fetch_claim rejects with the engine error when no request can be made', async () => {
    const offline = new TypeError('Failed to fetch');
    fetch_mock.mockRejectedValue(offline);
    await expect(fetch_claim('t')).rejects.toBe(offline);
  });
});

const PAGE_DOCUMENT = '<!doctype html><html><head><title>Quorvant</title></head></html>';

/** A body that breaks off after its status arrived. */
function cut_stream(): ReadableStream<Uint8Array> {
  return new ReadableStream({
    start(controller) {
      controller.enqueue(new TextEncoder().encode('{"ok":'));
      controller.error(new TypeError('network error'));
    },
  });
}

// The card goes only when the server itself says the friend is gone: the desktop host answers every
// /api path with its page document at 200, and taking that as done brings the friend back on the next load.
describe('delete_friend', () => {
  it.each([
    [204, null, 'removed'],
    [200, '', 'removed'],
    [200, ' \n', 'removed'],
    [200, '{"removed":true}', 'removed'],
    [299, 'null', 'removed'],
    [404, '{"error":"Friend not found"}', 'removed'],
    [410, '{}', 'removed'],
    [200, PAGE_DOCUMENT, 'kept'],
    [202, 'Service Unavailable', 'kept'],
    [200, '{"removed":', 'kept'],
    [404, PAGE_DOCUMENT, 'kept'],
    [404, '', 'kept'],
    [410, 'Gone', 'kept'],
    [400, '{"error":"Bad id"}', 'kept'],
    [403, '{}', 'kept'],
    [409, '{"error":"Friend is in a call"}', 'kept'],
    [500, '{"error":"Database down"}', 'kept'],
    [500, PAGE_DOCUMENT, 'kept'],
    [503, '', 'kept'],
  ] as const)('answered %i with %j comes to %s', async (status, body, outcome) => {
    answer(status, body);
    await expect(delete_friend('f-1', 'u')).resolves.toBe(outcome);
  });

  it.each([200, 404])('keeps the friend when a %i body breaks off', async (status) => {
    fetch_mock.mockImplementation(async () => new Response(cut_stream(), { status }));
    await expect(delete_friend('f-1', 'u')).resolves.toBe('kept');
  });

  it('says the server was not reached when no request can be made', async () => {
    fetch_mock.mockRejectedValue(new TypeError('Failed to fetch'));
    await expect(delete_friend('f-1', 'u')).resolves.toBe('unreached');
  });
});

/** The calls that read a body, each with its own failure text. */
const READING_CALLS: [string, () => Promise<unknown>, string][] = [
  ['fetch_claim', () => fetch_claim('t'), 'Failed to fetch claim token'],
  ['submit_claim', () => submit_claim('t', CLAIM), 'Failed to submit claim'],
  ['fetch_friends', () => fetch_friends('u'), 'Failed to fetch friends'],
  ['create_friend', () => create_friend(NEW_FRIEND), 'Failed to create friend'],
  ['import_roster_csv', () => import_roster_csv('u', 'x'), 'Failed to import CSV'],
];

describe.each(READING_CALLS)('%s on an error status', (_name, call, fixed) => {
  it.each([
    [404, { error: 'Token expired' }, 'Token expired'],
    [500, {}, fixed],
    [400, { error: '' }, fixed],
    [400, { error: { code: 7 } }, fixed],
    [400, { error: ['bad'] }, fixed],
    [403, null, fixed],
    [302, { error: 'Moved' }, 'Moved'],
  ])('%i with %j rejects with %j', async (status, body, message) => {
    answer_json(status, body);
    await expect(call()).rejects.toThrow(new Error(message));
  });

  it('rejects an empty body with the fixed text', async () => {
    answer(500, '');
    await expect(call()).rejects.toThrow(new Error(fixed));
  });
});

// The desktop host answers every /api path with the page document, at 200: the user reads the
// call's own text, never what the parser said about the body.
describe.each(READING_CALLS)('%s on a body that is not JSON', (_name, call, fixed) => {
  it.each(
    [200, 500].flatMap((status) => [
      [status, 'the page document', PAGE_DOCUMENT],
      [status, 'a cut answer', '{"inviterName":"Zev'],
      [status, 'a cut list', '{"friends":[{"friendId":"f-1"},'],
      [status, 'plain text', 'Service Unavailable'],
    ] as const),
  )('%i with %s rejects with the fixed text', async (status, _body, body) => {
    answer(status, body);
    await expect(call()).rejects.toThrow(new Error(fixed));
  });
});
