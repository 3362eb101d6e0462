// The furniture sprite library: the manifest validated, each piece's picture
// cut into frames and prepared in its four orientations (front, front
// mirrored, back, back mirrored) with a one-pixel ring for selection, ghost and
// blocker outlines. Pieces without art get a placeholder, and the souvenir
// shelf is drawn from code. Everything here is pixel buffers; the room view
// turns them into textures.
import { souvenirIconArt, souvenirIconLetters } from '../game/content/souvenirIcons';
import { namedColour, paletteColour, spritePalette } from '../stage/palette';
import { PixelBuffer } from '../stage/pixelBuffer';
import { furnitureImageUrls } from './furnitureImages';
import { furnitureManifest } from './manifest';
import { validateFurnitureManifest } from './manifestReader';
import type { FurnitureSpriteDef } from '../game/content/footprints';

export const RING_COLOUR = 0xf2f1f4;
export const souvenirShelfId = 'souvenir_shelf';

export interface PreparedImage {
  frames: PixelBuffer[];
  anchor: { x: number; y: number };
  ring: PixelBuffer;
}

export interface SpriteEntry {
  def: FurnitureSpriteDef;
  placeholder: boolean;
  height: number;
  orient: [PreparedImage, PreparedImage, PreparedImage, PreparedImage];
}

export interface SpriteLibrary {
  defs: SpriteEntry[];
  byId: Map<string, SpriteEntry>;
  errors: string[];
  hasManifest: boolean;
}

/** Decodes a picture (a data URL) into pixels; the page uses the browser's decoder. */
export type ImageDecoder = (src: string) => Promise<PixelBuffer>;

const col = (name: string): number => namedColour(name) ?? 0xff00ff;

function cut(img: PixelBuffer, x0: number, w: number, h: number): PixelBuffer {
  const out = new PixelBuffer(w, h);
  for (let y = 0; y < Math.min(h, img.height); y++) {
    for (let x = 0; x < w; x++) {
      const sx = x0 + x;
      if (sx >= img.width) break;
      const s = (y * img.width + sx) * 4;
      out.data.set(img.data.subarray(s, s + 4), (y * w + x) * 4);
    }
  }
  return out;
}

function prepared(frames: PixelBuffer[], anchor: { x: number; y: number }, ringColour: number): PreparedImage {
  return { frames, anchor, ring: frames[0]!.ring(ringColour) };
}

function mirroredImage(img: PreparedImage, ringColour: number): PreparedImage {
  const frames = img.frames.map((f) => f.mirrored());
  return prepared(frames, { x: frames[0]!.width - img.anchor.x, y: img.anchor.y }, ringColour);
}

export function prepareOrientations(
  front: PixelBuffer[],
  back: PixelBuffer[] | null,
  anchor: { x: number; y: number },
  ringColour = RING_COLOUR,
): SpriteEntry['orient'] {
  const f0 = prepared(front, anchor, ringColour);
  const f1 = mirroredImage(f0, ringColour);
  if (!back || back.length === 0) return [f0, f1, f0, f1];
  const b0 = prepared(back, anchor, ringColour);
  return [f0, f1, b0, mirroredImage(b0, ringColour)];
}

export const isTwoSided = (def: FurnitureSpriteDef): boolean =>
  def.placement === 'wall' ? def.facings === 2 : def.facings === 4;

const drawnHeight = (def: FurnitureSpriteDef, frameH: number): number =>
  Math.max(1, def.placement === 'wall' ? frameH - 8 * Math.max(1, def.footprint.w) : def.anchor.y);

// ------------------------------------------------------------------ placeholders

interface BoxStyle {
  height: number;
  top: number;
  left: number;
  right: number;
  inset: number;
}

