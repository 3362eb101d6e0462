// One cat's controller in the room: it plans walks between the furniture, hops
// onto perches, plays with toys, hides in the tunnel, naps on beds and walks in
// and out through the front edges. The actor plays the animations and keeps
// its own behaviour machine; the driver tells it where to stand and what to
// play. Randomness comes from the driver's own seeded generator.
import { catQuirksOf, lovesPlay, toyKind, toyLove, toySlots } from '../game/content/catalog';
import { catEvents } from '../stage/catEvents';
import type { Rng } from '../stage/random';
import { isoLength } from '../game/rules/placement/geometry';
import {
  findPath,
  nearestOpenTile,
  octileDistance,
  reachableTiles,
  type PerchSpot,
  type Tile,
  type ToySpot,
  type WalkGrid,
} from '../game/rules/placement/walk';

/** What the driver needs of a cat actor. */
export interface DriverActor {
  readonly id: string;
  readonly state: string;
  readonly forced: string | null;
  readonly machine: { drowsiness: number };
  update(elapsed: number): void;
  play(state: string, ms: number): void;
  needsTicks(): boolean;
  msUntilChange(): number;
}

export interface CatWorld {
  readonly size: number;
  readonly walk: WalkGrid;
  avoid(driver: CatDriver): Set<number>;
  readonly napTiles: Tile[];
  readonly perches: PerchSpot[];
  readonly toys: ToySpot[];
}

export type Goal = 'wander' | 'enter' | 'leave' | 'evacuate' | 'play' | 'perch' | 'nap';

interface Point3 {
  gx: number;
  gy: number;
  z: number;
}

export const DROWSY = 0.55;
export const PERCH_COOLDOWN = 20_000;
const SPEED = 10; // room pixels a second

const LYING = new Set(['sleep', 'sprawl']);

export class CatDriver {
  readonly actor: DriverActor;
  world: CatWorld;
  readonly rng: Rng;
  gx: number;
  gy: number;
  z = 0;
  facing: 1 | -1 = 1;
  path: Tile[] | null = null;
  pathIdx = 0;
  goal: Goal = 'wander';
  leaving = false;
  gone = false;
  readonly yawnPerches: readonly string[];
  readonly playLover: boolean;
  playToy: ToySpot | null = null;
  playingToy: string | null = null;
  playingState: string | null = null;
  playCooldown = 0;
  tunnel: { toy: ToySpot; ms: number } | null = null;
  toyTaken: (uid: string) => number = () => 0;
  perch: PerchSpot | null = null;
  perchGoal: PerchSpot | null = null;
  hop: { from: Point3; to: Point3; t: number; ms: number; spot: PerchSpot | null } | null = null;
  perchCooldown = 0;
  perchTaken: (id: string) => boolean = () => false;
  lastPerchItem: string | null = null;
  home: (() => Tile | null) | null = null;

  constructor(actor: DriverActor, world: CatWorld, rng: Rng, start: { gx: number; gy: number }) {
    this.actor = actor;
    this.world = world;
    this.rng = rng;
    this.gx = start.gx;
    this.gy = start.gy;
    this.yawnPerches = catQuirksOf(actor.id)?.yawnPerches ?? [];
    this.playLover = lovesPlay(actor.id);
  }

  // ------------------------------------------------------------ derived

  get toyId(): string | null {
    return this.playToy?.id ?? this.tunnel?.toy.id ?? this.playingToy;
  }
  get hidden(): boolean {
    return this.tunnel !== null;
  }
  get tile(): Tile {
    const n = this.world.size;
    return { x: Math.min(n - 1, Math.max(0, Math.floor(this.gx))), y: Math.min(n - 1, Math.max(0, Math.floor(this.gy))) };
  }
  get targetTile(): Tile {
    return this.path && this.path.length > 0 ? this.path[this.path.length - 1]! : this.tile;
  }
  get moving(): boolean {
    return this.path !== null && this.actor.state === 'walk';
  }
  get entering(): boolean {
    return this.goal === 'enter' && this.path !== null;
  }
  get hopping(): boolean {
    return this.hop !== null;
  }
  get perchId(): string | null {
    return this.perch?.id ?? this.hop?.spot?.id ?? this.perchGoal?.id ?? null;
  }
  get onItem(): string | null {
    return this.perch?.item ?? this.hop?.spot?.item ?? null;
  }
  needsTicks(): boolean {
    return this.leaving || this.moving || this.hopping || this.tunnel !== null || this.actor.needsTicks();
  }

