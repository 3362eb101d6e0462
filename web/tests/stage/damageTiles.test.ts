import { describe, expect, it } from 'vitest';
import { tilesCovering, type PixelRect } from '../../src/stage/damageTiles';

const byPlace = (rects: PixelRect[]) => [...rects].sort((a, b) => a.x - b.x || a.y - b.y);

describe('tilesCovering', () => {
  // A 100 × 70 picture in 16-pixel tiles: 7 columns (the last 4 wide), 5 rows (the last 6 high).
  it.each([
    ['nothing damaged', [], []],
    ['a pixel: its tile', [{ x: 5, y: 5, w: 1, h: 1 }], [{ x: 0, y: 0, w: 16, h: 16 }]],
    ['a box across a tile edge: both tiles, joined', [{ x: 14, y: 2, w: 4, h: 4 }], [{ x: 0, y: 0, w: 32, h: 16 }]],
    ['a tall box: one column, extended down', [{ x: 20, y: 10, w: 8, h: 30 }], [{ x: 16, y: 0, w: 16, h: 48 }]],
    ['cut at the right and bottom edges', [{ x: 97, y: 66, w: 20, h: 20 }], [{ x: 96, y: 64, w: 4, h: 6 }]],
    [
      'boxes off the picture touch nothing',
      [
        { x: -40, y: 0, w: 10, h: 10 },
        { x: 200, y: 0, w: 5, h: 5 },
      ],
      [],
    ],
    [
      'overlapping boxes are copied once',
      [
        { x: 0, y: 0, w: 20, h: 10 },
        { x: 5, y: 5, w: 20, h: 10 },
      ],
      [{ x: 0, y: 0, w: 32, h: 16 }],
    ],
    [
      'apart boxes stay apart; a run under a wider run starts its own',
      [
        { x: 0, y: 0, w: 40, h: 4 },
        { x: 0, y: 20, w: 8, h: 4 },
        { x: 80, y: 0, w: 4, h: 4 },
      ],
      [
        { x: 0, y: 0, w: 48, h: 16 },
        { x: 0, y: 16, w: 16, h: 16 },
        { x: 80, y: 0, w: 16, h: 16 },
      ],
    ],
    ['the whole picture', [{ x: 0, y: 0, w: 100, h: 70 }], [{ x: 0, y: 0, w: 100, h: 70 }]],
  ] as Array<[string, PixelRect[], PixelRect[]]>)('%s', (_name, damage, tiles) => {
    expect(byPlace(tilesCovering(damage, 100, 70))).toEqual(byPlace(tiles));
  });

  it('covers every damaged pixel and copies none twice, for scattered boxes', () => {
    const damage: PixelRect[] = [];
    for (let i = 0; i < 30; i++) damage.push({ x: (i * 37) % 100, y: (i * 53) % 70, w: 1 + (i % 9), h: 1 + (i % 5) });
    const tiles = tilesCovering(damage, 100, 70);
    const inside = (x: number, y: number) => tiles.filter((t) => x >= t.x && x < t.x + t.w && y >= t.y && y < t.y + t.h);
    for (const d of damage)
      for (let y = d.y; y < Math.min(70, d.y + d.h); y++)
        for (let x = d.x; x < Math.min(100, d.x + d.w); x++) expect(inside(x, y)).toHaveLength(1);
  });
});
