import { describe, expect, it } from 'vitest';
import { readGazette } from '../../../src/game/save/gazette';

const week = { week: '2026-01-05', residents: ['mochi'], visits: { mochi: 3 }, bond: {}, shifts: {} };

describe('readGazette', () => {
  it.each([
    ['not an object', [], undefined],
    ['empty object stays', {}, {}],
    [
      'keys that pass',
      { seen: '2026-01-05', nudged: 'monday', cur: week, prev: { ...week, week: 5 } },
      { seen: '2026-01-05', cur: week },
    ],
    [
      'residents deduplicated, counts bounded',
      { cur: { ...week, residents: ['a', 'a', 'b'], bond: { a: 1_000_000_001, b: 4 } } },
      { cur: { ...week, residents: ['a', 'b'], bond: { b: 4 } } },
    ],
  ])('%s', (_name, value, expected) => {
    expect(readGazette(value)).toEqual(expected);
  });

  it('stops reading a count map once 64 entries passed, in key order', () => {
    const visits = Object.fromEntries(Array.from({ length: 70 }, (_, i) => [`c${String(i).padStart(2, '0')}`, i]));
    const got = readGazette({ cur: { ...week, visits } })!;
    expect(Object.keys(got.cur!.visits)).toHaveLength(64);
    expect(got.cur!.visits.c63).toBe(63);
    expect(got.cur!.visits.c64).toBeUndefined();
  });
});
