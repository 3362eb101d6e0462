// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { stageSize } from '../../src/stage/scale';
import {
  classifyPress,
  stripHeadroom,
  stripScaleLimit,
  stripScaleOverride,
  stripWindowSize,
  syncHostSettings,
  type HostSettings,
} from '../../src/shell/strip';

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
  ])('$name', ({ dpr, work, scale, window, headroom }) => {
    const limit = stripScaleLimit(work, 204, 186, dpr);
    const size = stageSize(204, 186, dpr, stripScaleOverride(dpr), limit);
    expect(size.scale).toBe(scale);
    const room = stripHeadroom(work.h / dpr, size.physicalHeight, dpr);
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

describe('host settings check', () => {
  const base: HostSettings = { trackingEnabled: false, hideOnFullscreen: true, startWithOS: false };
  const run = (previous: string, settings: HostSettings) => {
    const sent: string[] = [];
    const key = syncHostSettings(previous, settings, (command, enabled) => sent.push(`${command}=${enabled}`));
    return { key, sent };
  };

  it('the first check sends all three; an unchanged one sends nothing', () => {
    const first = run('', base);
    expect(first.sent).toEqual(['set_tracking=false', 'set_hide_on_fullscreen=true', 'set_start_with_os=false']);
    expect(run(first.key, { ...base }).sent).toEqual([]);
  });

  it('changing only start-with-OS sends all three; changing only tracking sends the first two', () => {
    const { key } = run('', base);
    expect(run(key, { ...base, startWithOS: true }).sent).toEqual([
      'set_tracking=false',
      'set_hide_on_fullscreen=true',
      'set_start_with_os=true',
    ]);
    expect(run(key, { ...base, trackingEnabled: true }).sent).toEqual(['set_tracking=true', 'set_hide_on_fullscreen=true']);
  });
});

describe('counter press', () => {
  const room = (editMode = false) => ({ editMode, opaqueRects: () => [{ x: 10, y: 10, w: 20, h: 10 }] });
  const cat = [{ x: 60, y: 30, width: 30, height: 30 }];
  it.each([
    ['on the room', 31, 31, false, 'counter'],
    ['left and top edges are inside', 30, 30, false, 'counter'],
    ['right edge is outside', 90, 31, false, null],
    ['on a cat (the cat takes it)', 70, 40, false, 'cat'],
    ['outside everything', 5, 5, false, null],
    ['in edit mode, nothing', 31, 31, true, null],
  ] as const)('%s', (_name, x, y, edit, want) => {
    expect(classifyPress(x, y, room(edit), cat, 3)).toBe(want);
  });
});
