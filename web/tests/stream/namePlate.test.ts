// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { namePlateBuffer, spreadTags, type TagSpot } from '../../src/stream/namePlate';
import { pickCoat } from '../../src/stream/scene';
import { fnv1a32 } from '../../src/game/rules/random';
import type { CatSheet } from '../../src/stage/catSheet';

/** The plate as rows of characters: "#" plate, "o" ink, "." clear. */
function art(text: string): string[] {
  const buf = namePlateBuffer(text);
  const rows: string[] = [];
  for (let y = 0; y < buf.height; y++) {
    let row = '';
    for (let x = 0; x < buf.width; x++) row += buf.alpha(x, y) === 0 ? '.' : buf.rgb(x, y) === 0x1e1a1e ? '#' : 'o';
    rows.push(row);
  }
  return rows;
}

describe('name plate', () => {
  it('draws the text 2 px in on a plate with clipped corners and a tip under its centre', () => {
    expect(art('HI')).toEqual([
      '.###########.',
      '#############',
      '##o###o#ooo##',
      '##o###o##o###',
      '##o###o##o###',
      '##ooooo##o###',
      '##o###o##o###',
      '##o###o##o###',
      '##o###o#ooo##',
      '#############',
      '.###########.',
      '.....###.....',
      '......#......',
    ]);
  });

  it('is 2 px taller when the text holds É, whose accent rises into the extra rows', () => {
    const rows = art('É');
    expect(rows.length).toBe(11 + 2 + 2);
    expect(rows[0]).toBe('.#######.');
    expect(rows[2]).toBe('#####o###');
    expect(rows[4]).toBe('##ooooo##');
    expect(rows[14]).toBe('....#....');
  });

  it('colours the ink #F2F1F4', () => {
    const buf = namePlateBuffer('I');
    expect(buf.rgb(2, 2)).toBe(0xf2f1f4);
  });
});

describe('spreadTags', () => {
  const spot = (x: number, y: number, w = 20, h = 13): TagSpot => ({ x, y, w, h, tipX: Math.floor(w / 2) });

  it.each<[string, TagSpot[], number, { x: number; y: number }[]]>([
    [
      'apart plates stay',
      [spot(20, 50), spot(60, 50)],
      200,
      [
        { x: 20, y: 50 },
        { x: 60, y: 50 },
      ],
    ],
    [
      'side by side the upper one stacks above',
      [spot(30, 50), spot(35, 48)],
      200,
      [
        { x: 30, y: 50 },
        { x: 35, y: 36 },
      ],
    ],
    [
      'ties keep the input order: the second rises',
      [spot(30, 50), spot(30, 50)],
      200,
      [
        { x: 30, y: 50 },
        { x: 30, y: 36 },
      ],
    ],
    [
      'three in a column',
      [spot(30, 60), spot(30, 60), spot(30, 60)],
      200,
      [
        { x: 30, y: 60 },
        { x: 30, y: 46 },
        { x: 30, y: 32 },
      ],
    ],
    [
      'never above the top edge',
      [spot(30, 20), spot(30, 18)],
      200,
      [
        { x: 30, y: 20 },
        { x: 30, y: 18 },
      ],
    ],
    [
      'kept inside the room',
      [spot(2, 50), spot(199, 50)],
      200,
      [
        { x: 10, y: 50 },
        { x: 190, y: 50 },
      ],
    ],
    ['no higher than its own height', [spot(50, 3)], 200, [{ x: 50, y: 13 }]],
    ['a room narrower than the plate pins it left', [spot(50, 30)], 10, [{ x: 10, y: 30 }]],
    ['rounded', [spot(50.4, 30.6)], 200, [{ x: 50, y: 31 }]],
  ])('%s', (_name, spots, width, expected) => {
    expect(spreadTags(spots, width)).toEqual(expected);
  });
});

describe('pickCoat', () => {
  const sheet = (name: string) => ({ name }) as CatSheet;
  const sheets = ['smoke', 'mochi', 'latte', 'mochi'].map(sheet);

  it('picks by the FNV-1a hash of the lower-cased login among the sorted distinct names', () => {
    const names = ['latte', 'mochi', 'smoke'];
    for (const login of ['cozycat', 'NightOwl', 'a', 'viewer_42']) {
      expect(pickCoat(login, sheets)?.name, login).toBe(names[fnv1a32(login.toLowerCase()) % 3]);
      expect(pickCoat(login, [...sheets].reverse())?.name).toBe(pickCoat(login, sheets)?.name);
    }
    expect(pickCoat('x', [])).toBeUndefined();
  });
});
