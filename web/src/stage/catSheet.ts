// Turns a parsed sprite sheet and its decoded image into drawable textures:
// one texture per frame over the shared image, reused by every clip and
// every actor that shows the sheet. Neighbouring frames of a clip that look
// exactly alike (same pixels, same anchors) share one texture, so the clip
// turning from one to the other changes nothing and wakes nothing.
import { Rectangle, Texture, TextureSource as TextureSourceClass, type TextureSource } from 'pixi.js';
import { checkFramesInside, sameAnchors, type SpriteClip, type SpriteFrame, type SpriteSheet } from './spriteSheet';

export interface CatClip extends SpriteClip {
  textures: Texture[];
}

export interface CatSheet {
  name: string;
  cell: { w: number; h: number };
  clips: Map<string, CatClip>;
}

/** A decoded sheet image's pixels, RGBA rows. */
export interface SheetPixels {
  width: number;
  height: number;
  data: Uint8ClampedArray;
}

function samePixels(pixels: SheetPixels, a: SpriteFrame, b: SpriteFrame): boolean {
  if (a.w !== b.w || a.h !== b.h) return false;
  const words = new Uint32Array(pixels.data.buffer, pixels.data.byteOffset, pixels.data.byteLength >> 2);
  for (let y = 0; y < a.h; y++) {
    const ra = (a.y + y) * pixels.width + a.x;
    const rb = (b.y + y) * pixels.width + b.x;
    for (let x = 0; x < a.w; x++) if (words[ra + x] !== words[rb + x]) return false;
  }
  return true;
}

/**
 * For each frame, the frame whose texture it shows: the lowest of the frames
 * it looks exactly like through a chain of neighbours in some clip (the last
 * frame of a clip neighbours its first), else itself.
 */
export function lookAlikeFrames(sheet: SpriteSheet, pixels: SheetPixels | null): number[] {
  const link = sheet.frames.map((_, i) => i);
  if (!pixels) return link;
  const root = (i: number): number => (link[i] === i ? i : root(link[i]!));
  for (const clip of sheet.clips.values()) {
    const order = clip.frameIndices;
    order.forEach((a, k) => {
      const b = order[(k + 1) % order.length]!;
      const [ra, rb] = [root(a), root(b)];
      if (ra === rb || !sameAnchors(sheet.anchors[a], sheet.anchors[b])) return;
      if (samePixels(pixels, sheet.frames[a]!, sheet.frames[b]!)) link[Math.max(ra, rb)] = Math.min(ra, rb);
    });
  }
  return link.map((_, i) => root(i));
}

/** The pixels of a decoded image, or null where the page cannot read them back (no canvas, no image). */
export function readSheetPixels(source: TextureSource): SheetPixels | null {
  const image = source.resource as CanvasImageSource | undefined;
  if (!image || typeof document === 'undefined') return null;
  const width = source.pixelWidth;
  const height = source.pixelHeight;
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext('2d', { willReadFrequently: true });
  if (!ctx) return null;
  try {
    ctx.drawImage(image, 0, 0);
    return { width, height, data: ctx.getImageData(0, 0, width, height).data };
  } catch (err) {
    // Only the sharing of look-alike frames is lost: every frame keeps a texture of its own.
    console.warn('[sheets] cannot read the sheet image back', err);
    return null;
  }
}

export function sheetTextures(
  name: string,
  sheet: SpriteSheet,
  source: TextureSource,
  pixels: SheetPixels | null = null,
): CatSheet {
  checkFramesInside(sheet, source.width, source.height);
  source.scaleMode = 'nearest';
  const own = sheet.frames.map(
    (f) => new Texture({ source, frame: new Rectangle(f.x, f.y, f.w, f.h), label: `${name}#${f.x},${f.y}` }),
  );
  const textures = lookAlikeFrames(sheet, pixels).map((j) => own[j]!);
  const clips = new Map<string, CatClip>();
  for (const [clipName, clip] of sheet.clips) {
    clips.set(clipName, { ...clip, textures: clip.frameIndices.map((i) => textures[i]!) });
  }
  return { name, cell: { ...sheet.cell }, clips };
}

/**
 * A texture source of a size without pixels: for sheets measured or laid out where nothing decodes images.
 * @public The stage benchmark takes it through a dynamic import, which knip does not follow.
 */
export function blankTextureSource(width: number, height: number): TextureSource {
  return new TextureSourceClass({ width, height });
}
