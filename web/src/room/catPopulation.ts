// The cats in the room: one driver per cat walking the room's grid, cats
// coming in and leaving by the door, the window seat for cats that stay home,
// the walk grid and the spots cats seek (cached until the layout changes), and
// hearts over a cat, which wait until a cat walking in has stopped.
import { toyIds } from '../game/content/catalog';
import { isoProject, isWallDef, itemRect, type Rect } from '../game/rules/placement/geometry';
import {
  buildWalkGrid,
  napTilesOf,
  nearestOpenTile,
  perchSpots,
  toySpots,
  windowSeat,
  type PerchSpot,
  type Tile,
  type ToySpot,
  type WalkGrid,
} from '../game/rules/placement/walk';
import type { CatActor } from '../stage/catActor';
import { mulberry32 } from '../stage/random';
import { CatDriver, type CatWorld } from './catDriver';
import type { Ghost, RoomState } from './context';
import type { SortEntry } from './furniture';
import type { RoomEffects } from './roomEffects';

const CHEER_WAIT_MS = 6000;
const LEAVE_WAIT_MS = 8000;

interface Cheer {
  hearts: number;
  start: number;
  onLand: () => void;
  ring: boolean;
}

export class CatPopulation {
  private readonly drivers = new Map<string, CatDriver>();
  private readonly actors = new Map<string, CatActor>();
  private readonly leavers = new Map<string, { start: number; onGone?: () => void }>();
  private readonly homeCats = new Set<string>();
  private readonly cheers = new Map<string, Cheer>();
  private cacheWalk: WalkGrid | null = null;
  private cacheNaps: Tile[] | null = null;
  private cachePerches: PerchSpot[] | null = null;
  private cacheToys: ToySpot[] | null = null;

  constructor(
    private readonly room: RoomState,
    private readonly fx: RoomEffects,
    private readonly peers: {
      /** Where the cats are drawn (the depth-sorted layer). */
      layer: { addChild(c: CatActor['view']): unknown };
      ghost: () => Ghost | null;
      editing: () => boolean;
    },
  ) {}

  get ids(): string[] {
    return [...this.drivers.keys()];
  }

  has(id: string): boolean {
    return this.drivers.has(id);
  }

  /** Cats walking, leaving or waiting for hearts keep the stage ticking. */
  get busy(): boolean {
    if (this.cheers.size > 0 || this.leavers.size > 0) return true;
    for (const d of this.drivers.values()) if (d.needsTicks()) return true;
    return false;
  }

  /** How long until some cat's picture next changes on its own. */
  nextChange(): number {
    let next = Infinity;
    for (const d of this.drivers.values()) next = Math.min(next, d.actor.msUntilChange());
    return next;
  }

  private world(): CatWorld {
    const room = this.room;
    const walk = () => this.walkGrid();
    const naps = () => this.napTiles();
    const perches = () => this.perchSpots();
    const toys = () => this.toySpots();
    return {
      get size() {
        return room.size;
      },
      get walk() {
        return walk();
      },
      avoid: (d) => this.avoidFor(d),
      get napTiles() {
        return naps();
      },
      get perches() {
        return perches();
      },
      get toys() {
        return toys();
      },
    };
  }

  add(actor: CatActor, opts: { enter?: 'spawn' | 'door' } = {}): void {
    if (this.leavers.has(actor.id)) this.remove(actor.id);
    if (this.drivers.has(actor.id)) return;
    const room = this.room;
    actor.setExternal(true);
    actor.view.eventMode = this.peers.editing() ? 'none' : 'static';
    const n = room.size;
    const walk = this.walkGrid();
    const taken = new Set([...this.drivers.values()].map((d) => d.tile.y * n + d.tile.x));
    const pickFrom = (tiles: Tile[]): Tile => {
      const free = tiles.filter((t) => !taken.has(t.y * n + t.x));
      const pool = free.length > 0 ? free : tiles;
      if (pool.length === 0) return { x: Math.floor(n / 2), y: Math.floor(n / 2) };
      return pool[Math.floor(room.rng() * pool.length)]!;
    };
    const open: Tile[] = [];
    for (let y = 0; y < n; y++) for (let x = 0; x < n; x++) if (walk[y * n + x]) open.push({ x, y });
    const driverRng = mulberry32(Math.floor(room.rng() * 4294967295));
    let driver: CatDriver;
    if (opts.enter === 'door') {
      const edge = open.filter((t) => t.x === n - 1 || t.y === n - 1);
      const tile = pickFrom(edge.length > 0 ? edge : open);
      const right = tile.x === n - 1 && (tile.y !== n - 1 || room.rng() < 0.5);
      const start = right ? { gx: n + 0.4, gy: tile.y + 0.5 } : { gx: tile.x + 0.5, gy: n + 0.4 };
      driver = new CatDriver(actor, this.world(), driverRng, start);
      driver.enterFrom(start, tile);
    } else {
      const tile = pickFrom(open);
      driver = new CatDriver(actor, this.world(), driverRng, { gx: tile.x + 0.5, gy: tile.y + 0.5 });
    }
    driver.perchTaken = (id) => [...this.drivers.values()].some((o) => o !== driver && o.perchId === id);
    driver.toyTaken = (uid) => [...this.drivers.values()].filter((o) => o !== driver && o.toyId === uid).length;
    if (this.homeCats.has(actor.id)) driver.home = () => this.windowSeat();
    this.drivers.set(actor.id, driver);
    this.actors.set(actor.id, actor);
    this.peers.layer.addChild(actor.view);
    this.place(driver);
    room.hooks.refresh();
  }

