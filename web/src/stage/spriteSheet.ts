// Sprite-sheet documents (the array form of the common editor export: frame
// list, frame tags with play directions, per-frame slices) and the parsed
// record the stage plays clips from. No renderer here: catSheet.ts turns a
// parsed sheet into textures.
import { z } from 'zod';

const rect = z.object({ x: z.number(), y: z.number(), w: z.number(), h: z.number() });

const frameSchema = z.object({
  filename: z.string().optional(),
  frame: rect,
  rotated: z.boolean().optional(),
  trimmed: z.boolean().optional(),
  duration: z.number().optional(),
});

const tagSchema = z.object({
  name: z.string(),
  from: z.number().int(),
  to: z.number().int(),
  direction: z.string().optional(),
});

const sliceSchema = z.object({
  name: z.string(),
  keys: z.array(z.object({ frame: z.number().int(), bounds: rect })),
});

export const spriteSheetSchema = z.object({
  frames: z.array(frameSchema),
  meta: z.object({
    image: z.string(),
    size: z.object({ w: z.number(), h: z.number() }),
    frameTags: z.array(tagSchema).default([]),
    slices: z.array(sliceSchema).default([]),
  }),
});

export interface Point {
  x: number;
  y: number;
}

export interface SpriteFrame {
  x: number;
  y: number;
  w: number;
  h: number;
  duration: number;
}

export interface FrameAnchors {
  head?: Point;
  neck?: Point;
}

export interface SpriteClip {
  name: string;
  frameIndices: number[];
  durations: number[];
  anchors: FrameAnchors[];
}

export interface SpriteSheet {
  image: string;
  size: { w: number; h: number };
  cell: { w: number; h: number };
  frames: SpriteFrame[];
  anchors: FrameAnchors[];
  clips: Map<string, SpriteClip>;
}

export const DEFAULT_FRAME_MS = 100;

export function clipFrameOrder(from: number, to: number, direction?: string): number[] {
  const forward: number[] = [];
  for (let i = from; i <= to; i++) forward.push(i);
  const reverse = [...forward].reverse();
  switch (direction) {
    case 'reverse':
      return reverse;
    case 'pingpong':
      return forward.length > 2 ? [...forward, ...reverse.slice(1, -1)] : forward;
    case 'pingpong_reverse':
      return reverse.length > 2 ? [...reverse, ...forward.slice(1, -1)] : reverse;
    default:
      return forward;
  }
}

/** Whether two frames place the head and neck (what a cat wears hangs on them) at the same pixels. */
export const sameAnchors = (a: FrameAnchors = {}, b: FrameAnchors = {}): boolean =>
  a.head?.x === b.head?.x && a.head?.y === b.head?.y && a.neck?.x === b.neck?.x && a.neck?.y === b.neck?.y;

const copyAnchors = (a: FrameAnchors | undefined): FrameAnchors => {
  const out: FrameAnchors = {};
  if (a?.head) out.head = { ...a.head };
  if (a?.neck) out.neck = { ...a.neck };
  return out;
};

/** Validates a sheet document; throws the validation error or a plain error for what cannot be drawn. */
export function parseSpriteSheet(doc: unknown): SpriteSheet {
  const parsed = spriteSheetSchema.parse(doc);
  if (parsed.frames.some((f) => f.rotated === true)) throw new Error('Rotated frames are not supported');

  const frames: SpriteFrame[] = parsed.frames.map((f) => ({
    x: f.frame.x,
    y: f.frame.y,
    w: f.frame.w,
    h: f.frame.h,
    duration: f.duration !== undefined && f.duration > 0 ? f.duration : DEFAULT_FRAME_MS,
  }));
  // A frame without area would make a texture nothing can draw; the sheet is broken.
  frames.forEach((f, i) => {
    if (!(f.w > 0 && f.h > 0)) throw new Error(`Frame ${i} has no area (${f.w} × ${f.h})`);
  });

  const anchors: FrameAnchors[] = frames.map(() => ({}));
  for (const slice of parsed.meta.slices) {
    if (slice.name !== 'head' && slice.name !== 'neck') continue;
    for (let f = 0; f < frames.length; f++) {
      let key: (typeof slice.keys)[number] | undefined;
      for (const k of slice.keys) if (k.frame <= f && (!key || k.frame >= key.frame)) key = k;
      if (!key) continue;
      const b = key.bounds;
      anchors[f]![slice.name] = { x: b.x + Math.floor(b.w / 2), y: b.y + Math.floor(b.h / 2) };
    }
  }

  const clips = new Map<string, SpriteClip>();
  const last = frames.length - 1;
  for (const tag of parsed.meta.frameTags) {
    const from = Math.max(0, tag.from);
    const to = Math.min(last, tag.to);
    if (to < from) continue;
    const frameIndices = clipFrameOrder(from, to, tag.direction);
    clips.set(tag.name, {
      name: tag.name,
      frameIndices,
      durations: frameIndices.map((i) => frames[i]!.duration),
      anchors: frameIndices.map((i) => copyAnchors(anchors[i])),
    });
  }
  if (clips.size === 0 && frames.length > 0) {
    const all = frames.map((_, i) => i);
    clips.set('idle', {
      name: 'idle',
      frameIndices: all,
      durations: all.map((i) => frames[i]!.duration),
      anchors: all.map((i) => copyAnchors(anchors[i])),
    });
  }

  const f0 = frames[0];
  return {
    image: parsed.meta.image,
    size: { w: parsed.meta.size.w, h: parsed.meta.size.h },
    cell: f0 ? { w: f0.w, h: f0.h } : { w: 32, h: 32 },
    frames,
    anchors,
    clips,
  };
}

/** Frames lying outside the decoded image cannot be cut from it: a load error for the sheet. */
export function checkFramesInside(sheet: SpriteSheet, width: number, height: number): void {
  sheet.frames.forEach((f, i) => {
    if (f.x < 0 || f.y < 0 || f.x + f.w > width || f.y + f.h > height) {
      throw new Error(`Frame ${i} (${f.x}, ${f.y}, ${f.w} × ${f.h}) lies outside the ${width} × ${height} image`);
    }
  });
}

export function clipByName<C>(clips: ReadonlyMap<string, C>, name: string): C | undefined {
  return clips.get(name) ?? clips.get('idle') ?? clips.values().next().value;
}

export function clipAnchorAt(clip: { anchors: readonly FrameAnchors[] }, position: number): FrameAnchors {
  const n = clip.anchors.length;
  if (n === 0) return {};
  const i = ((Math.floor(position) % n) + n) % n;
  return clip.anchors[i] ?? {};
}

/** The same pixel seen in a horizontally mirrored frame. */
export function mirrorPoint(p: Point, cellWidth: number): Point {
  return { x: cellWidth - 1 - p.x, y: p.y };
}
