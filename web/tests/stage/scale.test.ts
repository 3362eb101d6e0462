import { describe, expect, it } from 'vitest';
import { defaultStageScale, exactRatioScale, layoutSize, stageSize } from '../../src/stage/scale';

describe('integer stage scale', () => {
  it.each([
    // ratio, override, limit → scale
    [1, undefined, undefined, 2],
    [1.25, undefined, undefined, 2],
    [1.5, undefined, undefined, 3],
    [2, undefined, undefined, 4],
    [3, undefined, undefined, 4],
    [0, undefined, undefined, 2],
    [Number.NaN, undefined, undefined, 2],
    [1, 7, undefined, 4],
    [1, 0, undefined, 2],
    [1, 3.4, undefined, 3],
    [2, 4, 1.9, 1],
    [1, 2, 1.9, 1],
    [3, undefined, 0.2, 1],
    [3, undefined, 2.99, 2],
    [2, undefined, Number.POSITIVE_INFINITY, 4],
    [2, undefined, null, 4],
  ])('ratio %s, override %s, limit %s → %i', (dpr, override, limit, want) => {
    expect(stageSize(10, 10, dpr, override, limit).scale).toBe(want);
  });

  it('only the limit reaches scale 1', () => {
    for (const dpr of [0.5, 1, 1.25, 2])
      for (const o of [undefined, -5, 0, 1]) expect(defaultStageScale(dpr, o)).toBeGreaterThanOrEqual(2);
  });

  it('page size is the buffer over the ratio', () => {
    expect(stageSize(204, 186, 1.25, 3)).toEqual({
      baseWidth: 204,
      baseHeight: 186,
      scale: 3,
      physicalWidth: 612,
      physicalHeight: 558,
      cssWidth: 489.6,
      cssHeight: 446.4,
    });
  });

  it.each([
    ['cap 2 at ratio 3: six device pixels per base pixel', 3, undefined, [816, 744, 408, 372]],
    ['cap 2 at ratio 3 with limit 3: scale 2', 3, () => 3, [408, 372, 204, 186]],
    ['cap 2 at ratio 2.25: no whole k, lay out for the real ratio', 2.25, undefined, [816, 744, 816 / 2.25, 744 / 2.25]],
    ['ratio below the cap ignores it', 1.5, undefined, [612, 558, 408, 372]],
  ])('%s', (_n, dpr, limit, [pw, ph, cw, ch]) => {
    const s = layoutSize(dpr, { base: { w: 204, h: 186 }, tiles: 9, maxDpr: 2, limit });
    expect([s.physicalWidth, s.physicalHeight]).toEqual([pw, ph]);
    expect(s.cssWidth).toBeCloseTo(cw!, 6);
    expect(s.cssHeight).toBeCloseTo(ch!, 6);
  });

  it('exactRatioScale needs a real ratio above a positive cap', () => {
    expect(exactRatioScale(2, 2, 4)).toBeUndefined();
    expect(exactRatioScale(3, 0, 4)).toBeUndefined();
    expect(exactRatioScale(3, 2, 4)).toBe(4);
    expect(exactRatioScale(2.25, 2, 4)).toBeUndefined();
  });

  it('without a base size the strip is tiles × 48 by 56, and the cap does not apply', () => {
    const s = layoutSize(3, { tiles: 9, maxDpr: 2 });
    expect([s.baseWidth, s.baseHeight, s.scale]).toEqual([432, 56, 4]);
    expect(layoutSize(1, { tiles: 2.7 }).baseWidth).toBe(96);
    expect(layoutSize(1, { tiles: 0 }).baseWidth).toBe(48);
  });
});
