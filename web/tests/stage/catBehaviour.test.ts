import { afterEach, describe, expect, it, vi } from 'vitest';
import { CatBehaviour, freeInterval, walkStep, weightedPick } from '../../src/stage/catBehaviour';
import { catEvents } from '../../src/stage/catEvents';
import { mulberry32 } from '../../src/stage/random';

const seq = (...vals: number[]) => {
  let i = 0;
  return () => vals[Math.min(i++, vals.length - 1)]!;
};
const round = (w: Array<[string, number]>) => w.map(([k, v]) => [k, Math.round(v * 1000) / 1000]);

describe('CatBehaviour weights', () => {
  it.each([
    [
      'fresh idle',
      'idle',
      0,
      true,
      [
        ['walk', 5],
        ['sit', 3],
        ['stretch', 1],
        ['sleep', 1],
      ],
    ],
    [
      'half drowsy idle',
      'idle',
      0.5,
      true,
      [
        ['walk', 3.125],
        ['sit', 3],
        ['stretch', 0.625],
        ['sleep', 3],
      ],
    ],
    ['fully drowsy sit sleeps', 'sit', 1, true, [['sleep', 1]]],
    [
      'fully drowsy walk is no doze state',
      'walk',
      1,
      true,
      [
        ['idle', 4],
        ['sit', 3],
      ],
    ],
    [
      'no walking while sitting',
      'sit',
      0,
      false,
      [
        ['idle', 3],
        ['sleep', 2],
        ['stretch', 1],
      ],
    ],
  ] as const)('%s', (_n, state, d, wander, want) => {
    const m = new CatBehaviour({ rng: () => 0, initial: state, wander });
    m.drowsiness = d;
    expect(round(m.nextWeights())).toEqual(want);
  });

  it('draw 0.55 from a fresh idle picks sit', () => {
    const m = new CatBehaviour({ rng: seq(0, 0.55), initial: 'idle' });
    expect(m.pickNext()).toBe('sit');
  });

  it('weightedPick falls back without positive weights', () => {
    expect(
      weightedPick(
        [
          ['a', 0],
          ['b', -1],
        ],
        () => 0.5,
        'z',
      ),
    ).toBe('z');
  });
});

describe('CatBehaviour timing', () => {
  it('replays the same states from the same seed', () => {
    const run = (seed: number) => {
      const m = new CatBehaviour({ rng: mulberry32(seed) });
      const out: string[] = [];
      for (let i = 0; i < 300; i++) if (m.update(1000)) out.push(m.state);
      return out;
    };
    expect(run(42)).toEqual(run(42));
    expect(run(42)).not.toEqual(run(43));
    expect(new Set(run(42))).toEqual(new Set(['idle', 'walk', 'sit', 'sleep', 'stretch']));
  });

  it('drowsiness rises 1/480000 per awake ms and stops at 1', () => {
    const m = new CatBehaviour({ rng: () => 0, initial: 'walk', table: { walk: { minMs: 1e9, maxMs: 1e9, next: {} } } });
    m.update(48_000);
    expect(m.drowsiness).toBeCloseTo(0.1, 9);
    m.update(432_000);
    expect(m.drowsiness).toBeCloseTo(1, 9);
    m.update(100_000);
    expect(m.drowsiness).toBe(1);
  });

  it('a sleep drains drowsiness in a line and ends in stretch', () => {
    const m = new CatBehaviour({ rng: () => 0 });
    m.drowsiness = 0.8;
    m.interrupt('sleep', 20_000);
    m.update(5000);
    expect(m.drowsiness).toBeCloseTo(0.6, 9);
    m.update(10_000);
    expect(m.drowsiness).toBeCloseTo(0.2, 9);
    expect(m.update(5000)).toBe(true);
    expect(m.drowsiness).toBe(0);
    expect(m.state).toBe('stretch');
  });

  it('stops after 256 state changes in one update', () => {
    const m = new CatBehaviour({ rng: mulberry32(7) });
    let entered = 0;
    const enter = m.enter.bind(m);
    m.enter = (s: string) => {
      entered++;
      enter(s);
    };
    expect(m.update(10 * 3600_000)).toBe(true);
    expect(entered).toBe(256);
  });

  it('ignores zero, negative and forced updates; interrupt ignored while forced', () => {
    const m = new CatBehaviour({ rng: mulberry32(1) });
    const before = { ...m };
    expect(m.update(0)).toBe(false);
    expect(m.update(-5)).toBe(false);
    expect({ ...m }).toEqual(before);
    m.setWander(false);
    m.force('walk');
    expect(m.state).toBe('walk');
    m.interrupt('sit', 2500);
    expect(m.state).toBe('walk');
    expect(m.update(1e6)).toBe(false);
  });

  it('starts idle when asked to walk without wandering; variants replace entered states', () => {
    expect(new CatBehaviour({ rng: () => 0, initial: 'walk', wander: false }).state).toBe('idle');
    const m = new CatBehaviour({ rng: seq(0, 0.5), variants: { sleep: { to: 'sprawl', chance: 0.7 } } });
    m.interrupt('sleep', 1000);
    expect(m.state).toBe('sprawl');
  });
});

describe('floor walking', () => {
  it.each([
    ['bounce off the right end', 10, 1, 1000, 0, 12, { x: 6, dir: -1 }],
    ['empty range', 5, 1, 1000, 20, 20, { x: 20, dir: 1 }],
  ])('walkStep: %s', (_n, x, d, t, lo, hi, want) => {
    expect(walkStep(x, d, t, 8, lo, hi)).toEqual(want);
  });

  it.each([
    [
      'between ranges',
      50,
      [
        [60, 70],
        [10, 20],
      ],
      7,
      [27, 53],
    ],
    [
      'standing inside a range is free',
      65,
      [
        [60, 70],
        [10, 20],
      ],
      7,
      [0, 100],
    ],
    ['inside a widened range', 50, [[40, 60]], 15, [0, 100]],
  ] as const)('freeInterval: %s', (_n, x, blocked, margin, want) => {
    expect(freeInterval(x, 0, 100, blocked as unknown as [number, number][], margin)).toEqual(want);
  });
});

describe('catEvents', () => {
  afterEach(() => catEvents.clear());
  it('logs a throwing handler and still runs the others; off removes exactly one', () => {
    const err = vi.spyOn(console, 'error').mockImplementation(() => {});
    const got: string[] = [];
    catEvents.on('pet', () => {
      throw new Error('boom');
    });
    const off = catEvents.on('pet', (p) => got.push(`a:${p.catId}`));
    catEvents.on('pet', (p) => got.push(`b:${p.catId}`));
    catEvents.emit('pet', { catId: 'mochi' });
    off();
    catEvents.emit('pet', { catId: 'nami' });
    expect(got).toEqual(['a:mochi', 'b:mochi', 'b:nami']);
    expect(err).toHaveBeenCalledWith('[catEvents] pet handler failed', expect.any(Error));
    err.mockRestore();
  });
});