function placeholderStyle(def: FurnitureSpriteDef): BoxStyle {
  const id = def.id.toLowerCase();
  const has = (...words: string[]) => words.some((w) => id.includes(w));
  const sage = paletteColour(['sage(?!.*(dark|shade|deep))'], 'sprite-eye-green', spritePalette);
  const sageDarkL = paletteColour(['sage.*(dark|shade)'], 'sprite-tabby-light', spritePalette);
  const sageDarkR = paletteColour(['sage.*(dark|shade)'], 'sprite-tabby', spritePalette);
  const s = (height: number, t: string | number, l: string | number, r: string | number, inset: number): BoxStyle => ({
    height,
    top: typeof t === 'number' ? t : col(t),
    left: typeof l === 'number' ? l : col(l),
    right: typeof r === 'number' ? r : col(r),
    inset,
  });
  const surf = def.surfaceHeight && def.surfaceHeight > 0 ? def.surfaceHeight : undefined;
  if (has('rug', 'mat', 'carpet')) return s(1, 'sprite-rose', 'sprite-pink', 'sprite-pink-deep', 2);
  if (has('bed', 'cushion', 'pillow')) return s(6, 'sprite-flower', 'sprite-pink', 'sprite-pink-deep', 3);
  if (has('plant', 'fern', 'tree', 'flower')) return s(26, sage, sageDarkL, sageDarkR, 5);
  if (has('counter', 'bar', 'register')) return s(surf ?? 20, 'sprite-ginger-light', sage, sageDarkL, 0);
  if (has('table')) return s(surf ?? 14, 'sprite-ginger-light', 'sprite-ginger', 'sprite-ginger-dark', 3);
  if (has('chair', 'stool', 'seat', 'sofa', 'arm')) return s(16, 'sprite-wood', 'sprite-wood-dark', 'sprite-tortie-dark', 4);
  if (has('machine', 'espresso', 'grinder')) return s(14, 'sprite-wood', 'sprite-wood-dark', 'sprite-tortie-dark', 4);
  if (has('mug', 'cup', 'cake', 'pastry')) return s(6, 'sprite-white', 'sprite-white-shade', 'sprite-grey-light', 5);
  if (has('shelf', 'book', 'cabinet')) return s(34, 'sprite-ginger-light', 'sprite-ginger', 'sprite-ginger-dark', 1);
  if (def.placement === 'surface') return s(8, 'sprite-white', 'sprite-white-shade', 'sprite-grey-light', 4);
  if (def.walkable) return s(3, 'sprite-flower', 'sprite-pink', 'sprite-pink-deep', 2);
  return s(surf ?? 14, 'sprite-ginger-light', 'sprite-ginger', 'sprite-ginger-dark', 2);
}

function placeholderBox(w: number, d: number, st: BoxStyle): { buf: PixelBuffer; anchor: { x: number; y: number } } {
  const W = (w + d) * 16 + 2;
  const H = (w + d) * 8 + st.height + 2;
  const anchor = { x: 1 + 16 * d, y: 1 + st.height };
  const buf = new PixelBuffer(W, H);
  const i = st.inset / 16;
  for (let y = 0; y < H; y++) {
    for (let x = 0; x < W; x++) {
      const X = x + 0.5 - anchor.x;
      const Y = y + 0.5 - anchor.y;
      // Top face at the box height, then the two side faces below it.
      const tu = (X / 16 + (Y + st.height) / 8) / 2;
      const tv = ((Y + st.height) / 8 - X / 16) / 2;
      if (tu >= i && tu <= w - i && tv >= i && tv <= d - i) {
        buf.set(x, y, st.top);
        continue;
      }
      const fu = (X / 16 + Y / 8) / 2;
      const fv = (Y / 8 - X / 16) / 2;
      // Front-left face: v = d - i, u within; front-right: u = w - i.
      // Where the pixel's ray meets the front-left plane v = d - i, and its height there.
      const hl = (d - i - fv) * 16;
      const ul = fu + (d - i - fv);
      if (hl >= 0 && hl <= st.height && ul >= i && ul <= w - i) {
        buf.set(x, y, st.left);
        continue;
      }
      const hr = (w - i - fu) * 16;
      const vr = fv + (w - i - fu);
      if (hr >= 0 && hr <= st.height && vr >= i && vr <= d - i) buf.set(x, y, st.right);
    }
  }
  buf.outline(col('sprite-outline'));
  return { buf, anchor };
}

function placeholderWall(def: FurnitureSpriteDef): { buf: PixelBuffer; anchor: { x: number; y: number }; height: number } {
  const id = def.id.toLowerCase();
  const height = id.includes('window') ? 30 : id.includes('shelf') ? 9 : 16;
  const w = Math.max(1, def.footprint.w);
  const W = 16 * w + 2;
  const H = 8 * w + height + 2;
  const anchor = { x: 1, y: 1 + height };
  const buf = new PixelBuffer(W, H);
  const glassC = paletteColour(['glass(?!.*(light|hi))'], 'sprite-grey-light', spritePalette);
  const glassL = paletteColour(['glass.*(light|hi)'], 'sprite-white', spritePalette);
  for (let y = 0; y < H; y++) {
    for (let x = 0; x < W; x++) {
      const p = (x - 0.5) / 16;
      const m = 8 * p - (y + 0.5 - (1 + height));
      if (!(p >= 0 && p < w && m > 0 && m <= height)) continue;
      const column = x - 1;
      const border = column < 2 || column >= 16 * w - 2 || m <= 2 || m > height - 2;
      let c: number;
      if (id.includes('window') || id.includes('glass')) {
        if (m <= 3) c = col('sprite-ginger-light');
        else if (border || Math.abs(column - 8 * w) <= 1 || Math.abs(m - (height / 2 + 1)) <= 1) c = col('sprite-wood');
        else c = ((Math.round(column / 2 + m) % 13) + 13) % 13 <= 1 ? glassL : glassC;
      } else if (id.includes('shelf')) {
        if (m <= 3) c = col('sprite-wood');
        else if (m > height - 2) c = col('sprite-wood-dark');
        else c = column % 5 < 3 ? col('sprite-rose') : col('sprite-ginger');
      } else if (border) c = col('sprite-wood');
      else c = id.includes('menu') || id.includes('board') || id.includes('chalk') ? col('sprite-black') : col('sprite-cream');
      buf.set(x, y, c);
    }
  }
  buf.outline(col('sprite-outline'));
  return { buf, anchor, height };
}