  remove(id: string, opts: { exit?: 'door'; onGone?: () => void } = {}): void {
    const room = this.room;
    const driver = this.drivers.get(id);
    if (!driver) {
      opts.onGone?.();
      return;
    }
    if (opts.exit === 'door' && !room.destroyed && !room.suspended && !driver.leaving) {
      driver.leave();
      const actor = this.actors.get(id);
      if (actor) actor.view.eventMode = 'none';
      this.leavers.set(id, { start: room.now(), onGone: opts.onGone });
      room.hooks.refresh();
      return;
    }
    const remembered = this.leavers.get(id)?.onGone;
    this.leavers.delete(id);
    this.drivers.delete(id);
    const actor = this.actors.get(id);
    this.actors.delete(id);
    if (actor && !actor.view.destroyed) {
      actor.view.parent?.removeChild(actor.view);
      actor.setExternal(false);
    }
    remembered?.();
    if (opts.onGone && opts.onGone !== remembered) opts.onGone();
    room.hooks.refresh();
  }

  destroy(): void {
    this.cheers.clear();
    for (const id of [...this.drivers.keys()]) this.remove(id);
  }

  private windowSeat() {
    return windowSeat(this.room.placed, this.room.size, this.walkGrid());
  }

  setHome(id: string, on: boolean): void {
    if (on) this.homeCats.add(id);
    else this.homeCats.delete(id);
    const d = this.drivers.get(id);
    if (d) d.home = on ? () => this.windowSeat() : null;
  }

  head(catId: string): { x: number; y: number } | null {
    const d = this.drivers.get(catId);
    const a = this.actors.get(catId);
    if (!d || !a || d.hidden) return null;
    const b = a.hitBounds();
    return { x: Math.round(b.x + b.width / 2), y: Math.round(b.y - 1) };
  }

  /** Cats take no clicks while the room is being edited. */
  setInteractive(on: boolean): void {
    for (const a of this.actors.values()) a.view.eventMode = on ? 'static' : 'none';
  }

  private place(d: CatDriver): void {
    const a = this.actors.get(d.actor.id);
    if (!a) return;
    const p = isoProject(this.room.layout, d.gx, d.gy, d.z);
    a.placeAt(Math.round(p.x), Math.round(p.y), d.facing);
    a.view.visible = !d.hidden;
  }

  /** Walks every cat on by `dt` and sends off those that have left. */
  update(dt: number): void {
    for (const d of this.drivers.values()) {
      d.update(dt);
      this.place(d);
    }
    for (const [id, l] of [...this.leavers]) {
      const d = this.drivers.get(id);
      if (!d || d.gone || this.room.now() - l.start >= LEAVE_WAIT_MS) this.remove(id);
    }
  }

  /** Puts perched cats back on their perches and every cat at its spot. */
  sync(): void {
    for (const d of this.drivers.values()) {
      d.syncPerch();
      this.place(d);
    }
  }

  /** After a layout change: cats standing where a piece now is step off it. */
  evacuate(): void {
    for (const d of this.drivers.values()) d.evacuateIfBlocked();
  }

  clampTo(n: number): void {
    for (const d of this.drivers.values()) d.clampTo(n);
  }

  noticeToy(uid: string): void {
    for (const d of this.drivers.values()) d.noticeToy(uid);
  }

  /** A sleeping room: leavers go at once, and waiting hearts land unseen. */
  suspend(): void {
    for (const id of [...this.leavers.keys()]) this.remove(id);
    for (const [id, c] of [...this.cheers]) {
      this.cheers.delete(id);
      c.onLand();
    }
  }

  private avoidFor(driver: CatDriver): Set<number> {
    const n = this.room.size;
    const out = new Set<number>();
    for (const d of this.drivers.values()) {
      if (d === driver) continue;
      out.add(d.tile.y * n + d.tile.x);
      const t = d.targetTile;
      out.add(t.y * n + t.x);
    }
    const g = this.peers.ghost();
    if (g) {
      const def = this.room.lookup(g.item.defId);
      if (def && !isWallDef(def)) {
        const r = itemRect(g.item, def);
        for (let y = r.y; y < r.y + r.d; y++)
          for (let x = r.x; x < r.x + r.w; x++) if (x >= 0 && y >= 0 && x < n && y < n) out.add(y * n + x);
      }
    }
    return out;
  }

