import { parse_roster_csv } from './parse_roster_csv';

addEventListener('message', (event: MessageEvent<string>) => {
  postMessage(parse_roster_csv(event.data));
});
