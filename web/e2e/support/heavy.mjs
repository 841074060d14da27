// The heavy cases (a 1 MB sheet, thousands of friends) run one at a time across the suite's files,
// which run side by side: alone each is quick, but two at once on a small machine starve each
// other and everything else. A case that gives the page that much work wraps its body:
//
//   it('draws 5,000 friends …', heavy(async () => { … }));
//
// The lock is a file in the folder QUORVANT_E2E_LOCKS names, which `npm run e2e` (scripts/e2e.mjs)
// makes for its run; a file run by itself has no neighbours and takes no lock.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { join } from 'node:path';

const LOCKS = process.env.QUORVANT_E2E_LOCKS;

/**
 * Holds an flock(1) on `file` while the returned release is not called. The kernel lets go of it
 * when the holder's pipe closes, so a test process that dies holding it never blocks the others.
 */
async function take(file) {
  const holder = spawn('flock', [file, 'sh', '-c', 'echo taken; exec cat >/dev/null'], { stdio: ['pipe', 'pipe', 'inherit'] });
  const [taken] = await Promise.race([once(holder.stdout, 'data'), once(holder, 'exit').then(([code]) => [null, code])]);
  if (taken === null) throw new Error(`flock ${file} failed`);
  return async () => {
    holder.stdin.end();
    if (holder.exitCode === null) await once(holder, 'exit');
  };
}

export function heavy(body) {
  return async (...args) => {
    const release = LOCKS ? await take(join(LOCKS, 'heavy')) : async () => {};
    try {
      return await body(...args);
    } finally {
      await release();
    }
  };
}
