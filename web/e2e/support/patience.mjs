// How long the browser tests wait for what should come: the headroom of a busy two-core machine
// with other work on it. Only a failing test waits this long, so a wait for a condition takes this
// (wait_until's and Playwright's default), never a guess of how fast the machine is; how fast
// something is belongs in the benches. A check that something does NOT happen keeps its own span.
export const PATIENCE_MS = 180_000;
