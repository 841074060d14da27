import { format } from 'node:util';
import '@testing-library/jest-dom/vitest';
import { cleanup } from '@testing-library/react';
import { type MockInstance, afterEach, beforeEach, vi } from 'vitest';

// React names a list fault only on the console; a test that draws one fails, whatever it does
// with the console itself (a test's own spy on console.error is this same spy).
const KEY_WARNING = /two children with the same key|unique "key" prop/;
let console_error: MockInstance<Console['error']>;

beforeEach(() => {
  console_error = vi.spyOn(console, 'error');
});

afterEach(() => {
  cleanup();
  const warning = console_error.mock.calls.find((call) => KEY_WARNING.test(String(call[0])));
  if (warning) throw new Error(format(...warning));
});

// jsdom lays nothing out and has no scrollIntoView, which the sideways-scrolling bars call on a
// control the keyboard reaches (the suites of pure functions run without a DOM at all).
if (typeof Element !== 'undefined') Element.prototype.scrollIntoView ??= () => {};
