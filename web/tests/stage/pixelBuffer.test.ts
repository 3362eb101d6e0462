import { describe, expect, it } from 'vitest';
import { PixelBuffer } from '../../src/stage/pixelBuffer';

const opaque = (b: PixelBuffer) => {
  const out: string[] = [];
  for (let y = 0; y < b.height; y++) for (let x = 0; x < b.width; x++) if (b.alpha(x, y) > 0) out.push(`${x},${y}`);
  return out;
};

describe('PixelBuffer', () => {
  it('starts transparent, ignores writes outside and reads alpha 0 there', () => {
    const b = new PixelBuffer(2, 2);
    b.set(-1, 0, 0xffffff);
    b.set(2, 1, 0xffffff);
    expect(opaque(b)).toEqual([]);
    b.set(1, 0, 0x123456, 300);
    expect(b.rgb(1, 0)).toBe(0x123456);
    expect(b.alpha(1, 0)).toBe(255);
    expect(b.alpha(5, 5)).toBe(0);
  });

  it.each([
    ['middle pixel gets its four neighbours', 2, 2, ['2,1', '1,2', '2,2', '3,2', '2,3']],
    ['corner pixel gets the two inside', 0, 0, ['0,0', '1,0', '0,1']],
  ])('outline: %s', (_n, x, y, want) => {
    const b = new PixelBuffer(5, 5);
    b.set(x, y, 1);
    b.outline(0x1e1a1e);
    expect(opaque(b).sort()).toEqual([...want].sort());
  });

  it('ring of a single pixel is the four edge middles of a 3 × 3', () => {
    const b = new PixelBuffer(1, 1);
    b.set(0, 0, 1);
    const r = b.ring(0x00ff00);
    expect([r.width, r.height]).toEqual([3, 3]);
    expect(opaque(r).sort()).toEqual(['0,1', '1,0', '1,2', '2,1']);
    expect(r.rgb(1, 0)).toBe(0x00ff00);
  });

  it('mirrored reverses rows and leaves the source alone', () => {
    const b = new PixelBuffer(3, 1);
    [1, 2, 3].forEach((c, x) => b.set(x, 0, c));
    const m = b.mirrored();
    expect([0, 1, 2].map((x) => m.rgb(x, 0))).toEqual([3, 2, 1]);
    expect([0, 1, 2].map((x) => b.rgb(x, 0))).toEqual([1, 2, 3]);
  });
});
