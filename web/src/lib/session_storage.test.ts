import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { reset_session_mirror, session_get, session_set } from './session_storage';

beforeEach(() => {
  sessionStorage.clear();
  reset_session_mirror();
});

afterEach(() => {
  vi.unstubAllGlobals();
});

function throwing_storage(): Storage {
  const refuse = () => {
    throw new DOMException('denied', 'SecurityError');
  };
  return { getItem: refuse, setItem: refuse, removeItem: refuse, clear: refuse, key: refuse, length: 0 } as Storage;
}

describe('session accessors', () => {
  it('store in and read from the browser storage', () => {
    session_set('k', 'v');
    expect(sessionStorage.getItem('k')).toBe('v');
    expect(session_get('k')).toBe('v');
  });

  it('answer from the mirror when every storage call throws', () => {
    vi.stubGlobal('sessionStorage', throwing_storage());
    expect(() => session_set('k', 'v')).not.toThrow();
    expect(session_get('k')).toBe('v');
    expect(session_get('never-written')).toBeNull();
  });

  it('answer from the mirror when the storage getter itself throws', () => {
    const spy = vi.spyOn(window, 'sessionStorage', 'get').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    session_set('k', 'v');
    expect(session_get('k')).toBe('v');
    spy.mockRestore();
  });

  it('prefer a value the storage holds over an older mirror value', () => {
    session_set('k', 'mirror');
    sessionStorage.setItem('k', 'storage');
    expect(session_get('k')).toBe('storage');
  });

  it('read back the newest write even when the storage refused it', () => {
    session_set('k', 'first');
    const quota = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    session_set('k', 'second');
    quota.mockRestore();
    expect(sessionStorage.getItem('k')).toBe('first');
    expect(session_get('k')).toBe('second');
    session_set('k', 'third');
    sessionStorage.setItem('k', 'from elsewhere');
    expect(session_get('k')).toBe('from elsewhere');
  });
});
