// Outfit pieces worn by one cat: small pictures whose anchor pixel is pinned,
// frame by frame, to the head or neck point the cat's sheet marks, so a hat
// bobs with the head and turns with the cat.
import { Container, Sprite, Texture } from 'pixi.js';
import { loadImageSource } from './imageSource';
import { outfitById, outfitVariantFile, outfitVariantOrDefault, parseOutfitKey, type OutfitDef } from '../game/content/outfits';
import { clipAnchorAt, type FrameAnchors } from './spriteSheet';

export type OutfitSlot = 'head' | 'neck' | 'face';
export type OutfitSpec = Partial<Record<OutfitSlot, string>>;

export const OUTFIT_IMAGE_DIR = '../../assets/sprites/outfits/';

/**
 * Outfit pictures by path (OUTFIT_IMAGE_DIR + variant file name) → data URL.
 * Filled by the outfit art module when it is bundled; a piece without a
 * picture stays hidden.
 */
export const outfitImages: Record<string, string> = {};

export function registerOutfitImages(images: Readonly<Record<string, string>>): void {
  Object.assign(outfitImages, images);
}

export function outfitImageUrl(def: OutfitDef, variant?: string): string {
  return outfitImages[OUTFIT_IMAGE_DIR + outfitVariantFile(def, variant)] ?? '';
}

const textureCache = new Map<string, Promise<Texture | undefined>>();

/** Loads a variant's picture once per page, shared by every cat; nothing when it is missing or broken. */
export function outfitTexture(def: OutfitDef, variant?: string): Promise<Texture | undefined> {
  const file = outfitVariantFile(def, variant);
  let pending = textureCache.get(file);
  if (!pending) {
    const url = outfitImageUrl(def, variant);
    pending = url
      ? loadImageSource(url).then(
          (source) => new Texture({ source }),
          (err: unknown) => {
            console.error(`[outfits] failed to load ${file}`, err);
            return undefined;
          },
        )
      : Promise.resolve(undefined);
    textureCache.set(file, pending);
  }
  return pending;
}

const ORDER: readonly OutfitSlot[] = ['neck', 'face', 'head'];
const POINT: Record<OutfitSlot, keyof FrameAnchors> = { neck: 'neck', face: 'head', head: 'head' };

interface SlotEntry {
  def: OutfitDef;
  ref: string;
  sprite: Sprite;
}

export interface ClipLike {
  anchors: readonly FrameAnchors[];
}

export interface OutfitLayerOptions {
  loadTexture?: typeof outfitTexture;
  onLoaded?: () => void;
}

export class OutfitLayer {
  readonly view: Container;
  private readonly cell: { w: number; h: number };
  private readonly slots = new Map<OutfitSlot, SlotEntry>();
  private want: OutfitSpec = {};
  private last: { clip: ClipLike; frame: number; facing: number } | null = null;
  /** Loads in flight, for tests and owners that need to wait for pictures. */
  readonly pending = new Set<Promise<unknown>>();

  private readonly loadTexture: typeof outfitTexture;
  private readonly onLoaded: () => void;

  /**
   * `loadTexture` fetches a piece's picture (tests pass their own);
   * `onLoaded` hears when a picture arrives and is put on: the stage may be
   * asleep between a cat's frames and must be asked to draw it.
   */
  constructor(cell: { w: number; h: number }, options: OutfitLayerOptions = {}) {
    this.cell = { ...cell };
    this.loadTexture = options.loadTexture ?? outfitTexture;
    this.onLoaded = options.onLoaded ?? (() => {});
    this.view = new Container({ label: 'outfits', eventMode: 'none', sortableChildren: true });
  }

  get current(): OutfitSpec {
    return { ...this.want };
  }

  set(spec: OutfitSpec): void {
    this.want = { ...spec };
    ORDER.forEach((slot, z) => {
      const key = spec[slot];
      const parsed = key ? parseOutfitKey(key) : undefined;
      const def = parsed ? outfitById(parsed.id) : undefined;
      const valid = def && def.slot === slot ? def : undefined;
      const variant = valid ? outfitVariantOrDefault(valid, parsed?.variant) : undefined;
      const ref = valid ? `${valid.id}:${variant ?? ''}` : '';
      const held = this.slots.get(slot);
      if (held && valid && held.ref === ref) return;
      if (held) {
        held.sprite.destroy();
        this.slots.delete(slot);
      }
      if (!valid) return;
      const sprite = new Sprite();
      sprite.visible = false;
      sprite.zIndex = z;
      this.slots.set(slot, { def: valid, ref, sprite });
      this.view.addChild(sprite);
      const load = this.loadTexture(valid, variant).then((texture) => {
        if (!texture || sprite.destroyed || this.slots.get(slot)?.sprite !== sprite) return;
        sprite.texture = texture;
        sprite.anchor.set(valid.anchor.x / texture.width, valid.anchor.y / texture.height);
        if (this.last) this.sync(this.last.clip, this.last.frame, this.last.facing);
        this.onLoaded();
      });
      this.pending.add(load);
      void load.finally(() => this.pending.delete(load));
    });
    if (this.last) this.sync(this.last.clip, this.last.frame, this.last.facing);
  }

  sync(clip: ClipLike, frame: number, facing: number): void {
    this.last = { clip, frame, facing };
    const anchors = clipAnchorAt(clip, frame);
    for (const slot of ORDER) {
      const entry = this.slots.get(slot);
      if (!entry) continue;
      const p = anchors[POINT[slot]];
      const loaded = entry.sprite.texture.width > 1;
      if (!p || !loaded) {
        entry.sprite.visible = false;
        continue;
      }
      // The whole picture mirrors around its own pivot, so the pivot moves to the far edge: w − x.
      const x = facing < 0 ? this.cell.w - p.x : p.x;
      entry.sprite.visible = true;
      entry.sprite.scale.x = facing < 0 ? -1 : 1;
      entry.sprite.position.set(-Math.floor(this.cell.w / 2) + x, -this.cell.h + p.y);
    }
  }

  /** The sprite in a slot, for owners that look at what is worn. */
  spriteOf(slot: OutfitSlot): Sprite | undefined {
    return this.slots.get(slot)?.sprite;
  }

  destroy(): void {
    this.view.destroy({ children: true });
    this.slots.clear();
  }
}
