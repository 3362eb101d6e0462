// The activity sampler in the real host under Xvfb: one "focus://tick" about
// every second carrying exactly {active, ts}, active after pointer input, and
// inactive soon after tracking is switched off.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { HostSession, hostAvailable, movePointer, sleep, waitFor } from '../support/host';

interface Tick {
  active: boolean;
  ts: number;
}

describe.skipIf(!hostAvailable())('activity sampler (real host)', () => {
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

  it('ticks about once a second with exactly the keys active and ts', async () => {
    const start = (await ticks()).length;
    await sleep(4_500);
    const seen = (await ticks()).slice(start);
    expect(seen.length).toBeGreaterThanOrEqual(3);
    expect(seen.length).toBeLessThanOrEqual(6);
    for (const tick of seen) {
      expect(Object.keys(tick).sort()).toEqual(['active', 'ts']);
      expect(typeof tick.active).toBe('boolean');
      expect(Number.isInteger(tick.ts)).toBe(true);
      // Wall-clock milliseconds, close to the test's own clock.
      expect(Math.abs(tick.ts - Date.now())).toBeLessThan(60_000);
    }
    const gaps = seen.slice(1).map((tick, i) => tick.ts - seen[i]!.ts);
    for (const gap of gaps) {
      expect(gap).toBeGreaterThanOrEqual(900);
      expect(gap).toBeLessThan(2_500);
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
        await sleep(1_500);
        return (await ticks()).some((t) => t.ts >= moved && t.active) ? true : undefined;
      },
      15_000,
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
