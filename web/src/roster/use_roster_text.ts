import { useCallback, useEffect, useRef, useState } from 'react';
import { parse_off_thread } from './parse_off_thread';
import { type RosterParse, parse_roster_csv } from './parse_roster_csv';

/** Below this many characters a parse takes a few milliseconds and keeps pace with typing. */
const PARSE_OFF_THREAD_FROM = 64 * 1024;

export interface ParsedRoster extends RosterParse {
  /** The text this parse belongs to. */
  text: string;
}

function parse_now(text: string): ParsedRoster {
  return { text, ...parse_roster_csv(text) };
}

/**
 * The text area's text and its parse. A big text is parsed in the background, and until
 * that parse is back the previous one stays shown (`parsed.text` then differs from `text`).
 */
export function useRosterText(initial: string) {
  const [text, setText] = useState(initial);
  const [parsed, setParsed] = useState(() => parse_now(initial));
  const running = useRef<AbortController | null>(null);

  useEffect(() => () => running.current?.abort(), []);

  const change = useCallback((next: string) => {
    setText(next);
    running.current?.abort();
    running.current = null;
    if (next.length < PARSE_OFF_THREAD_FROM) {
      setParsed(parse_now(next));
      return;
    }
    const control = new AbortController();
    running.current = control;
    parse_off_thread(next, control.signal).then((result) => {
      if (!control.signal.aborted) setParsed({ text: next, ...result });
    });
  }, []);

  return { text, parsed, change };
}
