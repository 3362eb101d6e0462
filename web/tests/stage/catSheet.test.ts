// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { TextureSource } from 'pixi.js';
import { lookAlikeFrames, sheetTextures, type SheetPixels } from '../../src/stage/catSheet';
import { parseSpriteSheet } from '../../src/stage/spriteSheet';

// Frames of 2 × 2 pixels side by side; each frame is painted with its mark in every pixel.
function pixelsOf(marks: number[]): SheetPixels {
  const width = marks.length * 2;
  const data = new Uint8ClampedArray(width * 2 * 4);
  marks.forEach((mark, f) => {
    for (let y = 0; y < 2; y++) for (let x = 0; x < 2; x++) data[(y * width + f * 2 + x) * 4] = mark;
  });
  return { width, height: 2, data };
}

function sheetOf(n: number, tags: Array<[string, number, number, string?]>, heads: number[] = []) {
  return parseSpriteSheet({
    frames: Array.from({ length: n }, (_, i) => ({ frame: { x: i * 2, y: 0, w: 2, h: 2 } })),
    meta: {
      image: 'x.png',
      size: { w: n * 2, h: 2 },
      frameTags: tags.map(([name, from, to, direction]) => ({ name, from, to, direction })),
      slices: heads.length ? [{ name: 'head', keys: heads.map((y, frame) => ({ frame, bounds: { x: 0, y, w: 1, h: 1 } })) }] : [],
    },
  });
}

describe('lookAlikeFrames', () => {
  it.each([
    ['the last frame of a clip like its first (the clip wraps)', [1, 2, 3, 1], [['idle', 0, 3]], [], [0, 1, 2, 0]],
    ['a run of three alike', [1, 2, 2, 2], [['sit', 0, 3]], [], [0, 1, 1, 1]],
    ['alike pixels, the head elsewhere: what the cat wears moves', [1, 2, 2, 3], [['idle', 0, 3]], [5, 5, 6, 5], [0, 1, 2, 3]],
    [
      'alike but never neighbours in a clip',
      [1, 2, 1, 3],
      [
        ['a', 0, 1],
        ['b', 2, 3],
      ],
      [],
      [0, 1, 2, 3],
    ],
    ['neighbours through a ping-pong clip', [1, 2, 2], [['p', 0, 2, 'pingpong']], [], [0, 1, 1]],
  ] as const)('%s', (_, marks, tags, heads, expected) => {
    const sheet = sheetOf(marks.length, tags as never, [...heads]);
    expect(lookAlikeFrames(sheet, pixelsOf([...marks]))).toEqual(expected);
  });

  it('without pixels every frame stands alone', () => {
    expect(lookAlikeFrames(sheetOf(4, [['idle', 0, 3]]), null)).toEqual([0, 1, 2, 3]);
  });

  it('look-alike frames share one texture in every clip that shows them', () => {
    const sheet = sheetOf(6, [
      ['idle', 0, 3],
      ['sit', 3, 5],
    ]);
    const cat = sheetTextures('x', sheet, new TextureSource({ width: 12, height: 2 }), pixelsOf([1, 2, 3, 1, 4, 4]));
    const idle = cat.clips.get('idle')!.textures;
    const sit = cat.clips.get('sit')!.textures;
    expect(idle[3]).toBe(idle[0]);
    expect(sit[0]).toBe(idle[0]);
    expect(sit[1]).not.toBe(sit[0]);
    expect(sit[2]).toBe(sit[1]);
    expect(new Set([...idle, ...sit]).size).toBe(4);
  });
});
