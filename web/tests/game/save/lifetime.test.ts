import { describe, expect, it } from 'vitest';
import { readLifetime } from '../../../src/game/save/lifetime';
import type { SaveProblem } from '../../../src/game/save/values';

const lifetime = { focusSeconds: 3600, beansEarned: 500, visits: 3, pets: 1 };

describe('readLifetime', () => {
  it.each([
    ['valid, unknown key dropped', { ...lifetime, junk: 1 }, lifetime, []],
    [
      'zero counts',
      { focusSeconds: 0, beansEarned: 0, visits: 0, pets: 0 },
      { focusSeconds: 0, beansEarned: 0, visits: 0, pets: 0 },
      [],
    ],
    ['absent', undefined, undefined, ['lifetime']],
    ['a list', [], undefined, ['lifetime']],
    ['missing visits', { ...lifetime, visits: undefined }, undefined, ['lifetime.visits']],
    ['negative pets', { ...lifetime, pets: -1 }, undefined, ['lifetime.pets']],
    ['fractional beans', { ...lifetime, beansEarned: 1.5 }, undefined, ['lifetime.beansEarned']],
    ['two bad keys', { ...lifetime, pets: null, visits: '3' }, undefined, ['lifetime.visits', 'lifetime.pets']],
  ])('%s', (_name, value, expected, paths) => {
    const problems: SaveProblem[] = [];
    expect(readLifetime(value, 'lifetime', problems)).toEqual(expected);
    expect(problems.map((p) => p.path)).toEqual(paths);
  });
});
