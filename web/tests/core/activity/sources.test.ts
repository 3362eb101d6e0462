import { afterEach, describe, expect, it, vi } from 'vitest';
import { createActivitySource, DesktopActivitySource, FocusTracker, SimulatedActivitySource } from '../../../src/core/activity';
import type { DesktopShell } from '../../../src/core/desktopShell';
import { isDesktopShell } from '../../../src/core/desktopShell';

// A shell with the injected interface's shape; the test decides when each
// subscription completes and sends payloads by hand.
function fakeShell() {
  const handlers = new Map<string, Set<(p: unknown) => void>>();
  const pending: Array<() => void> = [];
  let unlistens = 0;
  const shell: DesktopShell = {
    invoke: async () => null,
    listen(event, handler) {
      return new Promise((ok, fail) => {
        if (event === 'broken://event') {
          fail('event not allowed');
          return;
        }
        pending.push(() => {
          const set = handlers.get(event) ?? new Set();
          set.add(handler);
          handlers.set(event, set);
          ok(() => {
            unlistens++;
            set.delete(handler);
          });
        });
      });
    },
  };
  return {
    shell,
    complete: async () => {
      for (const done of pending.splice(0)) done();
      await Promise.resolve();
      await Promise.resolve();
    },
    emit: (event: string, payload: unknown) => handlers.get(event)?.forEach((h) => h(payload)),
    count: (event: string) => handlers.get(event)?.size ?? 0,
    unlistens: () => unlistens,
  };
}

afterEach(() => {
  delete (globalThis as { __SORVANE_SHELL__?: unknown }).__SORVANE_SHELL__;
  vi.restoreAllMocks();
});

describe('DesktopActivitySource', () => {
  it('hands on ticks, taking only finite stamps', async () => {
    const fake = fakeShell();
    const source = new DesktopActivitySource({ shell: fake.shell, wall: () => 42 });
    const got: Array<[boolean, number]> = [];
    source.onTick((active, ts) => got.push([active, ts]));
    await fake.complete();
    for (const payload of [
      { active: true, ts: 1_000 },
      { active: false, ts: 2_000 },
      { active: true },
      { active: true, ts: '3000' },
      { active: true, ts: Number.NaN },
      { active: true, ts: Number.POSITIVE_INFINITY },
      null,
    ]) {
      fake.emit('focus://tick', payload);
    }
    expect(got).toEqual([
      [true, 1_000],
      [false, 2_000],
      [true, 42],
      [true, 42],
      [true, 42],
      [true, 42],
      [false, 42],
    ]);
  });

  it('hands on resumes as non-negative finite seconds', async () => {
    const fake = fakeShell();
    const source = new DesktopActivitySource({ shell: fake.shell });
    const got: number[] = [];
    source.onResume((s) => got.push(s));
    await fake.complete();
    for (const idleSeconds of [700, -5, 'x', Number.NaN, Number.NEGATIVE_INFINITY, Number.POSITIVE_INFINITY, undefined]) {
      fake.emit('system://resume', { idleSeconds });
    }
    expect(got).toEqual([700, 0, 0, 0, 0, 0, 0]);
  });

  it('drops a subscription that is cancelled before it completes', async () => {
    const fake = fakeShell();
    const source = new DesktopActivitySource({ shell: fake.shell });
    const got: boolean[] = [];
    const off = source.onTick((a) => got.push(a));
    off();
    await fake.complete();
    fake.emit('focus://tick', { active: true, ts: 1 });
    expect(got).toEqual([]);
    expect(fake.unlistens()).toBe(1);
    expect(fake.count('focus://tick')).toBe(0);
  });

  it('gives each listener its own subscription', async () => {
    const fake = fakeShell();
    const source = new DesktopActivitySource({ shell: fake.shell });
    const a: boolean[] = [];
    const b: boolean[] = [];
    const offA = source.onTick((x) => a.push(x));
    source.onTick((x) => b.push(x));
    await fake.complete();
    offA();
    offA();
    fake.emit('focus://tick', { active: true, ts: 1 });
    expect([a, b, fake.unlistens()]).toEqual([[], [true], 1]);
  });

  it('logs a subscription that fails, or a missing shell', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const fake = fakeShell();
    const failing: DesktopShell = { ...fake.shell, listen: () => Promise.reject('event not allowed') };
    new DesktopActivitySource({ shell: failing }).onTick(() => {});
    await Promise.resolve();
    await Promise.resolve();
    expect(error).toHaveBeenCalledWith('[activity] could not listen to focus://tick', 'event not allowed');
    new DesktopActivitySource({ shell: null }).onResume(() => {});
    expect(error).toHaveBeenLastCalledWith('[activity] could not listen to system://resume', expect.any(Error));
  });
});

describe('SimulatedActivitySource', () => {
  it('delivers whole seconds, batching only runs of more than one', () => {
    const source = new SimulatedActivitySource(() => 10_000);
    const notes: unknown[] = [];
    source.onTick((a, ts) => notes.push(['tick', a, ts]));
    source.onBatch((open) => notes.push(['batch', open]));
    source.onResume((s) => notes.push(['resume', s]));
    source.advance(2.9, false);
    source.advance(1);
    source.advance(-3);
    source.resume(60);
    source.advance(1);
    expect(notes).toEqual([
      ['batch', true],
      ['tick', false, 11_000],
      ['tick', false, 12_000],
      ['batch', false],
      ['tick', true, 13_000],
      ['resume', 60],
      ['tick', true, 74_000],
    ]);
    source.offsetMs = 0;
    source.advance(1);
    expect(notes.at(-1)).toEqual(['tick', true, 11_000]);
  });

  it('finishes a batch when a listener throws, then rethrows', () => {
    const source = new SimulatedActivitySource(() => 0);
    const seen: number[] = [];
    const batches: boolean[] = [];
    source.onBatch((o) => batches.push(o));
    source.onTick(() => {
      throw new Error('boom');
    });
    source.onTick((_a, ts) => seen.push(ts));
    expect(() => source.advance(3)).toThrow('boom');
    expect(seen).toEqual([1_000, 2_000, 3_000]);
    expect(batches).toEqual([true, false]);
  });
});

describe('createActivitySource and isDesktopShell', () => {
  it('picks the host source under the desktop shell', () => {
    expect(isDesktopShell()).toBe(false);
    const tracker = createActivitySource({ hiddenIsIdle: true });
    expect(tracker).toBeInstanceOf(FocusTracker);
    (tracker as FocusTracker).dispose();
    (globalThis as { __SORVANE_SHELL__?: unknown }).__SORVANE_SHELL__ = fakeShell().shell;
    expect(isDesktopShell()).toBe(true);
    expect(createActivitySource()).toBeInstanceOf(DesktopActivitySource);
  });

  it.each([
    ['a text', 'yes'],
    ['an object without operations', {}],
    ['null', null],
  ])('does not take %s for the shell', (_name, value) => {
    (globalThis as { __SORVANE_SHELL__?: unknown }).__SORVANE_SHELL__ = value;
    expect(isDesktopShell()).toBe(false);
  });
});
