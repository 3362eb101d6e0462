// What edit mode draws over the room: the ghost of the piece being placed
// (tinted by whether it fits) with its ring and footprint, the ring on the
// piece in the way, the free spots on surfaces for a surface piece, the
// selection ring, and the shake of a refused move.
import { Graphics, Sprite, type Container } from 'pixi.js';
import {
  baseHeight,
  isoProject,
  isWallDef,
  itemRect,
  orientIndex,
  wallPoint,
  wallSpan,
  type PlacementCheck,
} from '../game/rules/placement/geometry';
import type { PlacedItem } from '../game/save/cafe';
import type { Ghost, RoomState } from './context';
import type { FurnitureLayer, PieceNode, SortEntry } from './furniture';
import type { SpriteEntry } from './sprites';
import { bufferTexture } from './textures';

const GHOST_OK = { tint: 0xd8f0c0, alpha: 0.9 };
const GHOST_BAD = { tint: 0xff8a8a, alpha: 0.55 };
const SHAKE = [2, -2, 2, -1, 0];

export class EditMarks {
  /** Drawn on the floor under the pieces. */
  readonly footprint = new Graphics();
  readonly hints = new Graphics();
  readonly selRing = new Sprite();
  readonly blockRing = new Sprite();
  readonly ghostRing = new Sprite();
  /** Lives in the depth-sorted layer with the pieces. */
  readonly ghostSprite = new Sprite();
  private shakeTimer: ReturnType<typeof setTimeout> | null = null;

  constructor(
    private readonly room: RoomState,
    private readonly furniture: FurnitureLayer,
  ) {
    for (const s of [this.selRing, this.blockRing, this.ghostRing, this.ghostSprite]) s.visible = false;
  }

  /** The marks drawn above everything, back first. */
  get overlayParts(): Container[] {
    return [this.hints, this.selRing, this.blockRing, this.ghostRing];
  }

  get shaking(): boolean {
    return this.shakeTimer !== null;
  }

  /** Draws the ghost where it stands, given the verdict on that spot. */
  showGhost(g: Ghost, entry: SpriteEntry, check: PlacementCheck): void {
    const img = entry.orient[orientIndex(g.item, entry.def)]!;
    const a = this.furniture.anchorPoint(g.item, entry);
    const look = check.ok ? GHOST_OK : GHOST_BAD;
    const colours = this.room.colours;
    this.ghostSprite.texture = bufferTexture(img.frames[0]!);
    this.ghostSprite.position.set(a.x - img.anchor.x, a.y - img.anchor.y);
    this.ghostSprite.tint = look.tint;
    this.ghostSprite.alpha = look.alpha;
    this.ghostSprite.visible = true;
    this.ghostRing.texture = bufferTexture(img.ring);
    this.ghostRing.tint = check.ok ? colours.valid : colours.invalid;
    this.ghostRing.position.set(this.ghostSprite.x - 1, this.ghostSprite.y - 1);
    this.ghostRing.visible = true;
    const blocker = check.blocker ? this.furniture.nodes.get(check.blocker) : undefined;
    this.blockRing.visible = !!blocker;
    if (blocker) {
      this.blockRing.texture = bufferTexture(blocker.img.ring);
      this.blockRing.tint = colours.invalid;
      this.blockRing.position.set(blocker.sprite.x - 1, blocker.sprite.y - 1);
    }
    this.drawFootprint(g.item, entry, check.ok);
    this.drawHints(g);
  }

  /** The ghost's top centre and bottom in client coordinates, for hints beside it. */
  ghostClientSpan(): { x: number; y: number; bottom: number } {
    const s = this.ghostSprite;
    const top = this.room.toClient(s.x + s.width / 2, s.y);
    const bottom = this.room.toClient(s.x + s.width / 2, s.y + s.height);
    return { x: top.x, y: top.y, bottom: bottom.y };
  }

  hideGhost(): void {
    if (this.shakeTimer) clearTimeout(this.shakeTimer);
    this.shakeTimer = null;
    this.ghostSprite.visible = false;
    this.ghostRing.visible = false;
    this.blockRing.visible = false;
    this.footprint.clear();
    this.hints.clear();
  }

  /** The ghost as a box for the depth sort, while it shows. */
  ghostSortEntries(g: Ghost | null): SortEntry[] {
    if (!g || !this.ghostSprite.visible) return [];
    const entry = this.room.lib.byId.get(g.item.defId);
    if (!entry) return [];
    const img = entry.orient[orientIndex(g.item, entry.def)]!;
    return [
      {
        ...this.furniture.itemBox(g.item, entry, this.ghostSprite.x, this.ghostSprite.y, img),
        id: '#ghost',
        obj: this.ghostSprite,
      },
    ];
  }

  /** Whether a room point is on the ghost's painted pixels. */
  onGhostPixels(g: Ghost, x: number, y: number): boolean {
    const entry = this.room.lib.byId.get(g.item.defId);
    if (!entry) return false;
    const img = entry.orient[orientIndex(g.item, entry.def)]!;
    return img.frames[0]!.alpha(Math.floor(x - this.ghostSprite.x), Math.floor(y - this.ghostSprite.y)) > 0;
  }

