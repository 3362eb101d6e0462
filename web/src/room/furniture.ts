// The placed pieces on the stage: one sprite per piece at its anchor, the depth
// sort of everything in the object layer, the idle animation bursts, worn looks
// and repainted pictures, and the pixel-exact hit test.
import { Container, Sprite, type Texture } from 'pixi.js';
import {
  baseHeight,
  depthSort,
  isoPoint,
  isWallDef,
  itemRect,
  mountHeight,
  orientIndex,
  wallPoint,
  wallSpan,
  type SortBox,
} from '../game/rules/placement/geometry';
import type { PlacedItem } from '../game/save/cafe';
import type { PixelBuffer } from '../stage/pixelBuffer';
import type { RoomState } from './context';
import { repaintSprite, type PreparedImage, type SpriteEntry } from './sprites';
import { bufferDataUrl, bufferTexture, refreshTexture } from './textures';

interface Burst {
  playing: boolean;
  frame: number;
  elapsed: number;
  nextAt: number;
}

export interface PieceNode {
  item: PlacedItem;
  entry: SpriteEntry;
  sprite: Sprite;
  img: PreparedImage;
  burst: Burst;
  box: SortBox;
}

export type SortEntry = SortBox & { obj: Container };

export class FurnitureLayer {
  /** The depth-sorted layer: pieces, the ghost and the cats. */
  readonly items = new Container({ label: 'iso-objects' });
  readonly nodes = new Map<string, PieceNode>();
  private readonly looks = new Map<string, { own: PixelBuffer; look: string }>();
  private readonly thumbs = new Map<string, string>();

  constructor(private readonly room: RoomState) {
    this.items.sortableChildren = true;
  }

  /** Sprites for every placed piece; the pieces in `hidden` (picked up) stay invisible. */
  rebuild(hidden?: ReadonlySet<string>): void {
    const room = this.room;
    for (const n of this.nodes.values()) n.sprite.destroy();
    this.nodes.clear();
    const now = room.now();
    for (const item of room.placed) {
      const entry = room.lib.byId.get(item.defId);
      if (!entry) continue;
      const img = entry.orient[orientIndex(item, entry.def)]!;
      const sprite = new Sprite(bufferTexture(img.frames[0]!));
      sprite.label = `item:${item.defId}`;
      sprite.eventMode = 'none';
      const node: PieceNode = {
        item,
        entry,
        sprite,
        img,
        burst: { playing: false, frame: 0, elapsed: 0, nextAt: now + 20_000 + room.rng() * 20_000 },
        box: null as unknown as SortBox,
      };
      this.positionNode(node);
      if (hidden?.has(item.uid)) sprite.visible = false;
      this.items.addChild(sprite);
      this.nodes.set(item.uid, node);
    }
  }

  anchorPoint(item: PlacedItem, entry: SpriteEntry): { x: number; y: number } {
    const { layout, lookup, placed } = this.room;
    const def = entry.def;
    if (isWallDef(def)) {
      const wall = item.wall ?? 'right';
      const p = wallPoint(layout, wall, wall === 'left' ? item.gy : item.gx);
      return { x: Math.round(p.x), y: Math.round(p.y - mountHeight(item, def)) };
    }
    return isoPoint(layout, item.gx, item.gy, baseHeight(item, lookup, placed));
  }

  private positionNode(n: PieceNode): void {
    const a = this.anchorPoint(n.item, n.entry);
    n.sprite.position.set(a.x - n.img.anchor.x, a.y - n.img.anchor.y);
    n.box = this.itemBox(n.item, n.entry, n.sprite.x, n.sprite.y, n.img);
  }

  itemBox(item: PlacedItem, entry: SpriteEntry, sx: number, sy: number, img: PreparedImage): SortBox {
    const def = entry.def;
    const f = img.frames[0]!;
    const screen = { sl: sx, st: sy, sr: sx + f.width, sb: sy + f.height };
    if (isWallDef(def)) {
      const [a, b] = wallSpan(item, def);
      const m = mountHeight(item, def);
      const left = item.wall === 'left';
      return {
        x0: left ? -1 : a,
        x1: left ? 0 : b,
        y0: left ? a : -1,
        y1: left ? b : 0,
        z0: m,
        z1: m + entry.height,
        layer: 0,
        under: false,
        id: item.uid,
        ...screen,
      };
    }
    const r = itemRect(item, def);
    const z0 = def.placement === 'surface' && item.on ? baseHeight(item, this.room.lookup, this.room.placed) : 0;
    const s = def.placement === 'floor' && (def.surfaceHeight ?? 0) > 0 ? def.surfaceHeight! : entry.height;
    const flat = !!def.walkable && entry.height <= 3;
    return {
      x0: r.x,
      x1: r.x + r.w,
      y0: r.y,
      y1: r.y + r.d,
      z0,
      z1: z0 + Math.max(1, s),
      layer: flat ? 1 : 2,
      under: !!def.walkable,
      id: item.uid,
      ...screen,
    };
  }

  /** Orders the visible pieces and the given extra objects (cats, the ghost) back to front. */
  sort(extra: readonly SortEntry[]): void {
    const boxes: SortEntry[] = [];
    for (const n of this.nodes.values()) if (n.sprite.visible) boxes.push({ ...n.box, obj: n.sprite });
    boxes.push(...extra);
    depthSort(boxes).forEach((b, i) => {
      b.obj.zIndex = i + 1;
    });
  }