export function placeholderEntry(def: FurnitureSpriteDef, ringColour = RING_COLOUR): SpriteEntry {
  if (def.placement === 'wall') {
    const { buf, anchor, height } = placeholderWall(def);
    return {
      def: { ...def, w: buf.width, h: buf.height },
      placeholder: true,
      height,
      orient: prepareOrientations([buf], null, anchor, ringColour),
    };
  }
  const st = placeholderStyle(def);
  const w = Math.max(1, def.footprint.w);
  const d = Math.max(1, def.footprint.d);
  const a = placeholderBox(w, d, st);
  const b = placeholderBox(d, w, st);
  const f0 = prepared([a.buf], a.anchor, ringColour);
  const f1 = prepared([b.buf], b.anchor, ringColour);
  return { def: { ...def, w: a.buf.width, h: a.buf.height }, placeholder: true, height: st.height, orient: [f0, f1, f0, f1] };
}

// ------------------------------------------------------------------ souvenir shelf

export const souvenirShelfDef: FurnitureSpriteDef = {
  id: souvenirShelfId,
  file: '',
  frames: 1,
  frameMs: 0,
  w: 60,
  h: 56,
  placement: 'wall',
  footprint: { w: 3, d: 1 },
  anchor: { x: 8, y: 18 },
  mountY: 30,
};

/** A souvenir's 16 × 16 icon, outlined; an unknown id gives the fallback tablet. */
export function souvenirIconBuffer(id: string, silhouette?: number): PixelBuffer {
  const buf = new PixelBuffer(16, 16);
  const art = Object.hasOwn(souvenirIconArt, id) ? souvenirIconArt[id] : undefined;
  const outline = col(souvenirIconLetters['o'] ?? 'sprite-outline');
  if (art) {
    art.forEach((row, y) => {
      for (let x = 0; x < row.length; x++) {
        const ch = row[x]!;
        if (ch === '.') continue;
        buf.set(x, y, col(souvenirIconLetters[ch] ?? 'sprite-outline'));
      }
    });
  } else {
    const frame = col('sprite-wall-shade');
    for (let y = 5; y <= 12; y++)
      for (let x = 5; x <= 10; x++) buf.set(x, y, y === 5 || y === 12 || x === 5 || x === 10 ? frame : col('sprite-wall-cream'));
    for (const [x, y] of [
      [7, 7],
      [8, 7],
      [8, 8],
      [7, 10],
    ] as const)
      buf.set(x, y, frame);
  }
  buf.outline(outline);
  if (silhouette !== undefined)
    for (let y = 0; y < 16; y++) for (let x = 0; x < 16; x++) if (buf.alpha(x, y) > 0) buf.set(x, y, silhouette);
  return buf;
}

export function souvenirShelfSprite(ids: readonly string[]): PixelBuffer {
  const buf = new PixelBuffer(60, 56);
  const board = (x: number, y: number) => {
    const n = x + 0.5 - 8;
    const r = y + 0.5 - 18;
    const u = (n + 2 * r) / 2;
    const t = (2 * r - n) / 4;
    return u >= -1 && u < 49 && t >= 0 && t < 4 ? t : undefined;
  };
  for (let y = 0; y < 56; y++) {
    for (let x = 0; x < 60; x++) {
      const t = board(x, y);
      if (t !== undefined) buf.set(x, y, t >= 3 ? col('sprite-ginger') : col('sprite-wood-light'));
      else if ([1, 2, 3].some((k) => (board(x, y - k) ?? -1) >= 2.5)) buf.set(x, y, col('sprite-wood'));
    }
  }
  buf.outline(col('sprite-outline'));
  ids.slice(0, 3).forEach((id, k) => {
    const icon = souvenirIconBuffer(id);
    let lowest = -1;
    for (let y = 0; y < 16; y++) for (let x = 0; x < 16; x++) if (icon.alpha(x, y) > 0) lowest = y;
    const ox = 5 + 16 * k;
    const oy = 24 + 8 * k - lowest;
    for (let y = 0; y < 16; y++) for (let x = 0; x < 16; x++) if (icon.alpha(x, y) > 0) buf.set(ox + x, oy + y, icon.rgb(x, y));
  });
  return buf;
}

