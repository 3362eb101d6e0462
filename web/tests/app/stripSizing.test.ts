// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { stageSize } from '../../src/stage/scale';
import { stripHeadroom, stripScaleLimit, stripScaleOverride, stripWindowSize } from '../../src/app/stripSizing';

describe('strip sizing', () => {
  // work area in physical pixels, as the host answers it
  it.each([
    {
      name: 'ratio 1 on 1920 × 1040',
      dpr: 1,
      work: { w: 1920, h: 1040 },
      scale: 3,
      window: { width: 612, height: 868 },
      headroom: 310,
    },
    {
      name: 'ratio 1.5 on 1920 × 1020',
      dpr: 1.5,
      work: { w: 1920, h: 1020 },
      scale: 4,
      window: { width: 816, height: 1020 },
      headroom: 184,
    },
    {
      name: 'ratio 2 on 3840 × 2080',
      dpr: 2,
      work: { w: 3840, h: 2080 },
      scale: 4,
      window: { width: 816, height: 1364 },
      headroom: 310,
    },
    {
      name: 'ratio 1 on 800 × 400',
      dpr: 1,
      work: { w: 800, h: 400 },
      scale: 1,
      window: { width: 364, height: 400 },
      headroom: 214,
    },
    // A work area less a real taskbar (icewm reserves 26 px of 768): plain
    // text keeps the larger café, Larger text needs the room for its zoomed bar.
    {
      name: 'ratio 1 on 1366 × 742',
      dpr: 1,
      work: { w: 1366, h: 742 },
      scale: 3,
      window: { width: 612, height: 742 },
      headroom: 184,
    },
    {
      name: 'ratio 1 on 1366 × 742 with Larger text',
      dpr: 1,
      work: { w: 1366, h: 742 },
      textScale: 1.15,
      scale: 2,
      window: { width: 408, height: 682 },
      headroom: 310,
    },
    {
      name: 'ratio 1 on 800 × 400 with Larger text',
      dpr: 1,
      work: { w: 800, h: 400 },
      textScale: 1.15,
      scale: 1,
      window: { width: 364, height: 400 },
      headroom: 214,
    },
    {
      name: 'ratio 1 on 800 × 360 with Larger text: the zoomed bar keeps its least room',
      dpr: 1,
      work: { w: 800, h: 360 },
      textScale: 1.15,
      scale: 1,
      window: { width: 364, height: 382 },
      headroom: 196,
    },
  ])('$name', ({ dpr, work, scale, window, headroom, textScale }) => {
    const limit = stripScaleLimit(work, 204, 186, dpr, textScale);
    const size = stageSize(204, 186, dpr, stripScaleOverride(dpr), limit);
    expect(size.scale).toBe(scale);
    const room = stripHeadroom(work.h / dpr, size.physicalHeight, dpr, textScale);
    expect(room).toBe(headroom);
    expect(stripWindowSize(size.physicalWidth, size.physicalHeight, room, dpr)).toEqual(window);
  });

  it('the override is one above the stage default: 3 below ratio 1.5, 4 from 1.5 up', () => {
    expect([1, 1.25, 1.5, 2, 3].map(stripScaleOverride)).toEqual([3, 3, 4, 5, 5]);
    // The stage clamps an override to 4.
    expect(stageSize(204, 186, 2, stripScaleOverride(2)).scale).toBe(4);
  });

  it('no limit without a usable work area or ratio; never below 1', () => {
    expect(stripScaleLimit(null, 204, 186, 1)).toBeNull();
    expect(stripScaleLimit({ w: 0, h: 1040 }, 204, 186, 1)).toBeNull();
    expect(stripScaleLimit({ w: 1920, h: 1040 }, 204, 186, 0)).toBeNull();
    expect(stripScaleLimit({ w: 100, h: 100 }, 204, 186, 1)).toBe(1);
  });

  it('the café growing to size 8 lowers the scale the work area allows', () => {
    expect(stripScaleLimit({ w: 1920, h: 1040 }, 268, 218, 1)).toBe(3);
    expect(stripScaleLimit({ w: 1920, h: 800 }, 268, 218, 1)).toBe(2);
  });

  it('headroom without a work area is the most', () => {
    expect(stripHeadroom(null, 558, 1)).toBe(310);
    expect(stripHeadroom(0, 558, 1)).toBe(310);
  });
});