  private get forced(): boolean {
    return this.actor.forced !== null;
  }
  private get drowsy(): boolean {
    return this.actor.machine.drowsiness >= DROWSY;
  }
  private play(state: string, ms: number): void {
    if (!this.forced) this.actor.play(state, ms);
  }

  // ------------------------------------------------------------ tick

  update(dt: number): void {
    this.actor.update(dt);
    this.playCooldown = Math.max(0, this.playCooldown - dt);
    this.perchCooldown = Math.max(0, this.perchCooldown - dt);
    if (this.tunnel) {
      this.advanceTunnel(dt);
      return;
    }
    if (this.playingState !== null && this.actor.state !== this.playingState) {
      this.playingToy = null;
      this.playingState = null;
    }
    if (this.hop) {
      this.advanceHop(dt);
      return;
    }
    if (this.perch) {
      if (this.actor.state === 'walk' && !this.forced) {
        const from = this.perch.from;
        this.startHop(from.x + 0.5, from.y + 0.5, 0, null);
      }
      return;
    }
    if (this.actor.state !== 'walk') {
      if (this.goal === 'leave') {
        if (!this.forced) this.holdWalk();
        return;
      }
      if (this.goal !== 'enter') {
        this.path = null;
        this.perchGoal = null;
        this.playToy = null;
      }
      return;
    }
    if (!this.path) {
      if (!this.plan()) this.play(this.rng() < 0.5 ? 'idle' : 'sit', 1500 + this.rng() * 2500);
      return;
    }
    this.advance(dt);
  }

  // ------------------------------------------------------------ planning

  private plan(): boolean {
    if (this.home) return this.planHome();
    const drowsy = this.drowsy;
    if (!drowsy && this.playCooldown <= 0 && this.planPlay()) return true;
    if (this.perchCooldown <= 0 && this.world.perches.length > 0 && this.rng() < (drowsy ? 0.5 : 0.3) && this.planPerch(drowsy))
      return true;
    if (drowsy && this.planNap()) return true;
    return this.planWander();
  }

  private planHome(): boolean {
    const home = this.home?.() ?? null;
    if (!home) return this.planWander();
    const t = this.tile;
    if (Math.max(Math.abs(t.x - home.x), Math.abs(t.y - home.y)) <= 1) return false;
    const avoid = this.world.avoid(this);
    const n = this.world.size;
    const near = reachableTiles(this.world.walk, n, t)
      .filter((c) => Math.max(Math.abs(c.x - home.x), Math.abs(c.y - home.y)) <= 1 && !avoid.has(c.y * n + c.x))
      .sort((a, b) => octileDistance(a.x, a.y, home.x, home.y) - octileDistance(b.x, b.y, home.x, home.y));
    for (const c of near.slice(0, 4)) {
      const p = findPath(this.world.walk, n, t, c);
      if (p) {
        this.setPath(p, 'wander');
        return true;
      }
    }
    return this.planWander();
  }

  planWander(): boolean {
    const n = this.world.size;
    const t = this.tile;
    const avoid = this.world.avoid(this);
    const choices = reachableTiles(this.world.walk, n, t).filter((c) => {
      const d = Math.max(Math.abs(c.x - t.x), Math.abs(c.y - t.y));
      return d >= 1 && d <= 5 && !avoid.has(c.y * n + c.x);
    });
    if (choices.length === 0) return false;
    const pick = choices[Math.floor(this.rng() * choices.length)]!;
    const p = findPath(this.world.walk, n, t, pick);
    if (!p) return false;
    this.setPath(p, 'wander');
    return true;
  }