  /** The piece whose painted pixel is under a room point, or null. */
  hitItem(x: number, y: number): string | null {
    const order = [...this.nodes.values()].filter((n) => n.sprite.visible).sort((a, b) => b.sprite.zIndex - a.sprite.zIndex);
    for (const n of order) {
      const fx = Math.floor(x - n.sprite.x);
      const fy = Math.floor(y - n.sprite.y);
      const frame = n.img.frames[n.burst.frame] ?? n.img.frames[0]!;
      if (frame.alpha(fx, fy) > 0) return n.item.uid;
    }
    return null;
  }

  /** The visible pieces' uids, back first (the keyboard's selection order). */
  cycleOrder(): string[] {
    return [...this.nodes.values()]
      .filter((n) => n.sprite.visible)
      .sort((a, b) => a.sprite.zIndex - b.sprite.zIndex)
      .map((n) => n.item.uid);
  }

  visibleRects(): Array<{ x: number; y: number; w: number; h: number }> {
    const out: Array<{ x: number; y: number; w: number; h: number }> = [];
    for (const n of this.nodes.values())
      if (n.sprite.visible) out.push({ x: n.sprite.x, y: n.sprite.y, w: n.sprite.width, h: n.sprite.height });
    return out;
  }

  /** Sprites about to vanish (put away), for the poof where they stood. */
  poofsOf(uids: Iterable<string>): Array<{ tex: Texture; x: number; y: number }> {
    const out: Array<{ tex: Texture; x: number; y: number }> = [];
    for (const uid of uids) {
      const n = this.nodes.get(uid);
      if (n && n.sprite.visible) out.push({ tex: n.sprite.texture, x: n.sprite.x, y: n.sprite.y });
    }
    return out;
  }

  machineNode(): PieceNode | undefined {
    return [...this.nodes.values()].find((n) => n.item.defId === 'coffee_machine' && n.sprite.visible);
  }

  // ------------------------------------------------------------ idle bursts

  advanceBursts(dt: number): void {
    const now = this.room.now();
    for (const n of this.nodes.values()) {
      const frames = n.img.frames;
      if (frames.length <= 1) continue;
      const b = n.burst;
      const frameMs = Math.max(1000 / 12, n.entry.def.frameMs || 100);
      if (!b.playing) {
        if (now < b.nextAt) continue;
        b.playing = true;
        b.frame = 0;
        b.elapsed = 0;
      }
      b.elapsed += dt;
      while (b.elapsed >= frameMs && b.playing) {
        b.elapsed -= frameMs;
        b.frame++;
        if (b.frame >= frames.length) {
          b.playing = false;
          b.frame = 0;
          b.nextAt = now + 20_000 + this.room.rng() * 20_000;
        }
      }
      n.sprite.texture = bufferTexture(frames[b.frame]!);
    }
  }

  /** Whether a burst is playing, and how long until the next one starts. */
  burstTiming(now: number): { busy: boolean; next: number } {
    let busy = false;
    let next = Infinity;
    for (const n of this.nodes.values()) {
      if (n.img.frames.length <= 1) continue;
      if (n.burst.playing) busy = true;
      else next = Math.min(next, n.burst.nextAt - now);
    }
    return { busy, next };
  }

  // ------------------------------------------------------------ pictures

  thumbnail(defId: string): string | null {
    const e = this.room.lib.byId.get(defId);
    if (!e) return null;
    let url = this.thumbs.get(defId);
    if (url === undefined) {
      url = bufferDataUrl(e.orient[0].frames[0]!);
      this.thumbs.set(defId, url);
    }
    return url || null;
  }

  repaint(defId: string, buffer: PixelBuffer): boolean {
    const e = this.room.lib.byId.get(defId);
    if (!e || !repaintSprite(e, buffer)) return false;
    this.thumbs.delete(defId);
    for (const img of [e.orient[0], e.orient[1]]) {
      refreshTexture(img.frames[0]!);
      refreshTexture(img.ring);
    }
    if (this.room.placed.some((p) => p.defId === defId)) this.room.stage.requestRender();
    return true;
  }

  /** Dresses a piece in another piece's picture of the same size, or back in its own. */
  setLook(defId: string, lookDefId: string | null): void {
    const lib = this.room.lib;
    const e = lib.byId.get(defId);
    if (!e) return;
    const worn = this.looks.get(defId);
    if (!lookDefId) {
      if (worn) {
        this.repaint(defId, worn.own);
        this.looks.delete(defId);
      }
      return;
    }
    const look = lib.byId.get(lookDefId);
    const mine = e.orient[0].frames[0]!;
    const theirs = look?.orient[0].frames[0];
    if (!theirs || theirs.width !== mine.width || theirs.height !== mine.height) return;
    const own = worn?.own ?? cloneBuffer(mine);
    if (this.repaint(defId, cloneBuffer(theirs))) this.looks.set(defId, { own, look: lookDefId });
  }
}

function cloneBuffer(b: PixelBuffer): PixelBuffer {
  const C = b.constructor as new (w: number, h: number, d?: Uint8ClampedArray) => PixelBuffer;
  return new C(b.width, b.height, new Uint8ClampedArray(b.data));
}
