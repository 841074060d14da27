// Runs the browser tests (node --test), as many files at once as the machine carries: each file
// drives a Chromium of its own, which with the test's own process keeps about two cores and up to
// a GiB and a half busy. Node's own choice, one file fewer than the cores, starves each browser on
// a machine with other work. Arguments go to node --test (default: e2e/).
//   QUORVANT_E2E_JOBS=N   run N files at once instead
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { availableParallelism, freemem, tmpdir } from 'node:os';
import { join } from 'node:path';

const CORES_PER_FILE = 2;
const BYTES_PER_FILE = 1.5 * 2 ** 30;

function jobs() {
  const asked = Number(process.env.QUORVANT_E2E_JOBS);
  if (Number.isInteger(asked) && asked > 0) return asked;
  // The cores this process may run on (taskset, a container's share), the memory still free.
  const memory = Math.min(freemem(), process.constrainedMemory?.() || Infinity);
  return Math.max(1, Math.min(Math.floor(availableParallelism() / CORES_PER_FILE), Math.floor(memory / BYTES_PER_FILE)));
}

const args = process.argv.slice(2);
const count = jobs();
// The heavy cases' lock (e2e/support/heavy.mjs), for this run alone.
const locks = mkdtempSync(join(tmpdir(), 'quorvant-e2e-locks-'));
console.log(`e2e: ${count} file${count === 1 ? '' : 's'} at once`);
const run = spawnSync(process.execPath, ['--test', `--test-concurrency=${count}`, ...(args.length ? args : ['e2e/'])], {
  stdio: 'inherit',
  env: { ...process.env, QUORVANT_E2E_LOCKS: locks },
});
rmSync(locks, { recursive: true, force: true });
if (run.error) throw run.error;
process.exit(run.status ?? 1);