  private planNap(): boolean {
    const n = this.world.size;
    const avoid = this.world.avoid(this);
    const tiles = this.world.napTiles.filter((c) => !avoid.has(c.y * n + c.x));
    if (tiles.length === 0) return false;
    const pick = tiles[Math.floor(this.rng() * tiles.length)]!;
    const p = findPath(this.world.walk, n, this.tile, pick);
    if (!p) return false;
    this.setPath(p, 'nap');
    return true;
  }

  private planPerch(drowsy: boolean): boolean {
    const free = this.world.perches.filter((s) => !this.perchTaken(s.id));
    const liked = free.filter((s) => s.pose !== (drowsy ? 'sit' : 'sleep'));
    const pool = liked.length > 0 ? liked : free;
    if (pool.length === 0) return false;
    const spot = pool[Math.floor(this.rng() * pool.length)]!;
    const t = this.tile;
    if (t.x === spot.from.x && t.y === spot.from.y) {
      this.startHop(spot.gx, spot.gy, spot.z, spot);
      return true;
    }
    const p = findPath(this.world.walk, this.world.size, t, spot.from);
    if (!p) return false;
    this.perchGoal = spot;
    this.setPath(p, 'perch');
    if (!this.path) {
      this.perchGoal = null;
      this.startHop(spot.gx, spot.gy, spot.z, spot);
    }
    return true;
  }

  nearbyToys(): Array<{ toy: ToySpot; love: number }> {
    const out: Array<{ toy: ToySpot; love: number }> = [];
    for (const toy of this.world.toys) {
      const love = toyLove(this.actor.id, toy.defId);
      if (love <= 0) continue;
      if (Math.max(Math.abs(toy.gx - this.gx), Math.abs(toy.gy - this.gy)) > 6) continue;
      if (this.toyTaken(toy.id) >= toySlots(toy.defId)) continue;
      out.push({ toy, love });
    }
    return out;
  }

  private planPlay(): boolean {
    const near = this.nearbyToys();
    if (near.length === 0) return false;
    const top = Math.max(...near.map((t) => t.love));
    const p = Math.min(0.9, 0.45 * top * (this.playLover ? 1.5 : 1));
    if (this.rng() >= p) return false;
    const sum = near.reduce((s, t) => s + t.love, 0);
    let r = this.rng() * sum;
    let pick = near[near.length - 1]!.toy;
    for (const t of near) {
      r -= t.love;
      if (r < 0) {
        pick = t.toy;
        break;
      }
    }
    return this.goPlay(pick);
  }

  noticeToy(uid: string): boolean {
    if (
      this.forced ||
      this.perch ||
      this.hop ||
      this.tunnel ||
      LYING.has(this.actor.state) ||
      this.entering ||
      this.leaving ||
      this.drowsy
    )
      return false;
    const hit = this.nearbyToys().find((t) => t.toy.id === uid);
    if (!hit) return false;
    if (!this.playLover && hit.love < 1 && !(this.rng() < hit.love)) return false;
    return this.goPlay(hit.toy);
  }

  private goPlay(toy: ToySpot): boolean {
    const n = this.world.size;
    const t = this.tile;
    const avoid = this.world.avoid(this);
    const ring = toy.from
      .filter((c) => (c.x === t.x && c.y === t.y) || !avoid.has(c.y * n + c.x))
      .sort(
        (a, b) => Math.hypot(a.x + 0.5 - this.gx, a.y + 0.5 - this.gy) - Math.hypot(b.x + 0.5 - this.gx, b.y + 0.5 - this.gy),
      );
    if (ring.some((c) => c.x === t.x && c.y === t.y)) {
      this.startPlay(toy);
      return true;
    }
    for (const c of ring) {
      const p = findPath(this.world.walk, n, t, c);
      if (!p) continue;
      this.perchGoal = null;
      this.playToy = toy;
      this.setPath(p, 'play');
      if (!this.path) this.startPlay(toy);
      return true;
    }
    return false;
  }

