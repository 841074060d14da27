// Session storage can be missing, disabled or full (private modes, sandboxed
// webviews). The mirror keeps what this page load wrote so a read still finds it.
const session_mirror = new Map<string, string>();

// Keys whose latest write the browser's storage refused: for those the mirror
// holds a newer value than whatever the storage still has.
const unsaved_keys = new Set<string>();

function browser_session_storage(): Storage | null {
  if (typeof window === 'undefined') return null;
  return window.sessionStorage ?? null;
}

export function session_get(key: string): string | null {
  const mirrored = session_mirror.get(key);
  if (mirrored !== undefined && unsaved_keys.has(key)) return mirrored;
  try {
    const stored = browser_session_storage()?.getItem(key);
    if (stored !== null && stored !== undefined) return stored;
  } catch {
    // Access refused: the mirror answers.
  }
  return mirrored ?? null;
}

export function session_set(key: string, value: string): void {
  session_mirror.set(key, value);
  try {
    const storage = browser_session_storage();
    if (!storage) return;
    storage.setItem(key, value);
    unsaved_keys.delete(key);
  } catch {
    unsaved_keys.add(key);
  }
}

/** Forgets everything written through the mirror, as a new page load would. */
export function reset_session_mirror(): void {
  session_mirror.clear();
  unsaved_keys.clear();
}
