import { useCallback, useRef, useState } from 'react';

export interface InFlight {
  /** True from the start of a run until it settles, for what the view shows. */
  busy: boolean;
  /**
   * Runs `work` unless a run is already in flight, in which case it does nothing and gives
   * undefined. What `work` throws reaches the caller; the guard is released either way.
   */
  run<T>(work: () => Promise<T>): Promise<T | undefined>;
}

/**
 * One guard for a submit that must not be sent twice. The ref, not the state, decides: a second
 * click in the same task still sees the render of before the first, where `busy` is false.
 */
export function useInFlight(): InFlight {
  const inFlight = useRef(false);
  const [busy, setBusy] = useState(false);

  const run = useCallback(async <T,>(work: () => Promise<T>): Promise<T | undefined> => {
    if (inFlight.current) return undefined;
    inFlight.current = true;
    setBusy(true);
    try {
      return await work();
    } finally {
      inFlight.current = false;
      setBusy(false);
    }
  }, []);

  return { busy, run };
}
