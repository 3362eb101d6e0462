import { describe, expect, it } from 'vitest';
import { readSeasonsState } from '../../../src/game/save/seasonsState';

describe('readSeasonsState', () => {
  const keys = Array.from({ length: 20 }, (_, i) => `winter-${2000 + i}`);
  it.each([
    ['not an object', 'winter', undefined],
    ['an object always yields both keys', {}, { greeted: [], kept: [] }],
    ['20 greeted keys keep the last 16', { greeted: keys }, { greeted: keys.slice(4), kept: [] }],
    [
      'upper case and two-digit years dropped',
      { greeted: ['Winter-2026', 'winter-26', 'spring-2026'] },
      { greeted: ['spring-2026'], kept: [] },
    ],
    [
      'duplicates removed before the cap',
      { greeted: ['winter-2026', 'winter-2026'], kept: ['a', 'a', 'b'] },
      { greeted: ['winter-2026'], kept: ['a', 'b'] },
    ],
  ])('%s', (_name, value, expected) => {
    expect(readSeasonsState(value)).toEqual(expected);
  });

  it('keeps the last 200 kept ids', () => {
    const kept = Array.from({ length: 210 }, (_, i) => `item${i}`);
    expect(readSeasonsState({ kept })!.kept).toEqual(kept.slice(10));
  });
});