// ------------------------------------------------------------------ loading

export function findImage(file: string, images: Readonly<Record<string, string>>): string | undefined {
  const rel = file.replace(/\\/g, '/').replace(/^\.?\//, '');
  const direct = images[`/assets/iso/${rel}`];
  if (direct) return direct;
  for (const [path, url] of Object.entries(images)) if (path.endsWith(`/${rel}`)) return url;
  return undefined;
}

export async function buildSpriteLibrary(opts: {
  decode: ImageDecoder;
  manifest?: unknown;
  images?: Readonly<Record<string, string>>;
  ringColour?: number;
  log?: (msg: string, errors: string[]) => void;
}): Promise<SpriteLibrary> {
  const ring = opts.ringColour ?? RING_COLOUR;
  const images = opts.images ?? furnitureImageUrls;
  const { items, errors } = validateFurnitureManifest(opts.manifest ?? furnitureManifest);
  const defs = [...items];
  if (!defs.some((d) => d.id === souvenirShelfId)) defs.push(souvenirShelfDef);
  // Every picture starts decoding at once, so the decodes overlap instead of each
  // waiting for the one before; the entries are still made in the manifest's order.
  const pictures = defs.map((def) => {
    const src = def.id === souvenirShelfId && def.file === '' ? undefined : findImage(def.file, images);
    return src === undefined
      ? null
      : opts.decode(src).then(
          (img) => ({ img }),
          (error: unknown) => ({ error }),
        );
  });
  const entries: SpriteEntry[] = [];
  for (const [i, def] of defs.entries()) {
    if (def.id === souvenirShelfId && def.file === '') {
      const buf = souvenirShelfSprite([]);
      entries.push({
        def: { ...def, w: buf.width, h: buf.height },
        placeholder: false,
        height: drawnHeight(def, buf.height),
        orient: prepareOrientations([buf], null, def.anchor, ring),
      });
      continue;
    }
    const picture = pictures[i];
    if (!picture) {
      errors.push(`${def.id}: no PNG for "${def.file}" (placeholder used)`);
      entries.push(placeholderEntry(def, ring));
      continue;
    }
    try {
      const decoded = await picture;
      if ('error' in decoded) throw decoded.error;
      const img = decoded.img;
      const sides = isTwoSided(def) ? 2 : 1;
      const n = def.frames * sides;
      const fw = def.w > 0 ? def.w : Math.floor(img.width / n);
      const fh = def.h > 0 ? def.h : img.height;
      if (fw * n > img.width || fh > img.height)
        errors.push(`${def.id}: PNG ${img.width}x${img.height} smaller than ${n}×${fw}x${fh}`);
      if (fw <= 0 || fh <= 0) throw new Error('empty frames');
      const frames = Array.from({ length: n }, (_, k) => cut(img, k * fw, fw, fh));
      const front = frames.slice(0, def.frames);
      const back = sides === 2 ? frames.slice(def.frames) : null;
      entries.push({
        def: { ...def, w: fw, h: fh },
        placeholder: false,
        height: drawnHeight(def, fh),
        orient: prepareOrientations(front, back, def.anchor, ring),
      });
    } catch (err) {
      errors.push(`${def.id}: ${err instanceof Error ? err.message : String(err)} (placeholder used)`);
      entries.push(placeholderEntry(def, ring));
    }
  }
  if (errors.length > 0) (opts.log ?? ((m, e) => console.warn(m, e)))('[iso sprites]', errors);
  return { defs: entries, byId: new Map(entries.map((e) => [e.def.id, e])), errors, hasManifest: items.length > 0 };
}

/** Paints a new picture into a one-frame, one-sided piece in place; false when it does not fit. */
export function repaintSprite(entry: SpriteEntry, buffer: PixelBuffer, ringColour = RING_COLOUR): boolean {
  const front = entry.orient[0];
  const frame = front.frames[0]!;
  if (front.frames.length !== 1 || buffer.width !== frame.width || buffer.height !== frame.height) return false;
  if (new Set(entry.orient).size !== 2) return false;
  frame.data.set(buffer.data);
  front.ring.data.set(frame.ring(ringColour).data);
  const mirror = entry.orient[1];
  mirror.frames[0]!.data.set(buffer.mirrored().data);
  mirror.ring.data.set(mirror.frames[0]!.ring(ringColour).data);
  return true;
}
