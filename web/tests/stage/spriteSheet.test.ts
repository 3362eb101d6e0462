import { describe, expect, it } from 'vitest';
import {
  clipAnchorAt,
  clipByName,
  clipFrameOrder,
  mirrorPoint,
  parseSpriteSheet,
  checkFramesInside,
} from '../../src/stage/spriteSheet';

const frames = (n: number, extra: Record<string, unknown> = {}) =>
  Array.from({ length: n }, (_, i) => ({ frame: { x: i * 32, y: 0, w: 32, h: 32 }, ...extra }));
const doc = (n: number, meta: Record<string, unknown> = {}, frameExtra: Record<string, unknown> = {}) => ({
  frames: frames(n, frameExtra),
  meta: { image: 'x.png', size: { w: n * 32, h: 32 }, ...meta },
});

describe('parseSpriteSheet', () => {
  it('without tags, or with every tag out of range, gives one idle clip of all frames', () => {
    expect([...parseSpriteSheet(doc(3)).clips.keys()]).toEqual(['idle']);
    const s = parseSpriteSheet(doc(3, { frameTags: [{ name: 'walk', from: 5, to: 9 }] }));
    expect(s.clips.get('idle')!.frameIndices).toEqual([0, 1, 2]);
  });

  it('clamps tag ranges and keeps the first position of a redefined clip', () => {
    const s = parseSpriteSheet(
      doc(24, {
        frameTags: [
          { name: 'all', from: -3, to: 99 },
          { name: 'b', from: 1, to: 1 },
          { name: 'all', from: 2, to: 3 },
        ],
      }),
    );
    expect([...s.clips.keys()]).toEqual(['all', 'b']);
    expect(s.clips.get('all')!.frameIndices).toEqual([2, 3]);
    const wide = parseSpriteSheet(doc(24, { frameTags: [{ name: 'all', from: -3, to: 99 }] }));
    expect(wide.clips.get('all')!.frameIndices).toHaveLength(24);
  });

  it.each([
    ['pingpong', 4, 7, [4, 5, 6, 7, 6, 5]],
    ['pingpong', 4, 5, [4, 5]],
    ['pingpong_reverse', 4, 7, [7, 6, 5, 4, 5, 6]],
    ['reverse', 4, 6, [6, 5, 4]],
    ['sideways', 4, 6, [4, 5, 6]],
  ])('clipFrameOrder %s %i..%i', (dir, a, b, want) => {
    expect(clipFrameOrder(a, b, dir)).toEqual(want);
  });

  it('durations: missing, zero or negative mean 100 ms', () => {
    const d = {
      frames: [0, -5, undefined, 70].map((duration, i) => ({ frame: { x: i, y: 0, w: 1, h: 1 }, duration })),
      meta: { image: 'a', size: { w: 4, h: 1 } },
    };
    expect(parseSpriteSheet(d).frames.map((f) => f.duration)).toEqual([100, 100, 100, 70]);
  });

  it('anchors: slice centres from their key frame onward, other slice names ignored', () => {
    const s = parseSpriteSheet(
      doc(5, {
        slices: [
          { name: 'head', keys: [{ frame: 3, bounds: { x: 10, y: 4, w: 3, h: 3 } }] },
          { name: 'neck', keys: [{ frame: 0, bounds: { x: 23, y: 14, w: 1, h: 1 } }] },
          { name: 'tail', keys: [{ frame: 0, bounds: { x: 1, y: 1, w: 1, h: 1 } }] },
        ],
      }),
    );
    expect(s.anchors.map((a) => a.head ?? null)).toEqual([null, null, null, { x: 11, y: 5 }, { x: 11, y: 5 }]);
    expect(s.anchors[4]!.neck).toEqual({ x: 23, y: 14 });
    expect(Object.keys(s.anchors[0]!)).toEqual(['neck']);
  });

  it('an empty frame list parses with a 32 × 32 cell and no clips', () => {
    const s = parseSpriteSheet(doc(0));
    expect(s.cell).toEqual({ w: 32, h: 32 });
    expect(s.clips.size).toBe(0);
  });

  it.each([
    ['frames as an object', { frames: {}, meta: { image: 'a', size: { w: 1, h: 1 } } }, /expected array/i],
    ['missing meta', { frames: [] }, /meta/],
    ['tag with a fractional from', doc(2, { frameTags: [{ name: 'a', from: 0.5, to: 1 }] }), /int/i],
    ['rotated frame', doc(2, {}, { rotated: true }), /Rotated frames are not supported/],
    [
      'zero-width frame',
      { frames: [{ frame: { x: 0, y: 0, w: 0, h: 32 } }], meta: { image: 'a', size: { w: 1, h: 1 } } },
      /no area/,
    ],
    [
      'negative height',
      { frames: [{ frame: { x: 0, y: 0, w: 4, h: -1 } }], meta: { image: 'a', size: { w: 1, h: 1 } } },
      /no area/,
    ],
  ])('rejects %s', (_n, d, err) => {
    expect(() => parseSpriteSheet(d)).toThrow(err);
  });

  it('frames outside the decoded image are refused', () => {
    const s = parseSpriteSheet(doc(3));
    expect(() => checkFramesInside(s, 96, 32)).not.toThrow();
    expect(() => checkFramesInside(s, 64, 32)).toThrow(/Frame 2 .* outside the 64 × 32 image/);
  });
});

describe('clip helpers', () => {
  const clips = new Map([
    ['idle', 1],
    ['sit', 2],
  ]);
  it('clipByName falls back to idle, then to the first clip', () => {
    expect(clipByName(clips, 'yawn')).toBe(1);
    expect(clipByName(new Map([['puff', 7]]), 'yawn')).toBe(7);
    expect(clipByName(new Map(), 'yawn')).toBeUndefined();
  });

  it('clipAnchorAt wraps positions both ways', () => {
    const clip = { anchors: [0, 1, 2, 3].map((x) => ({ head: { x, y: 0 } })) };
    expect(clipAnchorAt(clip, 5).head!.x).toBe(1);
    expect(clipAnchorAt(clip, -1).head!.x).toBe(3);
    expect(clipAnchorAt({ anchors: [] }, 2)).toEqual({});
  });

  it('mirrorPoint maps a pixel to its mirrored column', () => {
    expect(mirrorPoint({ x: 23, y: 14 }, 32)).toEqual({ x: 8, y: 14 });
  });
});
