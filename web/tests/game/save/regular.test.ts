import { describe, expect, it } from 'vitest';
import { emptyRegular, readRegular } from '../../../src/game/save/regular';

describe('readRegular', () => {
  it.each([
    ['not an object is absent', 'x', undefined],
    ['an empty object gives the fresh record', {}, emptyRegular()],
    [
      'each key falls back by itself',
      {
        catId: 'smoke',
        shifts: { smoke: 3, bad: -1, big: 1_000_001 },
        day: 'monday',
        phase: 'lunch',
        clockInIso: '2026-01-05T10:00:00Z',
      },
      { catId: 'smoke', shifts: { smoke: 3 }, phase: 'off', clockInIso: '2026-01-05T10:00:00Z' },
    ],
  ])('%s', (_name, value, expected) => {
    expect(readRegular(value)).toEqual(expected);
  });
});
