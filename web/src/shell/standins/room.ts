// A plain room behind the isometric room's interface, used until the real
// room lands: a floor diamond with two back walls, a block for each placed
// piece, cats set on the floor by the room (never by themselves), and the
// stage run only while something moves. Callers use `createRoom` and the
// `IsoRoom` members only, so the real room replaces this body, not them.
import { Container, Graphics } from 'pixi.js';
import type { CatActor } from '../../stage/catActor';
import type { Stage } from '../../stage/stage';
import type { CafeStyle, PlacedItem } from '../../game/save';

export interface BaseRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export type RoomEvent = 'placed' | 'moved' | 'removed' | 'rejected' | 'putAway' | 'changed';

export interface IsoRoom {
  readonly view: Container;
  readonly baseWidth: number;
  readonly baseHeight: number;
  editMode: boolean;
  /** Silhouette, visible pieces and cats' hit boxes, in base pixels of the stage. */
  opaqueRects(): BaseRect[];
  setTheme(style: CafeStyle | null): void;
  setSize(size: number): void;
  setPlaced(pieces: readonly PlacedItem[]): void;
  getPlaced(): PlacedItem[];
  addCat(actor: CatActor, options?: { enter?: 'spawn' | 'door' }): void;
  removeCat(id: string, options?: { exit?: 'door'; onGone?: () => void }): void;
  cheerCat(id: string, hearts: number, onLand: () => void, options?: { ring?: boolean }): void;
  cheerItem(uid: string): void;
  heartCat(id: string): void;
  popBeans(count: number): void;
  sparkle(): void;
  setReducedMotion(on: boolean): void;
  setSuspended(on: boolean): void;
  setCatHome(id: string, on: boolean): void;
  setFurnitureLook(pieceId: string, lookId: string | null): void;
  thumbnail(pieceId: string): string | null;
  on(event: RoomEvent, handler: (payload: unknown) => void): () => void;
}

export interface RoomOptions {
  stage: Stage;
  size: number;
  placed: readonly PlacedItem[];
  rng: () => number;
}

export const roomBaseWidth = (size: number) => 12 + 32 * size;
export const roomBaseHeight = (size: number) => 90 + 16 * size;

const WALL_RISE = 80;
const WALK_PX_PER_MS = 8 / 1000;

const colour = (text: string | undefined, fallback: number): number =>
  text && /^#[0-9a-f]{6}$/i.test(text) ? Number.parseInt(text.slice(1), 16) : fallback;

interface Geometry {
  w: number;
  h: number;
  cx: number;
  top: number; // floor's back vertex
  mid: number; // floor's side vertices
  bottom: number;
  left: number;
  right: number;
}

function geometry(size: number): Geometry {
  const w = roomBaseWidth(size);
  const h = roomBaseHeight(size);
  const bottom = h - 2;
  const top = bottom - 16 * size;
  return { w, h, cx: w / 2, top, mid: (top + bottom) / 2, bottom, left: 6, right: w - 6 };
}

/** Horizontal extent of the room's outline at one row, or null above or below it. */
function spanAt(g: Geometry, y: number): [number, number] | null {
  if (y < g.top - WALL_RISE || y > g.bottom) return null;
  const halfW = g.cx - g.left;
  const rise = g.mid - g.top; // the back walls' top edges slope like the floor
  const wallTop = g.top - WALL_RISE;
  let half: number;
  if (y < wallTop + rise) half = ((y - wallTop) / rise) * halfW;
  else if (y <= g.mid) half = halfW;
  else half = ((g.bottom - y) / (g.bottom - g.mid)) * halfW;
  return [g.cx - half, g.cx + half];
}

class PlainRoom implements IsoRoom {
  readonly view = new Container({ label: 'room' });
  editMode = false;
  private readonly shell = new Graphics();
  private readonly pieces = new Graphics();
  private readonly cats = new Container({ label: 'cats', sortableChildren: true });
  private readonly actors = new Map<string, CatActor>();
  private readonly handlers = new Map<RoomEvent, Set<(p: unknown) => void>>();
  private placed: PlacedItem[];
  private size: number;
  private theme: CafeStyle | null = null;
  private suspended = false;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private g: Geometry;

  constructor(private readonly stage: Stage, size: number, placed: readonly PlacedItem[], private readonly rng: () => number) {
    this.size = size;
    this.g = geometry(size);
    this.placed = placed.map((p) => ({ ...p }));
    this.view.addChild(this.shell, this.pieces, this.cats);
    this.draw();
    stage.onTick((ms) => this.tick(ms));
  }

