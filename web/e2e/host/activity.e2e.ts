// The activity sampler in the real host under Xvfb: one "focus://tick" per
// second of wall time carrying exactly {active, ts}, active after pointer input, and
// inactive soon after tracking is switched off.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { HostSession, requireHost, movePointer, waitFor } from '../support/host';

interface Tick {
  active: boolean;
  ts: number;
}

requireHost();

describe('activity sampler (real host)', () => {
  let host: HostSession;

  beforeAll(async () => {
    host = await HostSession.start();
    await host.record('focus://tick');
  }, 60_000);

  afterAll(async () => {
    await host?.close();
  });

  const ticks = async (): Promise<Tick[]> => (await host.events('focus://tick')) as Tick[];

  // Moves the pointer somewhere new, so the X server's idle time restarts.
  let nudge = 0;
  const nudgePointer = async (): Promise<void> => {
    nudge += 1;
    await movePointer(200 + (nudge % 7) * 13, 300 + (nudge % 5) * 11);
  };

  it('ticks about once a second of wall time with exactly the keys active and ts', async () => {
    const SPAN_MS = 5_000;
    const from = Date.now();
    // Once a tick stamped past the span has arrived, every tick of the span is in.
    const seen = await waitFor(
      'ticks over the span',
      async () => {
        const all = await ticks();
        return all.some((t) => t.ts >= from + SPAN_MS) ? all.filter((t) => t.ts >= from && t.ts < from + SPAN_MS) : undefined;
      },
      30_000,
    );
    // Each pass sleeps a whole second, so a second holds at most one tick (the
    // +1 covers millisecond rounding); a loaded machine may stretch passes, so
    // only three in five seconds are required.
    expect(seen.length).toBeLessThanOrEqual(SPAN_MS / 1000 + 1);
    expect(seen.length).toBeGreaterThanOrEqual(3);
    for (const tick of seen) {
      expect(Object.keys(tick).sort()).toEqual(['active', 'ts']);
      expect(typeof tick.active).toBe('boolean');
      expect(Number.isInteger(tick.ts)).toBe(true);
      // Wall-clock milliseconds, close to the test's own clock.
      expect(Math.abs(tick.ts - Date.now())).toBeLessThan(60_000);
    }
  });

  it('reports active after pointer input and inactive within 2 s of tracking off', async () => {
    // The strip page pushes its own tracking setting once it has mounted (off
    // for a new café), so tracking is switched on again on every attempt.
    await waitFor(
      'an active tick after the pointer moved',
      async () => {
        expect(await host.invoke('set_tracking', { enabled: true })).toEqual({ ok: true, value: null });
        await nudgePointer();
        const moved = Date.now();
        const active = async () => ((await ticks()).some((t) => t.ts >= moved && t.active) ? true : undefined);
        return waitFor('an active tick', active, 3_000).catch(() => undefined);
      },
      20_000,
    );

    await nudgePointer();
    expect(await host.invoke('set_tracking', { enabled: false })).toEqual({ ok: true, value: null });
    const off = Date.now();
    const firstInactive = await waitFor(
      'an inactive tick after tracking went off',
      async () => (await ticks()).find((t) => t.ts >= off && !t.active),
      5_000,
    );
    expect(firstInactive.ts - off).toBeLessThanOrEqual(2_000);
  });
});
