// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  buildMask,
  shapeGrew,
  collectUiRects,
  HitMaskSender,
  isHitVisible,
  masksEqual,
  StageTickGate,
  toPhysical,
  type CanvasInfo,
} from '../../src/app/hitMask';
import { placed } from '../support/placed';
import type { HitMask, HitRect } from '../../src/app/hostBridge';

const canvas: CanvasInfo = { width: 612, height: 868, offsetX: 0, offsetY: 0, dpr: 1, scale: 3 };

afterEach(() => {
  document.body.replaceChildren();
  vi.restoreAllMocks();
});

describe('building a mask', () => {
  it.each<[string, HitRect, HitRect | null]>([
    ['inside, unchanged', { x: 4, y: 14, w: 42, h: 52 }, { x: 4, y: 14, w: 42, h: 52 }],
    ['fractional, snapped outward', { x: 0.5, y: 0.5, w: 1, h: 1 }, { x: 0, y: 0, w: 2, h: 2 }],
    ['past the right edge, cut there', { x: 600, y: 10, w: 40, h: 10 }, { x: 600, y: 10, w: 12, h: 10 }],
    ['above and left, clipped to 0', { x: -6, y: -6, w: 20, h: 20 }, { x: 0, y: 0, w: 14, h: 14 }],
    ['entirely outside, dropped', { x: 700, y: 10, w: 40, h: 10 }, null],
    ['zero width, dropped', { x: 1, y: 1, w: 0, h: 10 }, null],
    ['not finite, dropped', { x: Number.NaN, y: 1, w: 3, h: 10 }, null],
    ['infinite, dropped', { x: 0, y: 0, w: Number.POSITIVE_INFINITY, h: 10 }, null],
  ])('%s', (_name, rect, want) => {
    const mask = buildMask([rect], canvas);
    expect(mask.rects).toEqual(want ? [want] : []);
    expect(mask.scale).toBe(3);
    expect(mask.origin).toEqual({ x: 0, y: 0 });
  });

  // The drawn shape keeps only pixels painted whole: a part-painted pixel
  // shows whatever the web view held there before.
  it.each<[string, HitRect[], HitRect[]]>([
    ['whole pixels, unchanged', [{ x: 4, y: 14, w: 42, h: 52 }], [{ x: 4, y: 14, w: 42, h: 52 }]],
    ['fractional edges, cut inward', [{ x: 10.5, y: 20.25, w: 30, h: 40.5 }], [{ x: 11, y: 21, w: 29, h: 39 }]],
    [
      'a hair off whole pixels counts as whole',
      [{ x: 9.9999999, y: 20.0000001, w: 30, h: 40 }],
      [{ x: 10, y: 20, w: 30, h: 40 }],
    ],
    ['a sliver covers no pixel whole', [{ x: 3.2, y: 3.2, w: 0.5, h: 9 }], []],
    [
      'two boxes meeting inside a pixel row keep it',
      [
        { x: 0, y: 0, w: 10, h: 5.5 },
        { x: 0, y: 5.5, w: 10, h: 4 },
      ],
      [
        { x: 0, y: 0, w: 10, h: 6 },
        { x: 0, y: 5, w: 10, h: 4 },
      ],
    ],
    [
      'two boxes meeting inside a pixel column keep it',
      [
        { x: 0, y: 0, w: 4.25, h: 8 },
        { x: 4.25, y: 0, w: 4, h: 8 },
      ],
      [
        { x: 0, y: 0, w: 5, h: 8 },
        { x: 4, y: 0, w: 4, h: 8 },
      ],
    ],
    ['past the right edge, cut there', [{ x: 600.5, y: 10, w: 40, h: 10 }], [{ x: 601, y: 10, w: 11, h: 10 }]],
  ])('drawn shape: %s', (_name, rects, want) => {
    expect(buildMask(rects, canvas).shape).toEqual(want);
  });

  it.each<[string, HitRect[] | undefined, HitRect[] | undefined, boolean]>([
    ['the same shape', [{ x: 0, y: 0, w: 10, h: 10 }], [{ x: 0, y: 0, w: 10, h: 10 }], false],
    ['a part of it', [{ x: 0, y: 0, w: 10, h: 10 }], [{ x: 2, y: 2, w: 5, h: 5 }], false],
    [
      'a panel closed',
      [
        { x: 0, y: 0, w: 10, h: 10 },
        { x: 20, y: 0, w: 5, h: 5 },
      ],
      [{ x: 0, y: 0, w: 10, h: 10 }],
      false,
    ],
    [
      'a panel opened',
      [{ x: 0, y: 0, w: 10, h: 10 }],
      [
        { x: 0, y: 0, w: 10, h: 10 },
        { x: 20, y: 0, w: 5, h: 5 },
      ],
      true,
    ],
    ['a panel grown a pixel', [{ x: 0, y: 0, w: 10, h: 10 }], [{ x: 0, y: 0, w: 10, h: 11 }], true],
    ['the whole window cut down', undefined, [{ x: 0, y: 0, w: 10, h: 10 }], false],
    ['a cut window made whole', [{ x: 0, y: 0, w: 10, h: 10 }], undefined, true],
  ])('the drawn shape grows: %s', (_name, before, after, grew) => {
    const mask = (shape: HitRect[] | undefined): HitMask => ({
      rects: [],
      scale: 3,
      origin: { x: 0, y: 0 },
      ...(shape ? { shape } : {}),
    });
    expect(shapeGrew(mask(before), mask(after))).toBe(grew);
    expect(shapeGrew(null, mask(after))).toBe(true);
  });

  it('keeps overlapping rectangles in collected order', () => {
    const rects = [
      { x: 10, y: 10, w: 5, h: 5 },
      { x: 0, y: 0, w: 50, h: 50 },
      { x: 10, y: 10, w: 5, h: 5 },
    ];
    expect(buildMask(rects, canvas).rects).toEqual(rects);
  });

  it('equal masks need the same scale, origin and rectangles in the same order; none never equals', () => {
    const a: HitMask = {
      rects: [
        { x: 1, y: 2, w: 3, h: 4 },
        { x: 5, y: 6, w: 7, h: 8 },
      ],
      scale: 3,
      origin: { x: 0, y: 0 },
    };
    expect(masksEqual(a, structuredClone(a))).toBe(true);
    expect(masksEqual(a, { ...a, rects: [...a.rects].reverse() })).toBe(false);
    expect(masksEqual(a, { ...a, scale: 4 })).toBe(false);
    expect(masksEqual(a, null)).toBe(false);
    expect(masksEqual(null, null)).toBe(false);
    expect(masksEqual({ ...a, shape: a.rects }, { ...a, shape: a.rects.slice(1) })).toBe(false);
    expect(masksEqual({ ...a, shape: [] }, a)).toBe(false);
  });

  it('the hit rectangles keep their margin, the drawn shape is the pieces as drawn; bridges catch but draw nothing', () => {
    const mask = buildMask(
      [
        { x: 100, y: 50, w: 200, h: 100, pad: 6 },
        { x: 100, y: 50, w: 200, h: 300, pad: 6, hitOnly: true },
        { x: 0, y: 300, w: 612, h: 568 },
      ],
      canvas,
    );
    expect(mask.rects).toEqual([
      { x: 94, y: 44, w: 212, h: 112 },
      { x: 94, y: 44, w: 212, h: 312 },
      { x: 0, y: 300, w: 612, h: 568 },
    ]);
    expect(mask.shape).toEqual([
      { x: 100, y: 50, w: 200, h: 100 },
      { x: 0, y: 300, w: 612, h: 568 },
    ]);
  });
});