  get baseWidth(): number {
    return this.g.w;
  }
  get baseHeight(): number {
    return this.g.h;
  }

  opaqueRects(): BaseRect[] {
    const out: BaseRect[] = [];
    const band = 8;
    for (let y = Math.floor(this.g.top - WALL_RISE); y < this.g.bottom; y += band) {
      const a = spanAt(this.g, y);
      const b = spanAt(this.g, Math.min(this.g.bottom, y + band));
      const spans = [a, b].filter((s): s is [number, number] => s !== null);
      if (spans.length === 0) continue;
      const x0 = Math.floor(Math.min(...spans.map((s) => s[0])));
      const x1 = Math.ceil(Math.max(...spans.map((s) => s[1])));
      if (x1 > x0) out.push({ x: x0, y, width: x1 - x0, height: band });
    }
    for (const p of this.placed) out.push(this.pieceRect(p));
    for (const a of this.actors.values()) out.push(a.hitBounds());
    return out;
  }

  setTheme(style: CafeStyle | null): void {
    this.theme = style;
    this.draw();
  }

  setSize(size: number): void {
    if (size === this.size) return;
    this.size = size;
    this.g = geometry(size);
    this.draw();
    for (const a of this.actors.values()) this.seat(a);
    this.emit('changed', null);
  }

  setPlaced(pieces: readonly PlacedItem[]): void {
    this.placed = pieces.map((p) => ({ ...p }));
    this.draw();
    this.stage.requestRender();
  }

  getPlaced(): PlacedItem[] {
    return this.placed.map((p) => ({ ...p }));
  }

  addCat(actor: CatActor, _options: { enter?: 'spawn' | 'door' } = {}): void {
    this.actors.set(actor.id, actor);
    actor.setExternal(true);
    this.cats.addChild(actor.view);
    this.seat(actor);
    this.schedule();
  }

  removeCat(id: string, options: { exit?: 'door'; onGone?: () => void } = {}): void {
    const actor = this.actors.get(id);
    if (actor) {
      this.actors.delete(id);
      actor.view.parent?.removeChild(actor.view);
    }
    options.onGone?.();
    this.schedule();
  }

  cheerCat(id: string, _hearts: number, onLand: () => void): void {
    // No heart flight in the plain room: the hearts land at once.
    void id;
    onLand();
  }
  cheerItem(_uid: string): void {}
  heartCat(_id: string): void {}
  popBeans(_count: number): void {}
  sparkle(): void {}
  setReducedMotion(_on: boolean): void {}
  setCatHome(_id: string, _on: boolean): void {}
  setFurnitureLook(_pieceId: string, _lookId: string | null): void {}
  thumbnail(_pieceId: string): string | null {
    return null;
  }

  setSuspended(on: boolean): void {
    this.suspended = on;
    this.schedule();
  }

  on(event: RoomEvent, handler: (payload: unknown) => void): () => void {
    let set = this.handlers.get(event);
    if (!set) this.handlers.set(event, (set = new Set()));
    set.add(handler);
    return () => set.delete(handler);
  }

  private emit(event: RoomEvent, payload: unknown): void {
    for (const h of [...(this.handlers.get(event) ?? [])]) h(payload);
  }

  /** A floor spot for a cat: a random point on the middle rows of the floor. */
  private seat(actor: CatActor): void {
    const y = Math.round(this.g.mid + 6 + this.rng() * (this.g.bottom - this.g.mid - 24));
    const span = spanAt(this.g, y) ?? [this.g.left, this.g.right];
    const lo = span[0] + 14;
    const hi = span[1] - 14;
    actor.setBounds(lo, hi);
    actor.placeAt(Math.round(lo + this.rng() * (hi - lo)), y);
    actor.view.zIndex = y;
  }

  private tick(ms: number): void {
    for (const a of this.actors.values()) {
      a.update(ms);
      if (a.state === 'walk') this.walk(a, ms);
    }
    this.schedule();
  }

  private walk(a: CatActor, ms: number): void {
    const y = a.worldY;
    const span = spanAt(this.g, y) ?? [this.g.left, this.g.right];
    const lo = span[0] + 14;
    const hi = span[1] - 14;
    let x = a.worldX + a.facing * WALK_PX_PER_MS * ms;
    let facing = a.facing;
    if (x <= lo) (x = lo), (facing = 1);
    if (x >= hi) (x = hi), (facing = -1);
    a.placeAt(x, y, facing);
  }