  private startPlay(toy: ToySpot): void {
    this.playToy = null;
    this.playCooldown = this.playLover ? 18_000 : 30_000;
    const d = toy.gx - toy.gy - (this.gx - this.gy);
    if (Math.abs(d) > 0.01) this.facing = d > 0 ? 1 : -1;
    if (this.forced) return;
    const kind = toyKind(toy.defId);
    if (kind === 'tunnel') {
      const ms = 1800 + this.rng() * 1600;
      this.tunnel = { toy, ms };
      this.actor.play('sit', ms + 2000);
      this.playingState = 'sit';
    } else if (kind === 'scratch') {
      this.actor.play('stretch', 2600 + this.rng() * 1600);
      this.playingState = 'stretch';
    } else {
      this.actor.play('play', 4000 + this.rng() * 3000);
      this.playingState = 'play';
    }
    this.playingToy = toy.id;
    catEvents.emit('play', { catId: this.actor.id, toy: toy.defId });
  }

  private advanceTunnel(dt: number): void {
    const tun = this.tunnel!;
    const still = this.world.toys.find((t) => t.id === tun.toy.id);
    if (this.forced || !still) {
      this.tunnel = null;
      return;
    }
    tun.ms -= dt;
    if (tun.ms > 0) return;
    this.tunnel = null;
    const n = this.world.size;
    const avoid = this.world.avoid(this);
    const t = this.tile;
    const exits = still.from.filter((c) => this.world.walk[c.y * n + c.x] && !avoid.has(c.y * n + c.x));
    if (exits.length > 0) {
      const far = exits.reduce((a, b) => (Math.hypot(b.x - t.x, b.y - t.y) > Math.hypot(a.x - t.x, a.y - t.y) ? b : a));
      this.gx = far.x + 0.5;
      this.gy = far.y + 0.5;
    }
    const d = still.gx - still.gy - (this.gx - this.gy);
    if (Math.abs(d) > 0.01) this.facing = d > 0 ? -1 : 1;
    this.play('sit', 2500 + this.rng() * 1500);
    this.playingToy = still.id;
    this.playingState = 'sit';
  }

  // ------------------------------------------------------------ hops

  startHop(gx: number, gy: number, z: number, spot: PerchSpot | null): void {
    const from = { gx: this.gx, gy: this.gy, z: this.z };
    const dx = (gx - gy - (from.gx - from.gy)) * 16;
    const dy = (gx + gy - (from.gx + from.gy)) * 8 - (z - from.z);
    if (Math.abs(dx) > 0.5) this.facing = dx > 0 ? 1 : -1;
    const ms = Math.min(1100, Math.max(450, 450 + 8 * Math.hypot(dx, dy)));
    if (spot) this.lastPerchItem = spot.item;
    this.perch = null;
    this.perchGoal = null;
    this.path = null;
    this.hop = { from, to: { gx, gy, z }, t: 0, ms, spot };
    this.play('walk', ms + 1500);
  }

  private advanceHop(dt: number): void {
    const h = this.hop!;
    h.t += dt;
    const k = Math.min(1, h.t / h.ms);
    this.gx = h.from.gx + (h.to.gx - h.from.gx) * k;
    this.gy = h.from.gy + (h.to.gy - h.from.gy) * k;
    this.z = h.from.z + (h.to.z - h.from.z) * k + Math.sin(Math.PI * k) * (6 + 0.2 * Math.abs(h.to.z - h.from.z));
    if (k < 1) return;
    this.hop = null;
    this.z = h.to.z;
    if (h.spot) {
      this.perch = h.spot;
      if (this.forced) return;
      if (h.spot.pose === 'sleep' || (h.spot.pose === 'any' && this.drowsy))
        this.actor.play('sleep', 20_000 + this.rng() * 25_000);
      else if (this.yawnPerches.includes(h.spot.defId)) this.actor.play('yawn', 2000);
      else this.actor.play(this.rng() < 0.75 ? 'sit' : 'idle', 6000 + this.rng() * 9000);
    } else {
      this.z = 0;
      this.lastPerchItem = null;
      this.perchCooldown = PERCH_COOLDOWN;
      this.path = null;
    }
  }