  drawSelection(n: PieceNode | undefined, show: boolean): void {
    this.selRing.visible = show;
    if (show && n) {
      this.selRing.texture = bufferTexture(n.img.ring);
      this.selRing.tint = this.room.colours.highlight;
      this.selRing.position.set(n.sprite.x - 1, n.sprite.y - 1);
    }
  }

  /** Shakes a placed piece, or the ghost when `uid` is null. */
  shake(uid: string | null, reducedMotion: boolean): void {
    const room = this.room;
    if (reducedMotion || room.suspended || room.destroyed) return;
    const targets: Container[] = uid
      ? [this.furniture.nodes.get(uid)?.sprite].filter((s): s is Sprite => !!s)
      : [this.ghostSprite, this.ghostRing];
    if (targets.length === 0) return;
    const base = targets.map((t) => t.x);
    let k = 0;
    const step = () => {
      targets.forEach((t, i) => {
        if (!t.destroyed) t.x = base[i]! + (SHAKE[k] ?? 0);
      });
      room.stage.requestRender();
      k++;
      if (k < SHAKE.length) this.shakeTimer = setTimeout(step, 45);
      else this.shakeTimer = null;
    };
    step();
  }

  stopShake(): void {
    if (this.shakeTimer) clearTimeout(this.shakeTimer);
  }

  private drawFootprint(item: PlacedItem, entry: SpriteEntry, ok: boolean): void {
    const { layout, lookup, placed, colours } = this.room;
    const g = this.footprint;
    g.clear();
    const colour = ok ? colours.valid : colours.invalid;
    const def = entry.def;
    if (isWallDef(def)) {
      const [a, b] = wallSpan(item, def);
      const wall = item.wall ?? 'right';
      const p0 = wallPoint(layout, wall, a);
      const p1 = wallPoint(layout, wall, b);
      g.poly([p0.x, p0.y, p1.x, p1.y, p1.x, p1.y - 3, p0.x, p0.y - 3]).fill({ color: colour, alpha: 0.6 });
      return;
    }
    const r = itemRect(item, def);
    const z = baseHeight(item, lookup, placed);
    const c = [
      isoProject(layout, r.x, r.y, z),
      isoProject(layout, r.x + r.w, r.y, z),
      isoProject(layout, r.x + r.w, r.y + r.d, z),
      isoProject(layout, r.x, r.y + r.d, z),
    ];
    g.poly(c.flatMap((p) => [p.x, p.y])).fill({ color: colour, alpha: 0.4 });
  }

  /** The free tiles on every surface a surface piece could stand on. */
  private drawHints(ghost: Ghost): void {
    const { lookup, placed } = this.room;
    const g = this.hints;
    g.clear();
    const def = lookup(ghost.item.defId);
    if (!def || def.placement !== 'surface') return;
    for (const host of placed) {
      if (ghost.ignore.has(host.uid)) continue;
      const hd = lookup(host.defId);
      if (!hd || hd.placement !== 'floor' || !(hd.surfaceHeight && hd.surfaceHeight > 0)) continue;
      const r = itemRect(host, hd);
      const covered = new Set<string>();
      for (const p of placed) {
        if (p.on !== host.uid || ghost.ignore.has(p.uid)) continue;
        const pd = lookup(p.defId);
        if (!pd) continue;
        const pr = itemRect(p, pd);
        for (let y = pr.y; y < pr.y + pr.d; y++) for (let x = pr.x; x < pr.x + pr.w; x++) covered.add(`${x},${y}`);
      }
      const alpha = ghost.item.on === host.uid ? 0.55 : 0.35;
      for (let y = r.y; y < r.y + r.d; y++)
        for (let x = r.x; x < r.x + r.w; x++) if (!covered.has(`${x},${y}`)) this.drawHintTile(x, y, hd.surfaceHeight, alpha);
    }
  }

  private drawHintTile(x: number, y: number, z: number, alpha: number): void {
    const { layout, colours } = this.room;
    const g = this.hints;
    const c = [
      isoProject(layout, x, y, z),
      isoProject(layout, x + 1, y, z),
      isoProject(layout, x + 1, y + 1, z),
      isoProject(layout, x, y + 1, z),
    ];
    g.poly(c.flatMap((p) => [p.x, p.y])).fill({ color: colours.valid, alpha });
    const i = [
      isoProject(layout, x + 0.08, y + 0.08, z),
      isoProject(layout, x + 0.92, y + 0.08, z),
      isoProject(layout, x + 0.92, y + 0.92, z),
      isoProject(layout, x + 0.08, y + 0.92, z),
    ];
    g.poly(i.flatMap((p) => [p.x, p.y])).stroke({ color: colours.valid, alpha: 0.9, width: 1 });
  }
}
