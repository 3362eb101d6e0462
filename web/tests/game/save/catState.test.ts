import { describe, expect, it } from 'vitest';
import { readCatState } from '../../../src/game/save/catState';
import type { SaveProblem } from '../../../src/game/save/values';

const mochi = { status: 'resident', visits: 0, bond: 5, outfit: {}, name: 'Mochi' };

describe('readCatState', () => {
  it.each([
    ['valid', mochi, mochi],
    ['bond 100 is the top', { ...mochi, bond: 100 }, { ...mochi, bond: 100 }],
    ['empty name allowed', { ...mochi, name: '' }, { ...mochi, name: '' }],
    [
      'outfit slots kept, unknown slot dropped',
      { ...mochi, outfit: { head: 'beret', tail: 'x' } },
      { ...mochi, outfit: { head: 'beret' } },
    ],
    [
      'a bad colour loses only itself',
      { ...mochi, outfitColors: { beret: '', bow_tie: 'sky' } },
      { ...mochi, outfitColors: { bow_tie: 'sky' } },
    ],
    ['the key goes when its only colour goes', { ...mochi, outfitColors: { beret: '' } }, mochi],
    ['colours not an object', { ...mochi, outfitColors: ['sky'] }, mochi],
  ])('%s', (_name, value, expected) => {
    const problems: SaveProblem[] = [];
    expect(readCatState(value, 'cats.mochi', problems)).toEqual(expected);
    expect(problems).toEqual([]);
  });

  it.each([
    ['bond 101', { ...mochi, bond: 101 }, 'cats.mochi.bond'],
    ['no name', { ...mochi, name: undefined }, 'cats.mochi.name'],
    ['outfit head null', { ...mochi, outfit: { head: null } }, 'cats.mochi.outfit.head'],
    ['no outfit', { ...mochi, outfit: undefined }, 'cats.mochi.outfit'],
    ['unknown status', { ...mochi, status: 'friend' }, 'cats.mochi.status'],
    ['negative visits', { ...mochi, visits: -1 }, 'cats.mochi.visits'],
  ])('%s is fatal', (_name, value, path) => {
    const problems: SaveProblem[] = [];
    expect(readCatState(value, 'cats.mochi', problems)).toBeUndefined();
    expect(problems.map((p) => p.path)).toEqual([path]);
  });
});