  // ------------------------------------------------------------ walking

  setPath(path: Tile[] | null, goal: Goal): void {
    let p = path ? [...path] : null;
    if (p && p.length > 0 && Math.abs(p[0]!.x + 0.5 - this.gx) < 0.01 && Math.abs(p[0]!.y + 0.5 - this.gy) < 0.01) p = p.slice(1);
    this.path = p && p.length > 0 ? p : null;
    this.pathIdx = 0;
    this.goal = goal;
    if (this.path) this.holdWalk();
  }

  holdWalk(): void {
    if (this.forced) return;
    let len = 0;
    let x = this.gx;
    let y = this.gy;
    for (const t of (this.path ?? []).slice(this.pathIdx)) {
      len += isoLength(t.x + 0.5 - x, t.y + 0.5 - y);
      x = t.x + 0.5;
      y = t.y + 0.5;
    }
    this.actor.play('walk', (len / SPEED) * 1000 + 1500);
  }

  advance(dt: number): void {
    let budget = (SPEED * dt) / 1000;
    while (this.path && budget > 0) {
      const next = this.path[this.pathIdx];
      if (!next) {
        this.arrive();
        return;
      }
      const dx = next.x + 0.5 - this.gx;
      const dy = next.y + 0.5 - this.gy;
      if (Math.abs(dx - dy) > 1e-6) this.facing = dx - dy > 0 ? 1 : -1;
      const dist = isoLength(dx, dy);
      if (dist <= budget) {
        this.gx = next.x + 0.5;
        this.gy = next.y + 0.5;
        budget -= dist;
        this.pathIdx++;
        if (this.pathIdx >= this.path.length) {
          this.arrive();
          return;
        }
      } else {
        const f = budget / dist;
        this.gx += dx * f;
        this.gy += dy * f;
        return;
      }
    }
  }

  private arrive(): void {
    const old = this.goal;
    this.path = null;
    this.goal = 'wander';
    if (old === 'leave') {
      this.gone = true;
      return;
    }
    if (old === 'perch' && this.perchGoal) {
      const spot = this.world.perches.find((s) => s.id === this.perchGoal!.id);
      if (spot && !this.perchTaken(spot.id) && !this.forced) {
        this.startHop(spot.gx, spot.gy, spot.z, spot);
        return;
      }
      this.perchGoal = null;
    }
    if (old === 'play' && this.playToy) {
      const toy = this.world.toys.find((t) => t.id === this.playToy!.id);
      if (toy && !this.forced) {
        this.startPlay(toy);
        return;
      }
      this.playToy = null;
    }
    if (this.forced) return;
    if (old === 'enter' && (this.home ? this.planHome() : this.planWander())) return;
    const t = this.tile;
    if (old === 'nap' && this.world.napTiles.some((c) => c.x === t.x && c.y === t.y)) {
      this.actor.play('sleep', 15_000 + this.rng() * 25_000);
      return;
    }
    const r = this.rng();
    if (r < 0.5) this.actor.play('idle', 2500 + this.rng() * 5000);
    else if (r < 0.85) this.actor.play('sit', 2500 + this.rng() * 5000);
    else this.actor.play('stretch', 1500 + this.rng() * 1000);
  }

  // ------------------------------------------------------------ layout changes

