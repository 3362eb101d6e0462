import { describe, expect, it } from 'vitest';
import type { IntervalTimers } from '../../../../src/core/timers';
import { MoveFlow, initialView, type MoveView } from '../../../../src/ui/dialogs/move/flow';

/** Interval timers run by hand: `fire()` is one second passing. */
function manualTimers() {
  const live = new Map<number, () => void>();
  let next = 0;
  const timers: IntervalTimers = {
    setInterval: (fn) => {
      live.set(++next, fn);
      return next;
    },
    clearInterval: (handle) => live.delete(handle as number),
  };
  return { timers, running: () => live.size, fire: () => [...live.values()].forEach((fn) => fn()) };
}

describe('move flow', () => {
  it.each([
    ['export with a transfer service', 'export', true, 'shortExport'],
    ['export without one', 'export', false, 'longExport'],
    ['an after view', 'moved', false, 'moved'],
    ['an unknown name', 'elsewhere', true, 'home'],
    ['none', undefined, true, 'home'],
  ] as const)('opens on %s', (_name, initial, transfer, want) => {
    expect(initialView(initial, transfer)).toBe(want);
  });

  it.each([
    ['home', null],
    ['shortExport', 'home'],
    ['longExport', 'home'],
    ['import', 'home'],
    ['confirm', 'import'],
    ['moved', null],
    ['arrived', null],
  ] as [MoveView, MoveView | null][])('Back from %s leads to %s', (view, want) => {
    const flow = new MoveFlow(undefined, () => 0);
    flow.enter(view);
    expect(flow.backTarget()).toBe(want);
    flow.busy = true;
    expect(flow.backTarget()).toBe('stay');
    flow.end();
    expect(flow.backTarget()).toBeNull();
  });

  it('work started in a view is live only while that view is on screen', () => {
    const flow = new MoveFlow('SRVN2-x', () => 0);
    expect(flow.prefillPending).toBe(true);
    flow.enter('import');
    const mine = flow.current;
    expect(flow.live(mine)).toBe(true);
    flow.enter('confirm');
    expect(flow.live(mine)).toBe(false);
    const confirm = flow.current;
    expect(flow.end()).toBe(true);
    expect(flow.end()).toBe(false);
    expect(flow.live(confirm)).toBe(false);
  });

  it('counts whole seconds down, expires once and stops; leaving the view stops it early', () => {
    let now = 10_000;
    const t = manualTimers();
    const flow = new MoveFlow(undefined, () => now, t.timers);
    const seen: (number | 'expired')[] = [];
    flow.countdown.start(
      2,
      (s) => seen.push(s),
      () => seen.push('expired'),
    );
    now += 1_500;
    t.fire();
    now += 500;
    t.fire();
    t.fire();
    expect(seen).toEqual([2, 1, 'expired']);
    expect(t.running()).toBe(0);

    flow.countdown.start(
      60,
      (s) => seen.push(s),
      () => seen.push('expired'),
    );
    flow.enter('home');
    expect(t.running()).toBe(0);

    seen.length = 0;
    flow.countdown.start(
      0,
      (s) => seen.push(s),
      () => seen.push('expired'),
    );
    expect(seen).toEqual(['expired']);
    expect(t.running()).toBe(0);
  });
});