  /** Runs the stage only while something moves; otherwise wakes it when the next change is due. */
  private schedule(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    if (this.suspended) {
      this.stage.setAnimating(false);
      return;
    }
    const actors = [...this.actors.values()];
    if (actors.some((a) => a.needsTicks() || a.state === 'walk')) {
      this.stage.setAnimating(true);
      return;
    }
    this.stage.setAnimating(false);
    const next = Math.min(...actors.map((a) => a.msUntilChange()));
    if (Number.isFinite(next)) this.timer = setTimeout(() => this.stage.setAnimating(true), next + 1);
  }

  private tile(gx: number, gy: number): { x: number; y: number } {
    return { x: this.g.cx + (gx - gy) * 16, y: this.g.top + (gx + gy + 1) * 8 };
  }

  private pieceRect(p: PlacedItem): BaseRect {
    const c = this.tile(p.gx, p.gy);
    return { x: Math.round(c.x - 10), y: Math.round(c.y - 18), width: 20, height: 24 };
  }

  private draw(): void {
    const g = this.g;
    const wall = colour(this.theme?.wallColor, 0xf3e2b3);
    const floor = colour(this.theme?.floor, 0xc89a6a);
    const trim = colour(this.theme?.trim, 0x8a5a30);
    const s = this.shell.clear();
    const wallTop = g.top - WALL_RISE;
    // Back-left and back-right walls, the right one a shade darker.
    s.poly([g.left, g.mid, g.left, g.mid - WALL_RISE, g.cx, wallTop, g.cx, g.top]).fill(wall);
    s.poly([g.cx, g.top, g.cx, wallTop, g.right, g.mid - WALL_RISE, g.right, g.mid]).fill(shade(wall, 0.9));
    // A window on the right wall.
    const wx = g.cx + (g.right - g.cx) * 0.45;
    const wy = wallTop + (g.mid - g.top) * 0.45 + 18;
    s.poly([wx, wy, wx + 28, wy + 14, wx + 28, wy + 40, wx, wy + 26]).fill(0x9fd3e6).stroke({ width: 2, color: trim });
    // The floor with its tile seams.
    s.poly([g.cx, g.top, g.right, g.mid, g.cx, g.bottom, g.left, g.mid]).fill(floor);
    for (let i = 1; i < this.size; i++) {
      const a = this.tile(i - 0.5, -0.5);
      const b = this.tile(i - 0.5, this.size - 0.5);
      const c = this.tile(-0.5, i - 0.5);
      const d = this.tile(this.size - 0.5, i - 0.5);
      s.moveTo(a.x, a.y).lineTo(b.x, b.y).moveTo(c.x, c.y).lineTo(d.x, d.y);
    }
    s.stroke({ width: 1, color: shade(floor, 0.85) });
    // Skirting along both back walls.
    s.poly([g.left, g.mid, g.left, g.mid - 4, g.cx, g.top - 4, g.cx, g.top]).fill(trim);
    s.poly([g.cx, g.top, g.cx, g.top - 4, g.right, g.mid - 4, g.right, g.mid]).fill(shade(trim, 0.85));
    const p = this.pieces.clear();
    for (const piece of [...this.placed].sort((a, b) => a.gx + a.gy - (b.gx + b.gy))) {
      const r = this.pieceRect(piece);
      p.rect(r.x, r.y, r.width, r.height - 6).fill(0xa0683a);
      p.rect(r.x, r.y, r.width, 3).fill(0xc9894f);
      p.rect(r.x + 2, r.y + r.height - 6, 3, 6).fill(0x6e4426);
      p.rect(r.x + r.width - 5, r.y + r.height - 6, 3, 6).fill(0x6e4426);
    }
  }
}

function shade(rgb: number, k: number): number {
  const r = Math.round(((rgb >> 16) & 0xff) * k);
  const g = Math.round(((rgb >> 8) & 0xff) * k);
  const b = Math.round((rgb & 0xff) * k);
  return (r << 16) | (g << 8) | b;
}

export async function createRoom(options: RoomOptions): Promise<IsoRoom> {
  return new PlainRoom(options.stage, options.size, options.placed, options.rng);
}
