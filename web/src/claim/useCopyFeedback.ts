import { useCallback, useEffect, useRef, useState } from 'react';

export type CopyOutcome = 'idle' | 'copied' | 'failed';

export const COPY_FEEDBACK_MS = 2_500;

async function write_clipboard(text: string): Promise<boolean> {
  try {
    if (typeof navigator === 'undefined' || typeof navigator.clipboard?.writeText !== 'function') return false;
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return false;
  }
}

/**
 * Copies a text and reports, for a while, whether the clipboard took it. Every copy starts its own
 * timer and the first to run out ends the report, so copying again does not prolong it.
 */
export function useCopyFeedback(): [CopyOutcome, (text: string) => Promise<void>] {
  const [outcome, setOutcome] = useState<CopyOutcome>('idle');
  const timers = useRef(new Set<number>());
  const mounted = useRef(false);

  useEffect(() => {
    mounted.current = true;
    const pending = timers.current;
    return () => {
      mounted.current = false;
      for (const id of pending) window.clearTimeout(id);
      pending.clear();
    };
  }, []);

  const copy = useCallback(async (text: string) => {
    const written = await write_clipboard(text);
    if (!mounted.current) return;
    setOutcome(written ? 'copied' : 'failed');
    const id = window.setTimeout(() => {
      timers.current.delete(id);
      setOutcome('idle');
    }, COPY_FEEDBACK_MS);
    timers.current.add(id);
  }, []);

  return [outcome, copy];
}
