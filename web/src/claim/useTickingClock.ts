import { useEffect, useState } from 'react';

/** The current time, refreshed every `periodMs` while the caller is mounted. */
export function useTickingClock(periodMs: number): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const id = window.setInterval(() => setNow(Date.now()), periodMs);
    return () => window.clearInterval(id);
  }, [periodMs]);
  return now;
}