describe('solid interface rectangles', () => {
  it('a data-hit-solid element catches the mouse 6 page pixels beyond its edges and draws only itself', () => {
    placed('<div data-hit-solid></div>', { x: 10, y: 20, w: 30, h: 40 });
    // A panel's class alone does not count: only the mark does.
    placed('<div class="sv-build-wrap"></div>', { x: 100, y: 20, w: 30, h: 40 });
    const mask = buildMask(collectUiRects(document), canvas);
    expect(mask.rects).toEqual([{ x: 4, y: 14, w: 42, h: 52 }]);
    expect(mask.shape).toEqual([{ x: 10, y: 20, w: 30, h: 40 }]);
  });

  it('at ratio 1.5 the strip scales page rectangles and their margin into physical pixels', () => {
    placed('<button data-hit-solid></button>', { x: 10, y: 20, w: 30, h: 40 });
    const physical = collectUiRects(document).map((r) => toPhysical(r, 1.5));
    const mask = buildMask(physical, { ...canvas, dpr: 1.5 });
    expect(mask.rects).toEqual([{ x: 6, y: 21, w: 63, h: 78 }]);
    expect(mask.shape).toEqual([{ x: 15, y: 30, w: 45, h: 60 }]);
  });

  it('a closed peek bar adds nothing; the open one catches itself, the gap to its parent as wide as itself, and its visible pop-up', () => {
    const parent = placed('<div id="host"></div>', { x: 300, y: 400, w: 300, h: 400 });
    const peek = placed('<div class="sv-peek" data-hit-solid data-hit-bridge></div>', { x: 320, y: 300, w: 200, h: 60 }, parent);
    expect(collectUiRects(document)).toEqual([]);
    peek.classList.add('is-open');
    placed('<div class="sv-peek__tip"></div>', { x: 330, y: 250, w: 100, h: 20 }, peek);
    const hidden = placed('<div class="sv-peek__tip" hidden></div>', { x: 0, y: 0, w: 100, h: 20 }, peek);
    expect(hidden.hidden).toBe(true);
    const mask = buildMask(collectUiRects(document), canvas);
    expect(mask.rects).toEqual([
      { x: 314, y: 294, w: 212, h: 72 },
      { x: 314, y: 354, w: 212, h: 52 },
      { x: 324, y: 244, w: 112, h: 32 },
    ]);
    // The gap the bridge spans is not drawn: only the bar and its pop-up are.
    expect(mask.shape).toEqual([
      { x: 320, y: 300, w: 200, h: 60 },
      { x: 330, y: 250, w: 100, h: 20 },
    ]);
  });

  it('a clear wrapper catches the mouse and draws only where the cards inside it paint', () => {
    const wrap = placed('<div class="sv-peek is-open" data-hit-solid></div>', { x: 280, y: 130, w: 332, h: 180 });
    placed('<div style="background: #fbf1d3"></div>', { x: 305, y: 135, w: 307, h: 110 }, wrap);
    const nav = placed('<nav></nav>', { x: 280, y: 250, w: 332, h: 56 }, wrap);
    placed('<button style="border: 2px solid black"></button>', { x: 282, y: 252, w: 60, h: 50 }, nav);
    placed('<span>Shop</span>', { x: 350, y: 260, w: 30, h: 12 }, nav);
    placed('<div style="display: none; background: red"></div>', { x: 0, y: 0, w: 600, h: 600 }, wrap);
    const mask = buildMask(collectUiRects(document), canvas);
    // Each grown by the margin and cut at the window's right edge; the clear band left of the card lets clicks through.
    expect(mask.rects).toEqual([
      { x: 299, y: 129, w: 313, h: 122 },
      { x: 276, y: 246, w: 72, h: 62 },
      { x: 344, y: 254, w: 42, h: 24 },
    ]);
    expect(mask.shape).toEqual([
      { x: 305, y: 135, w: 307, h: 110 },
      { x: 282, y: 252, w: 60, h: 50 },
      { x: 350, y: 260, w: 30, h: 12 },
    ]);
  });

  it('rows scrolled out of a clear panel neither draw nor catch the mouse beyond its box', () => {
    const drawer = placed('<div data-hit-solid></div>', { x: 40, y: 40, w: 340, h: 300 });
    const list = placed('<div style="overflow-y: auto"></div>', { x: 40, y: 60, w: 340, h: 280 }, drawer);
    // Rows in view, cut by the list's bottom edge, and scrolled out of it.
    for (const y of [70, 320, 600])
      placed('<section style="border: 2px solid black"></section>', { x: 50, y, w: 320, h: 60 }, list);
    // Outside a clipping box a child still draws where it lies.
    placed('<span>More</span>', { x: 300, y: 20, w: 40, h: 30 }, drawer);
    const mask = buildMask(collectUiRects(document), canvas);
    expect(mask.shape).toEqual([
      { x: 50, y: 70, w: 320, h: 60 },
      { x: 50, y: 320, w: 320, h: 20 },
      { x: 300, y: 20, w: 40, h: 30 },
    ]);
    expect(mask.rects).toContainEqual({ x: 44, y: 314, w: 332, h: 32 });
    expect(mask.rects).toHaveLength(3);
  });

  it('a solid panel inside a scrolling drawer counts only where the drawer shows it; one placed apart escapes', () => {
    const drawer = placed('<div style="overflow-y: auto; background: #fbf1d3"></div>', { x: 40, y: 40, w: 340, h: 300 });
    placed('<div data-hit-solid style="background: #fbf1d3"></div>', { x: 54, y: 286, w: 320, h: 220 }, drawer);
    placed('<div data-hit-solid style="background: #fbf1d3"></div>', { x: 54, y: 400, w: 320, h: 100 }, drawer);
    placed('<div data-hit-solid style="position: fixed; background: #fbf1d3"></div>', { x: 54, y: 400, w: 320, h: 80 }, drawer);
    const mask = buildMask(collectUiRects(document), canvas);
    expect(mask.shape).toEqual([
      { x: 54, y: 286, w: 320, h: 54 },
      { x: 54, y: 400, w: 320, h: 80 },
    ]);
  });

  it('a panel at opacity 0 counts only while an animation runs on it', () => {
    const panel = placed('<div class="sv-codex-wrap" style="opacity: 0"></div>', { x: 10, y: 10, w: 50, h: 50 });
    expect(isHitVisible(panel)).toBe(false);
    panel.getAnimations = () => [{ playState: 'running', pending: false } as unknown as Animation];
    expect(isHitVisible(panel)).toBe(true);
  });

  it.each([
    ['display none', 'display: none'],
    ['visibility hidden', 'visibility: hidden'],
  ])('%s is not solid', (_name, style) => {
    placed(`<div data-hit-solid style="${style}"></div>`, { x: 10, y: 10, w: 50, h: 50 });
    expect(collectUiRects(document)).toEqual([]);
  });

  it('a toast that lets the mouse through catches nothing but stays in the drawn shape', () => {
    const toasts = placed('<div class="sv-toasts"></div>', { x: 0, y: 0, w: 612, h: 200 });
    placed(
      '<div data-hit-solid style="pointer-events: none; background: #fbf1d3"></div>',
      { x: 176, y: 118, w: 260, h: 81 },
      toasts,
    );
    placed('<div data-hit-solid></div>', { x: 10, y: 20, w: 30, h: 40 });
    const mask = buildMask(collectUiRects(document), canvas);
    expect(mask.rects).toEqual([{ x: 4, y: 14, w: 42, h: 52 }]);
    expect(mask.shape).toEqual([
      { x: 176, y: 118, w: 260, h: 81 },
      { x: 10, y: 20, w: 30, h: 40 },
    ]);
  });
});

