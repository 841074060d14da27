import { type RosterParse, parse_roster_csv } from './parse_roster_csv';
import RosterParseWorker from './parse_roster.worker?worker&inline';

/**
 * Parses in a worker of its own, which an abort ends at once: a sheet of megabytes
 * takes seconds to parse, and the text typed meanwhile should not wait behind it.
 * Where no worker can run, the parse still leaves the event that asked for it.
 */
export function parse_off_thread(text: string, signal: AbortSignal): Promise<RosterParse> {
  return new Promise((resolve) => {
    const parse_here = () =>
      setTimeout(() => {
        if (!signal.aborted) resolve(parse_roster_csv(text));
      }, 0);
    let worker: Worker;
    try {
      worker = new RosterParseWorker();
    } catch {
      parse_here();
      return;
    }
    const stop = () => worker.terminate();
    signal.addEventListener('abort', stop, { once: true });
    worker.addEventListener('message', (event: MessageEvent<RosterParse>) => {
      stop();
      resolve(event.data);
    });
    worker.addEventListener('error', () => {
      stop();
      parse_here();
    });
    worker.postMessage(text);
  });
}
