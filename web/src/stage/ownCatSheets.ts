// Sprite sheets for the player's own cats. An own cat has no art of its own:
// its sheet, portrait and the designer's preview are one of the catalogue
// sheets recoloured by the coat's recipe. Base pixels are read once per base
// sheet, whole recoloured sheet images are kept in a small LRU cache, and an
// own cat's coat change repaints its existing image so running actors follow.
import { CanvasSource, Rectangle, Texture, type TextureSource } from 'pixi.js';
import {
  canCreateOwnCat,
  coatKey,
  coatRecipe,
  customCatById,
  customCatsOf,
  isOwnCatId,
  recolourPixels,
  resolveCoatRecipe,
  type Coat,
} from '../game/content';
import type { CustomCat } from '../game/save/customCats';
import type { DeepReadonly } from '../game/save';
import type { GameEngine } from '../game/rules/engine';
import type { CatClip, CatSheet } from './catSheet';
import { hexColour, spritePalette } from './palette';
import { imageToPixelBuffer, type DecodedImage } from './pixelCanvas';
import { DEFAULT_FRAME_MS, type FrameAnchors } from './spriteSheet';

/** A least-recently-used map: a hit moves the entry to the recent end, a store evicts the oldest beyond the limit. */
export class LruCache<K, V> {
  private readonly map = new Map<K, V>();
  constructor(readonly limit: number) {}

  get(key: K): V | undefined {
    const value = this.map.get(key);
    if (value === undefined) return undefined;
    this.map.delete(key);
    this.map.set(key, value);
    return value;
  }

  set(key: K, value: V): void {
    this.map.delete(key);
    this.map.set(key, value);
    while (this.map.size > this.limit) this.map.delete(this.map.keys().next().value as K);
  }

  get size(): number {
    return this.map.size;
  }
}

export const RECOLOUR_CACHE_SIZE = 32;

/** Every sprite colour by its name without the "sprite-" prefix. */
export const spritePaletteMap: ReadonlyMap<string, number> = new Map(
  spritePalette.map((e) => [e.name.replace(/^sprite-/, ''), hexColour(e.hex)]),
);

interface Pixels {
  data: Uint8ClampedArray;
  width: number;
  height: number;
}

const basePixels = new WeakMap<CatSheet, Pixels | null>();

function sheetSource(sheet: CatSheet): TextureSource | undefined {
  for (const clip of sheet.clips.values()) {
    const t = clip.textures[0];
    if (t) return t.source;
  }
  return undefined;
}

/** The RGBA pixels of a sheet's image, read once per sheet; null when the image cannot be read. */
export function sheetPixels(sheet: CatSheet): Pixels | null {
  const known = basePixels.get(sheet);
  if (known !== undefined) return known;
  let pixels: Pixels | null = null;
  try {
    const image = sheetSource(sheet)?.resource as DecodedImage | undefined;
    if (image && image.width > 0 && image.height > 0) {
      const buffer = imageToPixelBuffer(image);
      pixels = { data: buffer.data, width: buffer.width, height: buffer.height };
    }
  } catch (err) {
    console.error(`[own cats] cannot read the pixels of sheet ${sheet.name}`, err);
  }
  basePixels.set(sheet, pixels);
  return pixels;
}

/** Recolours the whole base sheet by the coat's recipe into `canvas`; false when nothing could be drawn. */
export function recolourSheetInto(base: CatSheet, coat: Coat, canvas: HTMLCanvasElement): boolean {
  const pixels = sheetPixels(base);
  if (!pixels) return false;
  let out: Uint8ClampedArray;
  try {
    const resolved = resolveCoatRecipe(coatRecipe(coat), spritePaletteMap);
    out = recolourPixels(pixels.data, pixels.width, pixels.height, base.cell.w, base.cell.h, resolved);
  } catch (err) {
    console.error('[own cats] recolouring failed', err);
    return false;
  }
  if (canvas.width !== pixels.width) canvas.width = pixels.width;
  if (canvas.height !== pixels.height) canvas.height = pixels.height;
  const ctx = canvas.getContext('2d');
  if (!ctx) return false;
  const image = ctx.createImageData(pixels.width, pixels.height);
  image.data.set(out);
  ctx.putImageData(image, 0, 0);
  return true;
}