describe('HitMaskSender', () => {
  function rig(rects: HitRect[]) {
    let t = 1000;
    const timers: Array<{ fn: () => void; at: number }> = [];
    const sent: HitMask[] = [];
    const sender = new HitMaskSender({
      collect: () => rects.map((r) => ({ ...r })),
      canvas: () => canvas,
      send: (m) => sent.push(m),
      now: () => t,
      timers: {
        set: (fn, ms) => {
          const timer = { fn, at: t + ms };
          timers.push(timer);
          return timer;
        },
        clear: (h) => timers.splice(timers.indexOf(h as (typeof timers)[number]), 1),
      },
    });
    const advance = (ms: number) => {
      t += ms;
      for (const timer of [...timers].filter((x) => x.at <= t)) {
        timers.splice(timers.indexOf(timer), 1);
        timer.fn();
      }
    };
    return { sender, sent, timers, advance };
  }

  it('a tick sends a new mask, never an unchanged one; a forced send repeats it', () => {
    const { sender, sent, advance } = rig([{ x: 1, y: 1, w: 5, h: 5 }]);
    sender.tick();
    advance(200);
    sender.tick();
    expect(sent).toHaveLength(1);
    sender.layoutChanged();
    expect(sent).toHaveLength(2);
    expect(sent[1]).toEqual(sent[0]);
    expect(sender.current).toEqual(sent[1]);
  });

  it('two ticks 30 ms after a send schedule one trailing check 70 ms later', () => {
    const rects = [{ x: 1, y: 1, w: 5, h: 5 }];
    const { sender, sent, timers, advance } = rig(rects);
    sender.layoutChanged();
    rects[0]!.x = 2;
    advance(30);
    sender.tick();
    expect(timers.map((x) => x.at)).toEqual([1100]);
    advance(30);
    sender.tick();
    expect(timers).toHaveLength(1);
    expect(sent).toHaveLength(1);
    advance(40);
    expect(sent).toHaveLength(2);
    expect(sent[1]!.rects[0]!.x).toBe(2);
  });

  it('a forced send cancels the pending trailing check; dispose cancels it too', () => {
    const { sender, timers, advance } = rig([{ x: 1, y: 1, w: 5, h: 5 }]);
    sender.layoutChanged();
    advance(10);
    sender.tick();
    expect(timers).toHaveLength(1);
    sender.layoutChanged();
    expect(timers).toHaveLength(0);
    advance(10);
    sender.tick();
    sender.dispose();
    expect(timers).toHaveLength(0);
  });
});

