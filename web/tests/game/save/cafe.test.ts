import { describe, expect, it } from 'vitest';
import { readCafe, readPlacedItem } from '../../../src/game/save/cafe';
import type { SaveProblem } from '../../../src/game/save/values';

const rug = { uid: 'a', defId: 'rug', gx: 1, gy: 1, flip: false };

describe('readPlacedItem', () => {
  it.each([
    ['minimal', rug, rug],
    ['mountY 12.5 rounds half up', { ...rug, mountY: 12.5 }, { ...rug, mountY: 13 }],
    ['mountY 80.4 clamps to 72', { ...rug, mountY: 80.4 }, { ...rug, mountY: 72 }],
    ['mountY -3 clamps to 0', { ...rug, mountY: -3 }, { ...rug, mountY: 0 }],
    ['mountY text is dropped', { ...rug, mountY: '3' }, rug],
    ['facing 7 is dropped, the piece stays', { ...rug, facing: 7 }, rug],
    ['facing 3 kept', { ...rug, facing: 3 }, { ...rug, facing: 3 }],
    ['wall right kept', { ...rug, wall: 'right' }, { ...rug, wall: 'right' }],
    ['wall up invalidates', { ...rug, wall: 'up' }, undefined],
    ['on that is not a text invalidates', { ...rug, on: 5 }, undefined],
    ['empty uid', { ...rug, uid: '' }, undefined],
    ['fractional gx', { ...rug, gx: 0.5 }, undefined],
    ['missing flip', { ...rug, flip: undefined }, undefined],
    ['unknown key dropped', { ...rug, sparkle: true }, rug],
  ])('%s', (_name, value, expected) => {
    expect(readPlacedItem(value)).toEqual(expected);
  });
});

describe('readCafe', () => {
  it.each([
    ['size absent reads 6', { placed: [] }, 6],
    ['size 16', { size: 16 }, 16],
  ])('%s', (_name, value, size) => {
    expect(readCafe(value, 'cafe', [])?.cafe.size).toBe(size);
  });

  it.each([
    ['size 7', { size: 7 }],
    ['size "8"', { size: '8' }],
    ['size null', { size: null }],
    ['not an object', 'cafe'],
    ['absent', undefined],
  ])('%s makes the save unreadable', (_name, value) => {
    const problems: SaveProblem[] = [];
    expect(readCafe(value, 'cafe', problems)).toBeUndefined();
    expect(problems[0]?.path).toMatch(/^cafe/);
  });

  it('keeps the first of a repeated uid and sends invalid pieces with a defId back to storage', () => {
    const got = readCafe(
      {
        placed: [
          rug,
          { ...rug, gx: 2 },
          { uid: 'b', defId: 'window', gx: 0, gy: 1, flip: false, wall: 'up' },
          { uid: 'c', gx: 0, gy: 0, flip: false },
          'junk',
          { uid: 'd', defId: 'chair', gx: 3, gy: 3, flip: true },
        ],
      },
      'cafe',
      [],
    );
    expect(got?.cafe.placed.map((p) => p.uid)).toEqual(['a', 'd']);
    expect(got?.strays).toEqual(['rug', 'window']);
  });

  it.each([
    ['duplicates and empty ids', ['a', 'a', '', 'b'], ['a', 'b']],
    [
      '70 distinct ids keep the first 64',
      Array.from({ length: 70 }, (_, i) => `c${i}`),
      Array.from({ length: 64 }, (_, i) => `c${i}`),
    ],
    ['not a list', 'a', []],
  ])('featured and away: %s', (_name, list, expected) => {
    const got = readCafe({ featured: list, away: list }, 'cafe', []);
    expect(got?.cafe.featured).toEqual(expected);
    expect(got?.cafe.away).toEqual(expected);
  });

  it.each([
    ['valid theme', { wallColor: 'teal', wallpaper: 'brick', floor: 'oak', trim: 'white' }, true],
    ['a key longer than 40', { wallColor: 'x'.repeat(41), wallpaper: 'brick', floor: 'oak', trim: 'white' }, false],
    ['missing trim', { wallColor: 'sage', wallpaper: 'brick', floor: 'oak' }, false],
  ])('%s', (_name, theme, kept) => {
    expect(readCafe({ theme }, 'cafe', [])?.cafe.theme !== undefined).toBe(kept);
  });
});