const recoloured = new LruCache<string, HTMLCanvasElement>(RECOLOUR_CACHE_SIZE);

/** The base sheet recoloured for a coat, shared through the LRU cache; null when drawing failed. */
export function recolouredSheetCanvas(base: CatSheet, coat: Coat): HTMLCanvasElement | null {
  const key = `${base.name}|${coatKey(coat)}`;
  const hit = recoloured.get(key);
  if (hit) return hit;
  const canvas = document.createElement('canvas');
  if (!recolourSheetInto(base, coat, canvas)) return null;
  recoloured.set(key, canvas);
  return canvas;
}

export interface FrameRect {
  x: number;
  y: number;
  w: number;
  h: number;
  duration: number;
}

/** A frame's rectangle on the sheet image and its duration; the clip falls back to "idle". */
export function frameRect(sheet: CatSheet, clipName: string, index = 0): FrameRect | null {
  const clip = sheet.clips.get(clipName) ?? sheet.clips.get('idle');
  if (!clip || clip.textures.length === 0) return null;
  const n = clip.textures.length;
  const f = clip.textures[((index % n) + n) % n]!.frame;
  const d =
    clip.durations.length > 0
      ? clip.durations[((index % clip.durations.length) + clip.durations.length) % clip.durations.length]
      : undefined;
  return { x: f.x, y: f.y, w: f.width, h: f.height, duration: d ?? DEFAULT_FRAME_MS };
}

const copyAnchors = (a: FrameAnchors): FrameAnchors => ({
  ...(a.head ? { head: { ...a.head } } : {}),
  ...(a.neck ? { neck: { ...a.neck } } : {}),
});

const ownParts = new WeakMap<CatSheet, { canvas: HTMLCanvasElement; source: TextureSource }>();

/** A new sheet over a recoloured copy of the base image, with every clip of the base. */
export function makeOwnSheet(base: CatSheet, coat: Coat, name: string): CatSheet | null {
  const canvas = document.createElement('canvas');
  if (!recolourSheetInto(base, coat, canvas)) return null;
  const source = new CanvasSource({ resource: canvas, scaleMode: 'nearest' });
  const byRect = new Map<string, Texture>();
  const textureFor = (t: Texture): Texture => {
    const f = t.frame;
    const key = `${f.x},${f.y},${f.width},${f.height}`;
    let tex = byRect.get(key);
    if (!tex) {
      tex = new Texture({ source, frame: new Rectangle(f.x, f.y, f.width, f.height), label: `${name}#${f.x},${f.y}` });
      byRect.set(key, tex);
    }
    return tex;
  };
  const clips = new Map<string, CatClip>();
  for (const [clipName, clip] of base.clips) {
    clips.set(clipName, {
      name: clip.name,
      frameIndices: [...clip.frameIndices],
      durations: [...clip.durations],
      anchors: clip.anchors.map(copyAnchors),
      textures: clip.textures.map(textureFor),
    });
  }
  const sheet: CatSheet = { name, cell: { ...base.cell }, clips };
  ownParts.set(sheet, { canvas, source });
  return sheet;
}

const sameRect = (a: Texture, b: Texture): boolean =>
  a.frame.x === b.frame.x && a.frame.y === b.frame.y && a.frame.width === b.frame.width && a.frame.height === b.frame.height;

function sameLayout(a: CatSheet, b: CatSheet): boolean {
  if (a.cell.w !== b.cell.w || a.cell.h !== b.cell.h || a.clips.size !== b.clips.size) return false;
  for (const [name, clip] of a.clips) {
    const other = b.clips.get(name);
    if (!other || other.textures.length !== clip.textures.length) return false;
    if (!clip.textures.every((t, i) => sameRect(t, other.textures[i]!))) return false;
  }
  return true;
}

/** Repaints an own sheet for a new coat in place (the object stays); false when the layouts differ. */
export function updateOwnSheet(sheet: CatSheet, base: CatSheet, coat: Coat): boolean {
  const parts = ownParts.get(sheet);
  if (!parts || !sameLayout(sheet, base)) return false;
  if (!recolourSheetInto(base, coat, parts.canvas)) return false;
  for (const [name, clip] of sheet.clips) {
    const from = base.clips.get(name)!;
    clip.anchors = from.anchors.map(copyAnchors);
    clip.durations = [...from.durations];
  }
  parts.source.update();
  return true;
}

