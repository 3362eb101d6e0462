import { describe, expect, it } from 'vitest';
import { clampAxis, doubleTapLevel, readZoomLevel, snap, zoomRange } from '../../src/pages/zoomMath';

describe('zoom arithmetic', () => {
  it.each([
    ['dpr 3 at rest scale 3 (page 204 wide): 3 … 9', 204, 3, { d0: 3, steps: 6 }],
    ['dpr 2 at rest scale 2: 2 … 6', 204, 2, { d0: 2, steps: 4 }],
    ['dpr 1 at rest scale 2: at least two steps', 408, 1, { d0: 2, steps: 4 }],
    ['dpr 1 at rest scale 1: 1 … 3', 204, 1, { d0: 1, steps: 2 }],
    ['a tiny canvas still rests at 1', 50, 1, { d0: 1, steps: 2 }],
  ])('%s', (_name, pageWidth, dpr, expected) => {
    expect(zoomRange(pageWidth, 204, dpr)).toMatchObject(expected);
  });

  it.each([
    ['larger content: at most 24 px gap on the left', 100, 800, 0, 360, 24],
    ['larger content: at most 24 px gap on the right', -900, 800, 0, 360, -464],
    ['larger content inside its limits stays', -200, 800, 0, 360, -200],
    ['smaller content cannot leave on the left', -10, 200, 0, 360, 0],
    ['smaller content cannot leave on the right', 300, 200, 0, 360, 160],
  ])('%s', (_name, p, n, lo, hi, clamped) => {
    expect(clampAxis(p, n, lo, hi)).toBe(clamped);
  });

  it('snaps to device pixels, reads the stored level and picks the double-tap level', () => {
    expect(snap(10.2, 3)).toBeCloseTo(31 / 3, 12);
    expect([null, '', 'x', '-2', 'Infinity', '3'].map(readZoomLevel)).toEqual([0, 0, 0, 0, 0, 3]);
    // dpr 3, rest 3, six steps: twice the resting scale is three steps up; a second double tap goes back.
    expect(doubleTapLevel(0, 3, 6)).toBe(3);
    expect(doubleTapLevel(3, 3, 6)).toBe(0);
    expect(doubleTapLevel(0, 4, 2)).toBe(2);
  });
});