describe('HitMaskSender, when the page changes inside the interval', () => {
  const rig = (rects: HitRect[]) => {
    let t = 1000;
    const sent: HitMask[] = [];
    const trailing: (() => void)[] = [];
    const sender = new HitMaskSender({
      collect: () => rects.map((r) => ({ ...r })),
      canvas: () => canvas,
      send: (m) => sent.push(m),
      now: () => t,
      timers: { set: (fn) => trailing.push(fn), clear: () => undefined },
    });
    return { sender, sent, trailing, later: (ms: number) => (t += ms) };
  };
  const BAR = { x: 10, y: 10, w: 100, h: 40 };
  const NAV = { x: 10, y: 60, w: 100, h: 20 };

  it('sends at once a mask that drops a panel, and leaves one that adds a panel to the interval', () => {
    const rects = [BAR, NAV];
    const { sender, sent, trailing, later } = rig(rects);
    sender.layoutChanged();
    later(20);
    rects.splice(0, 1); // the bar closes: its area must leave the cut now
    sender.pageChanged();
    expect(sent).toHaveLength(2);
    expect(sent[1]!.shape!.some((r) => r.y < 40)).toBe(false);
    later(20);
    rects.push(BAR); // it opens again: that waits, as any tick does
    sender.pageChanged();
    expect(sent).toHaveLength(2);
    expect(trailing).toHaveLength(1);
    later(20);
    sender.pageChanged(); // nothing dropped since the last send
    expect(sent).toHaveLength(2);
  });
});

describe('StageTickGate', () => {
  it('lets a stage tick through when the stage part moved, else once a second', () => {
    let t = 0;
    const gate = new StageTickGate(1000, () => t);
    const seen = (key: number[], at: number) => ((t = at), gate.pass(key));
    expect([
      seen([3, 1, 0, 10, 20], 0),
      seen([3, 1, 0, 10, 20], 100),
      seen([3, 1, 0, 11, 20], 200),
      seen([3, 1, 0, 11, 20], 900),
      seen([3, 1, 0, 11, 20, 5], 950),
      seen([3, 1, 0, 11, 20, 5], 1949),
      seen([3, 1, 0, 11, 20, 5], 1950),
    ]).toEqual([true, false, true, false, true, false, true]);
  });
});