/** One frame of a sheet image cut at its own size as a PNG data URL; empty on failure. */
export function framePng(image: CanvasImageSource, rect: FrameRect | null): string {
  if (!rect) return '';
  try {
    const canvas = document.createElement('canvas');
    canvas.width = rect.w;
    canvas.height = rect.h;
    const ctx = canvas.getContext('2d');
    if (!ctx) return '';
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(image, rect.x, rect.y, rect.w, rect.h, 0, 0, rect.w, rect.h);
    return canvas.toDataURL('image/png');
  } catch (err) {
    console.error('[own cats] portrait failed', err);
    return '';
  }
}

/** The image a sheet's frames are cut from: an own sheet's canvas, else the decoded sheet image. */
export function sheetImage(sheet: CatSheet): CanvasImageSource | null {
  const own = ownParts.get(sheet)?.canvas;
  if (own) return own;
  return (sheetSource(sheet)?.resource as CanvasImageSource | undefined) ?? null;
}

export interface OwnCatSheets {
  sheetFor(catId: string): CatSheet | undefined;
  baseFor(coat: Coat): CatSheet | undefined;
  portrait(catId: string): string;
  list(): readonly DeepReadonly<CustomCat>[];
  get(catId: string): DeepReadonly<CustomCat> | undefined;
  canAdd(): boolean;
  create(coat: Coat, name: string): DeepReadonly<CustomCat> | null;
  update(catId: string, coat: Coat, name: string): boolean;
  /** Keeps the cats map in step with the own-cat list; whether the save changed. */
  reconcile(): boolean;
}

export interface OwnCatSheetsOptions {
  engine: Pick<GameEngine, 'save' | 'addOwnCat' | 'editOwnCat' | 'reconcileOwnCats'>;
  sheetByName: ReadonlyMap<string, CatSheet>;
}

export function createOwnCatSheets(o: OwnCatSheetsOptions): OwnCatSheets {
  const made = new Map<string, { sheet: CatSheet; key: string }>();
  const portraits = new Map<string, string>();
  const baseFor = (coat: Coat): CatSheet | undefined => o.sheetByName.get(coatRecipe(coat).sheet);

  const sheetFor = (catId: string): CatSheet | undefined => {
    if (!isOwnCatId(catId)) return undefined;
    const cat = customCatById(o.engine.save, catId);
    if (!cat) return undefined;
    const base = baseFor(cat.coat);
    if (!base) return undefined;
    const key = coatKey(cat.coat);
    const have = made.get(catId);
    if (have?.key === key) return have.sheet;
    if (have && updateOwnSheet(have.sheet, base, cat.coat)) {
      have.key = key;
      return have.sheet;
    }
    const sheet = makeOwnSheet(base, cat.coat, `${base.name}+${catId}`);
    if (!sheet) return have?.sheet;
    made.set(catId, { sheet, key });
    return sheet;
  };

  return {
    sheetFor,
    baseFor,
    portrait(catId) {
      const cat = isOwnCatId(catId) ? customCatById(o.engine.save, catId) : undefined;
      if (!cat) return '';
      const key = `${catId}|${coatKey(cat.coat)}`;
      const known = portraits.get(key);
      if (known !== undefined) return known;
      let url = '';
      try {
        const base = baseFor(cat.coat);
        const canvas = base ? recolouredSheetCanvas(base, cat.coat) : null;
        if (base && canvas) url = framePng(canvas, frameRect(base, 'idle', 0));
      } catch (err) {
        console.error('[own cats] portrait failed', err);
      }
      portraits.set(key, url);
      return url;
    },
    list: () => customCatsOf(o.engine.save),
    get: (catId) => customCatById(o.engine.save, catId),
    canAdd: () => canCreateOwnCat(o.engine.save),
    create: (coat, name) => o.engine.addOwnCat(coat, name) ?? null,
    update(catId, coat, name) {
      if (!o.engine.editOwnCat(catId, { name, coat })) return false;
      sheetFor(catId);
      return true;
    },
    reconcile() {
      for (const id of [...made.keys()]) if (!customCatById(o.engine.save, id)) made.delete(id);
      return o.engine.reconcileOwnCats();
    },
  };
}