  // ------------------------------------------------------------ hearts

  cheer(catId: string, hearts: number, onLand: () => void = () => {}, opts: { ring?: boolean } = {}): void {
    if (this.room.suspended || !this.drivers.has(catId)) {
      onLand();
      return;
    }
    this.cheers.set(catId, { hearts, start: this.room.now(), onLand, ring: opts.ring !== false });
    this.room.hooks.schedule();
  }

  heart(catId: string): void {
    const head = this.head(catId);
    if (!head || this.room.suspended) return;
    this.fx.reward().floatHearts(head.x, head.y, 1, false);
    this.room.hooks.schedule();
  }

  landCheers(): void {
    for (const [id, c] of [...this.cheers]) {
      const d = this.drivers.get(id);
      const due = !d || !d.entering || !d.moving || this.room.now() - c.start >= CHEER_WAIT_MS;
      if (!due) continue;
      this.cheers.delete(id);
      const head = this.head(id);
      if (head) {
        if (c.ring) this.fx.reward().cheer(head.x, head.y + 14, 15);
        this.fx.reward().floatHearts(head.x, head.y, c.hearts);
      }
      c.onLand();
    }
  }

  // ------------------------------------------------------------ drawing

  /** Each visible cat as a small box for the depth sort. */
  sortEntries(): SortEntry[] {
    const out: SortEntry[] = [];
    for (const [id, d] of this.drivers) {
      const a = this.actors.get(id);
      if (!a || !a.view.visible) continue;
      const b = a.hitBounds();
      const box: SortEntry = {
        x0: d.gx - 0.25,
        x1: d.gx + 0.25,
        y0: d.gy - 0.25,
        y1: d.gy + 0.25,
        z0: d.z,
        z1: d.z + 30,
        layer: 2,
        under: false,
        id: `cat:${id}`,
        sl: b.x,
        st: b.y,
        sr: b.x + b.width,
        sb: b.y + b.height,
        obj: a.view,
      };
      const on = d.onItem;
      if (on) box.on = on;
      out.push(box);
    }
    return out;
  }

  visibleRects(): Array<{ x: number; y: number; w: number; h: number }> {
    const out: Array<{ x: number; y: number; w: number; h: number }> = [];
    for (const [id, a] of this.actors) {
      if (this.drivers.get(id)?.hidden) continue;
      const b = a.hitBounds();
      out.push({ x: b.x, y: b.y, w: b.width, h: b.height });
    }
    return out;
  }

  /** Each cat's remaining path, for the debug overlay. */
  paths(): Array<{ from: { gx: number; gy: number }; tiles: readonly Tile[] }> {
    const out: Array<{ from: { gx: number; gy: number }; tiles: readonly Tile[] }> = [];
    for (const d of this.drivers.values()) if (d.path) out.push({ from: { gx: d.gx, gy: d.gy }, tiles: d.path.slice(d.pathIdx) });
    return out;
  }

  // ------------------------------------------------------------ walk caches

  dropCaches(): void {
    this.cacheWalk = null;
    this.cacheNaps = null;
    this.cachePerches = null;
    this.cacheToys = null;
  }

  private movingUid(): string | undefined {
    const g = this.peers.ghost();
    return g?.kind === 'move' ? g.item.uid : undefined;
  }

  walkGrid(): WalkGrid {
    if (!this.cacheWalk) {
      const { lookup, placed, size } = this.room;
      const extra: Rect[] = [];
      const g = this.peers.ghost();
      if (g) {
        const def = lookup(g.item.defId);
        if (def && def.placement === 'floor' && !def.walkable) extra.push(itemRect(g.item, def));
      }
      const moving = this.movingUid();
      const layout = moving ? placed.filter((p) => !g!.ignore.has(p.uid)) : placed;
      this.cacheWalk = buildWalkGrid(lookup, layout, size, extra);
      this.cacheNaps = null;
      this.cachePerches = null;
      this.cacheToys = null;
    }
    return this.cacheWalk;
  }

  napTiles(): Tile[] {
    const w = this.walkGrid();
    return (this.cacheNaps ??= napTilesOf(this.room.lookup, this.room.placed, w, this.room.size));
  }

  private perchSpots(): PerchSpot[] {
    const w = this.walkGrid();
    return (this.cachePerches ??= perchSpots(this.room.lookup, this.room.placed, w, this.room.size, this.movingUid()));
  }

  private toySpots(): ToySpot[] {
    const w = this.walkGrid();
    return (this.cacheToys ??= toySpots(this.room.lookup, this.room.placed, w, this.room.size, this.movingUid(), toyIds));
  }

  nearestOpen(t: Tile): Tile | null {
    return nearestOpenTile(this.walkGrid(), this.room.size, t);
  }
}
