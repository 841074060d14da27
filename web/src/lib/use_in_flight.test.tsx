import { act, renderHook } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { deferred } from '../test/deferred';
import { useInFlight } from './use_in_flight';

describe('useInFlight', () => {
  it('runs one piece of work at a time and is busy only while it runs', async () => {
    const { result } = renderHook(() => useInFlight());
    const first = deferred<string>();
    const second = vi.fn(async () => 'second');

    let firstRun!: Promise<string | undefined>;
    let secondRun!: Promise<string | undefined>;
    act(() => {
      firstRun = result.current.run(() => first.promise);
      // The same task as the first click: the render has not caught up yet.
      secondRun = result.current.run(second);
    });
    expect(result.current.busy).toBe(true);
    expect(await secondRun).toBeUndefined();
    expect(second).not.toHaveBeenCalled();

    await act(async () => first.resolve('first'));
    expect(await firstRun).toBe('first');
    expect(result.current.busy).toBe(false);
    await act(async () => {
      expect(await result.current.run(second)).toBe('second');
    });
  });

  it('hands a failure to the caller and releases the guard', async () => {
    const { result } = renderHook(() => useInFlight());
    const work = deferred<string>();
    let run!: Promise<string | undefined>;
    act(() => {
      run = result.current.run(() => work.promise);
    });
    await act(async () => {
      work.reject(new Error('refused'));
      await expect(run).rejects.toThrow('refused');
    });
    expect(result.current.busy).toBe(false);
    await act(async () => {
      expect(await result.current.run(async () => 'again')).toBe('again');
    });
  });
});