  syncPerch(): void {
    const held = this.perch ?? this.hop?.spot ?? this.perchGoal;
    if (!held) return;
    const fresh = this.world.perches.find((s) => s.id === held.id && s.gx === held.gx && s.gy === held.gy && s.z === held.z);
    if (fresh) {
      if (this.perch) this.perch = fresh;
      else if (this.hop?.spot) this.hop.spot = fresh;
      else this.perchGoal = fresh;
      return;
    }
    if (!this.perch && !this.hop) {
      this.perchGoal = null;
      this.path = null;
      return;
    }
    const other = this.world.perches.find((s) => s.id === held.id);
    this.dropToFloor((other ?? held).from);
  }

  dropToFloor(tile: Tile): void {
    const n = this.world.size;
    this.hop = null;
    this.perch = null;
    this.perchGoal = null;
    this.lastPerchItem = null;
    this.z = 0;
    this.path = null;
    let t = { x: Math.min(n - 1, Math.max(0, tile.x)), y: Math.min(n - 1, Math.max(0, tile.y)) };
    if (!this.world.walk[t.y * n + t.x]) t = nearestOpenTile(this.world.walk, n, t) ?? t;
    this.gx = t.x + 0.5;
    this.gy = t.y + 0.5;
  }

  evacuateIfBlocked(): void {
    if (this.leaving || this.perch || this.hop) return;
    const n = this.world.size;
    const t = this.tile;
    if (this.world.walk[t.y * n + t.x]) {
      const rest = this.path?.slice(this.pathIdx) ?? [];
      if (rest.some((c) => !this.world.walk[c.y * n + c.x])) {
        this.path = null;
        this.planWander();
      }
      return;
    }
    const to = nearestOpenTile(this.world.walk, n, t);
    if (!to) return;
    this.setPath(findPath(this.world.walk, n, t, to) ?? [to], 'evacuate');
  }

  clampTo(size: number): void {
    if (this.leaving) {
      this.gone = true;
      return;
    }
    this.tunnel = null;
    if (this.perch || this.hop) {
      this.perch = null;
      this.hop = null;
      this.perchGoal = null;
      this.z = 0;
    }
    this.gx = Math.min(size - 0.5, Math.max(0.5, this.gx));
    this.gy = Math.min(size - 0.5, Math.max(0.5, this.gy));
    this.path = null;
  }

  enterFrom(spawn: { gx: number; gy: number }, firstTile: Tile): void {
    this.gx = spawn.gx;
    this.gy = spawn.gy;
    this.path = [firstTile];
    this.pathIdx = 0;
    this.goal = 'enter';
    this.holdWalk();
  }

  leave(): void {
    this.leaving = true;
    this.tunnel = null;
    this.playToy = null;
    this.playingToy = null;
    if (this.perch || this.hop) this.dropToFloor(this.tile);
    const n = this.world.size;
    const t = this.tile;
    const exits: Tile[] = [];
    for (let x = 0; x < n; x++) if (this.world.walk[(n - 1) * n + x]) exits.push({ x, y: n - 1 });
    for (let y = 0; y < n - 1; y++) if (this.world.walk[y * n + n - 1]) exits.push({ x: n - 1, y });
    exits.sort((a, b) => Math.hypot(a.x - t.x, a.y - t.y) - Math.hypot(b.x - t.x, b.y - t.y));
    let path: Tile[] | null = null;
    let exit: Tile | null = null;
    for (const e of exits.slice(0, 8)) {
      const p = e.x === t.x && e.y === t.y ? [] : findPath(this.world.walk, n, t, e);
      if (p) {
        path = p;
        exit = e;
        break;
      }
    }
    const off = exit
      ? exit.y === n - 1
        ? { x: exit.x, y: n }
        : { x: n, y: exit.y }
      : t.y === n - 1 || t.y >= t.x
        ? { x: t.x, y: n }
        : { x: n, y: t.y };
    const full = [...(path ?? []), off];
    this.path = null;
    this.setPath(full, 'leave');
    if (!this.path) this.gone = true;
  }
}
