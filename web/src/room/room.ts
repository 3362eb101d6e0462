// The café room on the pixel stage: the painted shell, the placed furniture in
// depth order, the cats walking between pieces, idle animations and effects,
// and edit mode (placing from the shop, picking up and moving, turning,
// nudging, putting away, undo and redo). It reports every change through
// events and never saves anything itself; it sleeps the stage when nothing moves.
import { Emitter } from '../core/events';
import type { RoomEvent, RoomEventMap } from './events';
import { Container, Graphics, Sprite, type Texture } from 'pixi.js';
import { toyIds } from '../game/content/catalog';
import type { CafeStyle, PlacedItem } from '../game/save/cafe';
import type { CatActor } from '../stage/catActor';
import { roomPalette, type RoomPalette } from '../stage/palette';
import type { PixelBuffer } from '../stage/pixelBuffer';
import { mulberry32, type Rng } from '../stage/random';
import type { Stage } from '../stage/stage';
import { CatDriver, type CatWorld } from './catDriver';
import { BrewFx, RewardFx } from './effects';
import {
  baseHeight,
  carriedItems,
  carryItems,
  checkPlacement,
  clientToRoom,
  depthSort,
  effectiveFacing,
  facingCount,
  footprintSize,
  isoPoint,
  isoProject,
  isWallDef,
  itemFacing,
  itemRect,
  mountHeight,
  nudgeItem,
  orientIndex,
  placementFromPointer,
  pruneToSize,
  roomLayout,
  screenToGrid,
  turnCandidates,
  turnItem,
  wallPoint,
  wallSpan,
  withFacing,
  type NudgeKey,
  type Rect,
  type RoomLayout,
  type SortBox,
} from '../game/rules/placement/geometry';
import { EditHistory } from './history';
import { editKeyAction } from './keys';
import { silhouetteRows, type SilhouetteRect } from './shell';
import { buildRoomTextures, type RoomTextures } from './shellTextures';
import { buildSpriteLibrary, repaintSprite, type PreparedImage, type SpriteEntry, type SpriteLibrary } from './sprites';
import type { DefLookup } from '../game/content/footprints';
import { bufferDataUrl, bufferTexture, decodeImage, refreshTexture } from './textures';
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

export type { RoomEvent, RoomEventMap } from './events';

export const DRAG_THRESHOLD = 3;
export const CHEER_WAIT_MS = 6000;
export const LEAVE_WAIT_MS = 8000;
const GHOST_OK = { tint: 0xd8f0c0, alpha: 0.9 };
const GHOST_BAD = { tint: 0xff8a8a, alpha: 0.55 };
const SHAKE = [2, -2, 2, -1, 0];

interface Burst {
  playing: boolean;
  frame: number;
  elapsed: number;
  nextAt: number;
}

interface Node {
  item: PlacedItem;
  entry: SpriteEntry;
  sprite: Sprite;
  img: PreparedImage;
  burst: Burst;
  box: SortBox;
}

interface Ghost {
  item: PlacedItem;
  ignore: Set<string>;
  grab: { x: number; y: number };
  kind: 'new' | 'move';
  /** The picked-up item as it was (moves only). */
  origin?: PlacedItem;
}

export interface RoomOptions {
  stage: Stage;
  size: number;
  placed?: readonly PlacedItem[];
  rng?: Rng;
  now?: () => number;
}

const same = (a: unknown, b: unknown) => (a ?? null) === (b ?? null);
const positionChanged = (a: PlacedItem, b: PlacedItem) =>
  !same(a.gx, b.gx) ||
  !same(a.gy, b.gy) ||
  !same(a.wall, b.wall) ||
  !same(a.on || undefined, b.on || undefined) ||
  !same(a.mountY, b.mountY) ||
  !same(a.flip, b.flip) ||
  !same(a.facing, b.facing);

export async function createRoom(opts: RoomOptions): Promise<IsoRoom> {
  const lib = await buildSpriteLibrary({ decode: decodeImage });
  return new IsoRoom(opts, lib);
}

export class IsoRoom {
  readonly view = new Container({ label: 'iso-room' });
  readonly stage: Stage;
  readonly lib: SpriteLibrary;
  private _size: number;
  private layout: RoomLayout;
  private colours: RoomPalette = roomPalette();
  private theme: CafeStyle | null = null;
  private shell: RoomTextures | null = null;
  private silhouette: SilhouetteRect[] = [];
  private readonly shellSprite = new Sprite();
  private readonly gridSprite = new Sprite();
  private readonly footprint = new Graphics();
  private readonly items = new Container({ label: 'iso-objects' });
  private readonly overlay = new Container({ label: 'iso-overlay' });
  private readonly hints = new Graphics();
  private readonly selRing = new Sprite();
  private readonly blockRing = new Sprite();
  private readonly ghostRing = new Sprite();
  private readonly ghostSprite = new Sprite();
  private readonly debugG = new Graphics();
  private placed: PlacedItem[] = [];
  private nodes = new Map<string, Node>();
  private cacheWalk: WalkGrid | null = null;
  private cacheNaps: Tile[] | null = null;
  private cachePerches: PerchSpot[] | null = null;
  private cacheToys: ToySpot[] | null = null;
  private readonly drivers = new Map<string, CatDriver>();
  private readonly actors = new Map<string, CatActor>();
  private readonly leavers = new Map<string, { start: number; onGone?: () => void }>();
  private readonly homeCats = new Set<string>();
  private readonly rng: Rng;
  private readonly now: () => number;
  private _editMode = false;
  private selected: string | null = null;
  private ghost: Ghost | null = null;
  private dragMove = false;
  private press: { x: number; y: number; uid: string; pointerId: number } | null = null;
  private touchPress: { x: number; y: number; pointerId: number; onGhost: boolean; moved: boolean } | null = null;
  private lastPointer: { x: number; y: number } | null = null;
  private kbGhost = false;
  private lastDrop: { item: PlacedItem; kb: boolean } | null = null;
  private readonly history = new EditHistory(20);
  private readonly cheers = new Map<string, { hearts: number; start: number; onLand: () => void; ring: boolean }>();
  private readonly looks = new Map<string, { own: PixelBuffer; look: string }>();
  private readonly thumbs = new Map<string, string>();
  private brewFx: BrewFx | null = null;
  private rewardFx: RewardFx | null = null;
  private debug = false;
  private suspended = false;
  private destroyed = false;
  private reducedMotion = false;
  private wakeTimer: ReturnType<typeof setTimeout> | null = null;
  private shakeTimer: ReturnType<typeof setTimeout> | null = null;
  private readonly events = new Emitter<RoomEventMap>('iso');
  private readonly offTick: () => void;
  private readonly canvas: HTMLCanvasElement;
  private readonly lookup: DefLookup;

  constructor(opts: RoomOptions, lib: SpriteLibrary) {
    this.stage = opts.stage;
    this.lib = lib;
    this.lookup = (id) => lib.byId.get(id)?.def;
    this._size = opts.size;
    this.layout = roomLayout(opts.size);
    this.rng = opts.rng ?? mulberry32(1379399);
    this.now = opts.now ?? (() => performance.now());
    this.canvas = this.stage.canvas;
    this.items.sortableChildren = true;
    for (const s of [this.selRing, this.blockRing, this.ghostRing, this.ghostSprite]) s.visible = false;
    this.overlay.addChild(this.hints, this.selRing, this.blockRing, this.ghostRing, this.debugG);
    this.view.addChild(this.shellSprite, this.gridSprite, this.footprint, this.items, this.overlay);
    this.view.eventMode = 'passive';
    for (const c of [this.shellSprite, this.gridSprite, this.footprint, this.overlay]) c.eventMode = 'none';
    this.items.addChild(this.ghostSprite);
    this.gridSprite.visible = false;
    this.placed = pruneToSize(
      this.lookup,
      (opts.placed ?? []).map((p) => ({ ...p })),
      this._size,
    );
    this.buildShell();
    this.rebuildNodes();
    this.offTick = this.stage.onTick((dt) => this.tick(dt));
    this.canvas.addEventListener('pointermove', this.onPointerMove);
    this.canvas.addEventListener('pointerdown', this.onPointerDown);
    this.canvas.addEventListener('contextmenu', this.onContextMenu);
    this.canvas.addEventListener('pointerleave', this.onPointerLeave);
    window.addEventListener('pointerup', this.onPointerUp);
    window.addEventListener('keydown', this.onKeyDown);
    this.refresh();
  }

  // ------------------------------------------------------------ reads

  get baseWidth(): number {
    return this.layout.width;
  }
  get baseHeight(): number {
    return this.layout.height;
  }
  get size(): number {
    return this._size;
  }
  get editMode(): boolean {
    return this._editMode;
  }
  get placing(): boolean {
    return this.ghost !== null;
  }
  get dragging(): boolean {
    return this.dragMove;
  }
  get roomLayout(): RoomLayout {
    return { ...this.layout };
  }
  get canUndo(): boolean {
    return this.history.canUndo;
  }
  get canRedo(): boolean {
    return this.history.canRedo;
  }
  get spriteErrors(): string[] {
    return [...this.lib.errors];
  }
  get selection(): string | null {
    return this.selected;
  }
  get catIds(): string[] {
    return [...this.drivers.keys()];
  }

  on<K extends RoomEvent>(event: K, fn: (...args: RoomEventMap[K]) => void): () => void {
    return this.events.on(event, fn);
  }

  private emit<K extends RoomEvent>(event: K, ...args: RoomEventMap[K]): void {
    this.events.emit(event, ...args);
  }

  // ------------------------------------------------------------ layout

  setSize(n: number): void {
    if (n === this._size || this.destroyed) return;
    this.cancelPlacement(true);
    this._size = n;
    this.layout = roomLayout(n);
    this.buildShell();
    const before = this.placed;
    this.placed = pruneToSize(this.lookup, before, n);
    const kept = new Set(this.placed.map((p) => p.uid));
    const dropped = before.filter((p) => !kept.has(p.uid));
    if (this.selected && !kept.has(this.selected)) this.select(null);
    this.rebuildNodes();
    this.history.clear();
    for (const d of this.drivers.values()) d.clampTo(n);
    this.dropCaches();
    for (const d of this.drivers.values()) d.evacuateIfBlocked();
    for (const p of dropped) this.emit('removed', { ...p });
    this.emit('changed');
    this.refresh();
  }

  setPlaced(items: readonly PlacedItem[]): void {
    this.cancelPlacement(true);
    this.placed = pruneToSize(
      this.lookup,
      items.map((p) => ({ ...p })),
      this._size,
    );
    // Quietly: a layout handed in from outside reports nothing back.
    if (this.selected && !this.placed.some((p) => p.uid === this.selected)) this.selected = null;
    this.rebuildNodes();
    this.history.clear();
    for (const d of this.drivers.values()) d.evacuateIfBlocked();
    this.refresh();
  }

  getPlaced(): PlacedItem[] {
    return this.placed.map((p) => ({ ...p }));
  }

  canPlace(item: PlacedItem) {
    return checkPlacement(item, this.lookup, this.placed, this._size, new Set([item.uid]));
  }

  undo(): boolean {
    return this.restore('undo');
  }
  redo(): boolean {
    return this.restore('redo');
  }

  private restore(action: 'undo' | 'redo'): boolean {
    if (this.dragMove) return false;
    if (this.ghost?.kind === 'move') this.cancelPlacement(true);
    const got = action === 'undo' ? this.history.undo(this.placed) : this.history.redo(this.placed);
    if (!got) return false;
    this.placed = pruneToSize(this.lookup, got, this._size);
    if (this.selected && !this.placed.some((p) => p.uid === this.selected)) this.select(null);
    this.rebuildNodes();
    for (const d of this.drivers.values()) d.evacuateIfBlocked();
    this.emit('changed');
    this.emit('history', { canUndo: this.canUndo, canRedo: this.canRedo, action });
    if (this.ghost) this.reGhost();
    else this.refresh();
    return true;
  }

  // ------------------------------------------------------------ sprites

  spriteDefs() {
    return this.lib.defs.map((e) => ({ ...e.def }));
  }

  thumbnail(defId: string): string | null {
    const e = this.lib.byId.get(defId);
    if (!e) return null;
    let url = this.thumbs.get(defId);
    if (url === undefined) {
      url = bufferDataUrl(e.orient[0].frames[0]!);
      this.thumbs.set(defId, url);
    }
    return url || null;
  }

  placementOf(defId: string): 'floor' | 'surface' | 'wall' | undefined {
    return this.lib.byId.get(defId)?.def.placement;
  }

  isPlaceholder(defId: string): boolean {
    return this.lib.byId.get(defId)?.placeholder ?? true;
  }

  repaintFurniture(defId: string, buffer: PixelBuffer): boolean {
    const e = this.lib.byId.get(defId);
    if (!e || !repaintSprite(e, buffer)) return false;
    this.thumbs.delete(defId);
    for (const img of [e.orient[0], e.orient[1]]) {
      refreshTexture(img.frames[0]!);
      refreshTexture(img.ring);
    }
    if (this.placed.some((p) => p.defId === defId)) this.stage.requestRender();
    return true;
  }

  setFurnitureLook(defId: string, lookDefId: string | null): void {
    const e = this.lib.byId.get(defId);
    if (!e) return;
    const worn = this.looks.get(defId);
    if (!lookDefId) {
      if (worn) {
        this.repaintFurniture(defId, worn.own);
        this.looks.delete(defId);
      }
      return;
    }
    const look = this.lib.byId.get(lookDefId);
    const mine = e.orient[0].frames[0]!;
    const theirs = look?.orient[0].frames[0];
    if (!theirs || theirs.width !== mine.width || theirs.height !== mine.height) return;
    const own = worn?.own ?? cloneBuffer(mine);
    if (this.repaintFurniture(defId, cloneBuffer(theirs))) this.looks.set(defId, { own, look: lookDefId });
  }

  // ------------------------------------------------------------ edit mode

  setEditMode(on: boolean): void {
    if (on === this._editMode) return;
    this._editMode = on;
    if (!on) {
      this.cancelPlacement(false);
      this.select(null);
      this.canvas.removeAttribute('tabindex');
      this.canvas.removeAttribute('aria-label');
      this.canvas.classList.remove('sv-room-focus');
      if (document.activeElement === this.canvas) this.canvas.blur();
      this.lastDrop = null;
    } else {
      this.canvas.tabIndex = 0;
      this.canvas.classList.add('sv-room-focus');
    }
    this.canvas.style.cursor = '';
    for (const a of this.actors.values()) a.view.eventMode = on ? 'none' : 'static';
    this.gridSprite.visible = on || this.debug;
    this.refresh();
  }

  focusRoom(label?: string): void {
    if (!this._editMode) return;
    if (label) this.canvas.setAttribute('aria-label', label);
    this.canvas.focus({ preventScroll: true });
  }

  beginPlacement(defId: string, opts: { facing?: number } = {}): void {
    const def = this.lookup(defId);
    if (!def) {
      console.warn(`[iso] beginPlacement: unknown def ${defId}`);
      return;
    }
    this.setEditMode(true);
    this.cancelPlacement(true);
    this.select(null);
    let item: PlacedItem = { uid: '', defId, gx: 0, gy: 0, flip: false };
    const f = opts.facing ?? 0;
    if (f > 0 && f < facingCount(def)) item = withFacing(item, f);
    this.ghost = { item, ignore: new Set(), grab: { x: 0, y: 0 }, kind: 'new' };
    if (this.lastDrop?.kb && this.lastDrop.item.defId === defId) {
      const d = this.lastDrop.item;
      this.ghost.item = withFacing({ ...d, uid: '' }, itemFacing(item));
      this.kbGhost = true;
      this.renderGhost();
    } else {
      const p = this.lastPointer ?? isoProject(this.layout, this._size / 2, this._size / 2);
      this.updateGhost(p.x, p.y);
    }
  }

  beginMove(uid: string): void {
    const item = this.placed.find((p) => p.uid === uid);
    if (!item) return;
    this.setEditMode(true);
    this.cancelPlacement(true);
    this.startMove(item, { x: 0, y: 0 });
    const p = this.lastPointer ?? this.itemScreenPoint(item);
    this.updateGhost(p.x, p.y);
  }

  confirmPlacement(opts: { shift?: boolean } = {}): boolean {
    if (!this.ghost || this.dragMove) return false;
    const check = checkPlacement(this.ghost.item, this.lookup, this.placed, this._size, this.ghost.ignore);
    if (!check.ok) {
      this.emit('rejected', check.reason, this.placementOf(this.ghost.item.defId));
      this.shake(null);
      return false;
    }
    this.confirmGhost(!!opts.shift);
    return true;
  }

  cancelPlacement(silent = false): void {
    const g = this.ghost;
    if (!g) return;
    if (g.kind === 'move') {
      for (const uid of g.ignore) {
        const n = this.nodes.get(uid);
        if (n) n.sprite.visible = true;
      }
    }
    this.ghost = null;
    this.dragMove = false;
    this.touchPress = null;
    this.hideGhost();
    this.dropCaches();
    if (!silent) this.emit('cancelled');
    this.refresh();
  }

  turnCurrent(dir = 1): void {
    if (this.ghost) {
      const def = this.lookup(this.ghost.item.defId);
      const c = def ? turnCandidates(itemFacing(this.ghost.item), facingCount(def), dir) : [];
      if (c.length === 0) {
        this.emit('rejected', 'turn-same', def?.placement);
        this.shake(null);
        return;
      }
      this.ghost.item = withFacing(this.ghost.item, c[0]!);
      this.emit('turned', { ...this.ghost.item }, { skipped: false });
      this.reGhost();
      return;
    }
    const item = this.selected ? this.placed.find((p) => p.uid === this.selected) : undefined;
    if (!item) return;
    const r = turnItem(item, this.lookup, this.placed, this._size, dir);
    if (!r.ok) {
      this.emit('rejected', r.reason === 'same' ? 'turn-same' : `flip-${r.reason}`, this.placementOf(item.defId));
      this.shake(item.uid);
      return;
    }
    this.commitMove(item, r.item);
    this.emit('turned', { ...r.item }, { skipped: r.skipped });
  }

  flipCurrent(): void {
    this.turnCurrent(1);
  }

  removeSelected(): void {
    if (this.ghost || !this.selected) return;
    const item = this.placed.find((p) => p.uid === this.selected);
    if (!item) return;
    const carried = carriedItems(item.uid, this.placed);
    const gone = new Set([item.uid, ...carried.map((c) => c.uid)]);
    this.history.record(this.placed);
    const poofs: Array<{ tex: Texture; x: number; y: number }> = [];
    for (const uid of gone) {
      const n = this.nodes.get(uid);
      if (n && n.sprite.visible) poofs.push({ tex: n.sprite.texture, x: n.sprite.x, y: n.sprite.y });
    }
    this.placed = this.placed.filter((p) => !gone.has(p.uid));
    this.select(null);
    this.rebuildNodes();
    if (!this.suspended) for (const p of poofs) this.reward().poof(p.tex, p.x, p.y);
    for (const d of this.drivers.values()) d.evacuateIfBlocked();
    for (const c of carried) this.emit('removed', { ...c });
    this.emit('removed', { ...item });
    this.emit('changed');
    this.emit(
      'putAway',
      { ...item },
      carried.map((c) => ({ ...c })),
    );
    this.emit('history', { canUndo: this.canUndo, canRedo: this.canRedo });
    this.refresh();
  }

  /** Selects a placed piece (or nothing) as a click in edit mode would. */
  selectItem(uid: string | null): void {
    this.select(uid && this.placed.some((p) => p.uid === uid) ? uid : null);
    this.refresh();
  }

  clearSelection(): void {
    this.select(null);
    this.refresh();
  }

  ghostProblem(): string | null {
    if (!this.ghost) return null;
    const c = checkPlacement(this.ghost.item, this.lookup, this.placed, this._size, this.ghost.ignore);
    return c.ok ? null : (c.reason ?? 'blocked');
  }

  /** The ghost's candidate item (a copy), for checks and tests. */
  ghostItem(): PlacedItem | null {
    return this.ghost ? { ...this.ghost.item } : null;
  }

  nudge(key: NudgeKey): void {
    if (this.ghost) {
      if (this.dragMove) return;
      this.ghost.item = nudgeItem(this.ghost.item, key, this.lookup, this.placed, this._size, this.ghost.ignore);
      this.kbGhost = true;
      this.renderGhost();
      return;
    }
    const item = this.selected ? this.placed.find((p) => p.uid === this.selected) : undefined;
    if (!item) return;
    const ignore = new Set([item.uid, ...carriedItems(item.uid, this.placed).map((c) => c.uid)]);
    const next = nudgeItem(item, key, this.lookup, this.placed, this._size, ignore);
    if (same(next.gx, item.gx) && same(next.gy, item.gy) && same(next.wall, item.wall) && same(next.mountY, item.mountY)) {
      this.emit('rejected', 'outside', this.placementOf(item.defId));
      this.shake(item.uid);
      return;
    }
    const check = checkPlacement(next, this.lookup, this.placed, this._size, ignore);
    if (!check.ok) {
      this.emit('rejected', check.reason ?? 'overlap', this.placementOf(item.defId));
      this.shake(item.uid);
      return;
    }
    this.commitMove(item, next);
  }

  cycle(dir: number): boolean {
    const order = [...this.nodes.values()]
      .filter((n) => n.sprite.visible)
      .sort((a, b) => a.sprite.zIndex - b.sprite.zIndex)
      .map((n) => n.item.uid);
    let next: string | null;
    if (!this.selected) next = (dir > 0 ? order[0] : order[order.length - 1]) ?? null;
    else {
      const i = order.indexOf(this.selected) + (dir > 0 ? 1 : -1);
      next = order[i] ?? null;
    }
    this.select(next);
    this.refresh();
    return next !== null;
  }

  // ------------------------------------------------------------ cats

  private catWorld(): CatWorld {
    const room = this;
    return {
      get size() {
        return room._size;
      },
      get walk() {
        return room.walkGrid();
      },
      avoid: (d) => this.avoidFor(d),
      get napTiles() {
        return room.napTiles();
      },
      get perches() {
        return room.perchSpots();
      },
      get toys() {
        return room.toySpots();
      },
    };
  }

  addCat(actor: CatActor, opts: { enter?: 'spawn' | 'door' } = {}): void {
    if (this.leavers.has(actor.id)) this.removeCat(actor.id);
    if (this.drivers.has(actor.id)) return;
    actor.setExternal(true);
    actor.view.eventMode = this._editMode ? 'none' : 'static';
    const n = this._size;
    const walk = this.walkGrid();
    const taken = new Set([...this.drivers.values()].map((d) => d.tile.y * n + d.tile.x));
    const pickFrom = (tiles: Tile[]): Tile => {
      const free = tiles.filter((t) => !taken.has(t.y * n + t.x));
      const pool = free.length > 0 ? free : tiles;
      if (pool.length === 0) return { x: Math.floor(n / 2), y: Math.floor(n / 2) };
      return pool[Math.floor(this.rng() * pool.length)]!;
    };
    const open: Tile[] = [];
    for (let y = 0; y < n; y++) for (let x = 0; x < n; x++) if (walk[y * n + x]) open.push({ x, y });
    const driverRng = mulberry32(Math.floor(this.rng() * 4294967295));
    let driver: CatDriver;
    if (opts.enter === 'door') {
      const edge = open.filter((t) => t.x === n - 1 || t.y === n - 1);
      const tile = pickFrom(edge.length > 0 ? edge : open);
      const right = tile.x === n - 1 && (tile.y !== n - 1 || this.rng() < 0.5);
      const start = right ? { gx: n + 0.4, gy: tile.y + 0.5 } : { gx: tile.x + 0.5, gy: n + 0.4 };
      driver = new CatDriver(actor, this.catWorld(), driverRng, start);
      driver.enterFrom(start, tile);
    } else {
      const tile = pickFrom(open);
      driver = new CatDriver(actor, this.catWorld(), driverRng, { gx: tile.x + 0.5, gy: tile.y + 0.5 });
    }
    driver.perchTaken = (id) => [...this.drivers.values()].some((o) => o !== driver && o.perchId === id);
    driver.toyTaken = (uid) => [...this.drivers.values()].filter((o) => o !== driver && o.toyId === uid).length;
    if (this.homeCats.has(actor.id)) driver.home = () => windowSeat(this.placed, this._size, this.walkGrid());
    this.drivers.set(actor.id, driver);
    this.actors.set(actor.id, actor);
    this.items.addChild(actor.view);
    this.placeCat(driver);
    this.refresh();
  }

  removeCat(id: string, opts: { exit?: 'door'; onGone?: () => void } = {}): void {
    const driver = this.drivers.get(id);
    if (!driver) {
      opts.onGone?.();
      return;
    }
    if (opts.exit === 'door' && !this.destroyed && !this.suspended && !driver.leaving) {
      driver.leave();
      const actor = this.actors.get(id);
      if (actor) actor.view.eventMode = 'none';
      this.leavers.set(id, { start: this.now(), onGone: opts.onGone });
      this.refresh();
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
    this.refresh();
  }

  setCatHome(id: string, on: boolean): void {
    if (on) this.homeCats.add(id);
    else this.homeCats.delete(id);
    const d = this.drivers.get(id);
    if (d) d.home = on ? () => windowSeat(this.placed, this._size, this.walkGrid()) : null;
  }

  catHead(catId: string): { x: number; y: number } | null {
    const d = this.drivers.get(catId);
    const a = this.actors.get(catId);
    if (!d || !a || d.hidden) return null;
    const b = a.hitBounds();
    return { x: Math.round(b.x + b.width / 2), y: Math.round(b.y - 1) };
  }

  private placeCat(d: CatDriver): void {
    const a = this.actors.get(d.actor.id);
    if (!a) return;
    const p = isoProject(this.layout, d.gx, d.gy, d.z);
    a.placeAt(Math.round(p.x), Math.round(p.y), d.facing);
    a.view.visible = !d.hidden;
  }

  private finishLeavers(): void {
    for (const [id, l] of [...this.leavers]) {
      const d = this.drivers.get(id);
      if (!d || d.gone || this.now() - l.start >= LEAVE_WAIT_MS) this.removeCat(id);
    }
  }

  private avoidFor(driver: CatDriver): Set<number> {
    const n = this._size;
    const out = new Set<number>();
    for (const d of this.drivers.values()) {
      if (d === driver) continue;
      out.add(d.tile.y * n + d.tile.x);
      const t = d.targetTile;
      out.add(t.y * n + t.x);
    }
    const g = this.ghost;
    if (g) {
      const def = this.lookup(g.item.defId);
      if (def && !isWallDef(def)) {
        const r = itemRect(g.item, def);
        for (let y = r.y; y < r.y + r.d; y++)
          for (let x = r.x; x < r.x + r.w; x++) if (x >= 0 && y >= 0 && x < n && y < n) out.add(y * n + x);
      }
    }
    return out;
  }

  // ------------------------------------------------------------ effects

  private brew(): BrewFx {
    if (!this.brewFx) {
      this.brewFx = new BrewFx();
      this.brewFx.setReducedMotion(this.reducedMotion);
      this.view.addChild(this.brewFx.view);
    }
    return this.brewFx;
  }

  private reward(): RewardFx {
    if (!this.rewardFx) {
      this.rewardFx = new RewardFx();
      this.rewardFx.setReducedMotion(this.reducedMotion);
      this.view.addChild(this.rewardFx.view);
    }
    return this.rewardFx;
  }

  private machineNode(): Node | undefined {
    return [...this.nodes.values()].find((n) => n.item.defId === 'coffee_machine' && n.sprite.visible);
  }

  /** Where beans pop: the coffee machine's spout for its facing, or above the room's centre. */
  brewPoint(kind: 'pop' | 'sparkle'): { x: number; y: number } {
    const n = this.machineNode();
    if (!n) {
      const c = isoProject(this.layout, this._size / 2, this._size / 2);
      return { x: Math.round(c.x), y: Math.round(c.y - 12) };
    }
    const { x, y } = n.sprite;
    const w = n.img.frames[0]!.width;
    const h = n.img.frames[0]!.height;
    if (kind === 'sparkle') return { x: Math.round(x + w / 2), y: Math.round(y + 0.62 * h) };
    const a = Math.min(h - 4, 30);
    const f = effectiveFacing(n.item, n.entry.def);
    const p =
      f === 2
        ? { x: x + 21, y: y + a - 9 }
        : f === 3
          ? { x: x + w - 22, y: y + a - 9 }
          : f === 1
            ? { x: x + w - 12, y: y + a }
            : { x: x + 11, y: y + a };
    return { x: Math.round(p.x), y: Math.round(p.y) };
  }

  popBeans(n: number): void {
    if (!(n > 0) || this.destroyed || this.suspended) return;
    const p = this.brewPoint('pop');
    this.brew().pop(n, p.x, p.y);
    this.schedule();
  }

  sparkle(): void {
    if (this.destroyed || this.suspended) return;
    const p = this.brewPoint('sparkle');
    this.brew().sparkle(p.x, p.y);
    this.schedule();
  }

  cheerCat(catId: string, hearts: number, onLand: () => void = () => {}, opts: { ring?: boolean } = {}): void {
    if (this.suspended || !this.drivers.has(catId)) {
      onLand();
      return;
    }
    this.cheers.set(catId, { hearts, start: this.now(), onLand, ring: opts.ring !== false });
    this.schedule();
  }

  heartCat(catId: string): void {
    const head = this.catHead(catId);
    if (!head || this.suspended) return;
    this.reward().floatHearts(head.x, head.y, 1, false);
    this.schedule();
  }

  cheerItem(uid: string): void {
    const n = this.nodes.get(uid);
    if (!n || !n.sprite.visible || this.suspended) return;
    const w = n.sprite.width;
    this.reward().cheer(
      Math.round(n.sprite.x + w / 2),
      Math.round(n.sprite.y + n.sprite.height - 4),
      Math.min(26, Math.max(12, Math.round(0.6 * w))),
    );
    this.schedule();
  }

  setReducedMotion(on: boolean): void {
    this.reducedMotion = on;
    this.brewFx?.setReducedMotion(on);
    this.rewardFx?.setReducedMotion(on);
  }

  private landCheers(): void {
    for (const [id, c] of [...this.cheers]) {
      const d = this.drivers.get(id);
      const due = !d || !d.entering || !d.moving || this.now() - c.start >= CHEER_WAIT_MS;
      if (!due) continue;
      this.cheers.delete(id);
      const head = this.catHead(id);
      if (head) {
        if (c.ring) this.reward().cheer(head.x, head.y + 14, 15);
        this.reward().floatHearts(head.x, head.y, c.hearts);
      }
      c.onLand();
    }
  }

  // ------------------------------------------------------------ host

  opaqueRects(): Array<{ x: number; y: number; w: number; h: number }> {
    const ox = this.view.x;
    const oy = this.view.y;
    const out = this.silhouette.map((r) => ({ x: r.x + ox, y: r.y + oy, w: r.w, h: r.h }));
    for (const n of this.nodes.values())
      if (n.sprite.visible) out.push({ x: n.sprite.x + ox, y: n.sprite.y + oy, w: n.sprite.width, h: n.sprite.height });
    for (const [id, a] of this.actors) {
      if (this.drivers.get(id)?.hidden) continue;
      const b = a.hitBounds();
      out.push({ x: b.x + ox, y: b.y + oy, w: b.width, h: b.height });
    }
    return out;
  }

  pieceAtClient(clientX: number, clientY: number): boolean {
    const p = this.toRoom(clientX, clientY);
    return this.hitItem(p.x, p.y) !== null;
  }

  setTheme(style: CafeStyle | null): void {
    this.theme = style ? { ...style } : null;
    this.buildShell();
    this.refresh();
  }

  setSuspended(on: boolean): void {
    if (on === this.suspended) return;
    this.suspended = on;
    if (on) {
      for (const id of [...this.leavers.keys()]) this.removeCat(id);
      if (this.wakeTimer) clearTimeout(this.wakeTimer);
      this.wakeTimer = null;
      this.brewFx?.clear();
      this.rewardFx?.clear();
      for (const [id, c] of [...this.cheers]) {
        this.cheers.delete(id);
        c.onLand();
      }
      this.stage.setAnimating(false);
    } else this.refresh();
  }

  setDebug(on: boolean): void {
    this.debug = on;
    this.gridSprite.visible = this._editMode || on;
    this.drawDebug();
    this.stage.requestRender();
  }

  get debugMode(): boolean {
    return this.debug;
  }

  destroy(): void {
    if (this.destroyed) return;
    this.destroyed = true;
    if (this.wakeTimer) clearTimeout(this.wakeTimer);
    if (this.shakeTimer) clearTimeout(this.shakeTimer);
    this.offTick();
    this.canvas.removeEventListener('pointermove', this.onPointerMove);
    this.canvas.removeEventListener('pointerdown', this.onPointerDown);
    this.canvas.removeEventListener('contextmenu', this.onContextMenu);
    this.canvas.removeEventListener('pointerleave', this.onPointerLeave);
    window.removeEventListener('pointerup', this.onPointerUp);
    window.removeEventListener('keydown', this.onKeyDown);
    this.brewFx?.destroy();
    this.rewardFx?.destroy();
    this.cheers.clear();
    for (const id of [...this.drivers.keys()]) this.removeCat(id);
    this.view.destroy({ children: true });
    this.shell?.destroy();
    this.shell = null;
  }

  // ------------------------------------------------------------ internals: shell and nodes

  private buildShell(): void {
    this.shell?.destroy();
    this.shell = buildRoomTextures(this._size, this.colours, this.theme);
    this.shellSprite.texture = this.shell.room;
    this.gridSprite.texture = this.shell.grid;
    this.silhouette = silhouetteRows(this.shell.buffer, 16);
    this.dropCaches();
  }

  private dropCaches(): void {
    this.cacheWalk = null;
    this.cacheNaps = null;
    this.cachePerches = null;
    this.cacheToys = null;
  }

  private movingUid(): string | undefined {
    return this.ghost?.kind === 'move' ? this.ghost.item.uid : undefined;
  }

  private walkGrid(): WalkGrid {
    if (!this.cacheWalk) {
      const extra: Rect[] = [];
      const g = this.ghost;
      if (g) {
        const def = this.lookup(g.item.defId);
        if (def && def.placement === 'floor' && !def.walkable) extra.push(itemRect(g.item, def));
      }
      const moving = this.movingUid();
      const layout = moving ? this.placed.filter((p) => !this.ghost!.ignore.has(p.uid)) : this.placed;
      this.cacheWalk = buildWalkGrid(this.lookup, layout, this._size, extra);
      this.cacheNaps = null;
      this.cachePerches = null;
      this.cacheToys = null;
    }
    return this.cacheWalk;
  }

  private napTiles(): Tile[] {
    const w = this.walkGrid();
    return (this.cacheNaps ??= napTilesOf(this.lookup, this.placed, w, this._size));
  }

  private perchSpots(): PerchSpot[] {
    const w = this.walkGrid();
    return (this.cachePerches ??= perchSpots(this.lookup, this.placed, w, this._size, this.movingUid()));
  }

  private toySpots(): ToySpot[] {
    const w = this.walkGrid();
    return (this.cacheToys ??= toySpots(this.lookup, this.placed, w, this._size, this.movingUid(), toyIds));
  }

  private rebuildNodes(): void {
    for (const n of this.nodes.values()) n.sprite.destroy();
    this.nodes.clear();
    const now = this.now();
    for (const item of this.placed) {
      const entry = this.lib.byId.get(item.defId);
      if (!entry) continue;
      const img = entry.orient[orientIndex(item, entry.def)]!;
      const sprite = new Sprite(bufferTexture(img.frames[0]!));
      sprite.label = `item:${item.defId}`;
      sprite.eventMode = 'none';
      const node: Node = {
        item,
        entry,
        sprite,
        img,
        burst: { playing: false, frame: 0, elapsed: 0, nextAt: now + 20_000 + this.rng() * 20_000 },
        box: null as unknown as SortBox,
      };
      this.positionNode(node);
      if (this.ghost?.kind === 'move' && this.ghost.ignore.has(item.uid)) sprite.visible = false;
      this.items.addChild(sprite);
      this.nodes.set(item.uid, node);
    }
    this.dropCaches();
  }

  private anchorPoint(item: PlacedItem, entry: SpriteEntry): { x: number; y: number } {
    const def = entry.def;
    if (isWallDef(def)) {
      const wall = item.wall ?? 'right';
      const p = wallPoint(this.layout, wall, wall === 'left' ? item.gy : item.gx);
      return { x: Math.round(p.x), y: Math.round(p.y - mountHeight(item, def)) };
    }
    return isoPoint(this.layout, item.gx, item.gy, baseHeight(item, this.lookup, this.placed));
  }

  private positionNode(n: Node): void {
    const a = this.anchorPoint(n.item, n.entry);
    n.sprite.position.set(a.x - n.img.anchor.x, a.y - n.img.anchor.y);
    n.box = this.itemBox(n.item, n.entry, n.sprite.x, n.sprite.y, n.img);
  }

  private itemBox(item: PlacedItem, entry: SpriteEntry, sx: number, sy: number, img: PreparedImage): SortBox {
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
    const z0 = def.placement === 'surface' && item.on ? baseHeight(item, this.lookup, this.placed) : 0;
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

  private sortAll(): void {
    const boxes: Array<SortBox & { obj: Container }> = [];
    for (const n of this.nodes.values()) if (n.sprite.visible) boxes.push({ ...n.box, obj: n.sprite });
    for (const [id, d] of this.drivers) {
      const a = this.actors.get(id);
      if (!a || !a.view.visible) continue;
      const b = a.hitBounds();
      const box: SortBox & { obj: Container } = {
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
      boxes.push(box);
    }
    if (this.ghost && this.ghostSprite.visible) {
      const entry = this.lib.byId.get(this.ghost.item.defId);
      if (entry) {
        const img = entry.orient[orientIndex(this.ghost.item, entry.def)]!;
        boxes.push({
          ...this.itemBox(this.ghost.item, entry, this.ghostSprite.x, this.ghostSprite.y, img),
          id: '#ghost',
          obj: this.ghostSprite,
        });
      }
    }
    depthSort(boxes).forEach((b, i) => {
      b.obj.zIndex = i + 1;
    });
  }

  // ------------------------------------------------------------ tick and scheduling

  private tick(dt: number): void {
    if (this.destroyed) return;
    if (this.suspended) {
      this.schedule();
      return;
    }
    for (const d of this.drivers.values()) {
      d.update(dt);
      this.placeCat(d);
    }
    this.finishLeavers();
    this.advanceBursts(dt);
    this.brewFx?.update(dt);
    this.landCheers();
    this.rewardFx?.update(dt);
    this.sortAll();
    this.drawDebug();
    this.schedule();
  }

  private advanceBursts(dt: number): void {
    const now = this.now();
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
          b.nextAt = now + 20_000 + this.rng() * 20_000;
        }
      }
      n.sprite.texture = bufferTexture(frames[b.frame]!);
    }
  }

  private schedule(): void {
    if (this.destroyed) return;
    if (this.wakeTimer) clearTimeout(this.wakeTimer);
    this.wakeTimer = null;
    if (this.suspended) {
      this.stage.setAnimating(false);
      return;
    }
    const now = this.now();
    let next = Infinity;
    let busy =
      this.cheers.size > 0 ||
      (this.brewFx?.active ?? false) ||
      (this.rewardFx?.active ?? false) ||
      this.leavers.size > 0 ||
      this.shakeTimer !== null;
    for (const n of this.nodes.values()) {
      if (n.img.frames.length <= 1) continue;
      if (n.burst.playing) busy = true;
      else next = Math.min(next, n.burst.nextAt - now);
    }
    for (const d of this.drivers.values()) {
      if (d.needsTicks()) busy = true;
      next = Math.min(next, d.actor.msUntilChange());
    }
    if (busy) {
      this.stage.setAnimating(true);
      return;
    }
    this.stage.setAnimating(false);
    if (Number.isFinite(next)) this.wakeTimer = setTimeout(() => this.stage.setAnimating(true), Math.max(0, next) + 1);
  }

  private refresh(): void {
    if (this.destroyed) return;
    for (const d of this.drivers.values()) {
      d.syncPerch();
      this.placeCat(d);
    }
    this.sortAll();
    this.drawSelection();
    this.drawDebug();
    this.schedule();
    this.stage.requestRender();
  }

  // ------------------------------------------------------------ selection, ghost

  private select(uid: string | null): void {
    if (uid === this.selected) return;
    this.selected = uid;
    const item = uid ? this.placed.find((p) => p.uid === uid) : undefined;
    this.emit('select', item ? { ...item } : null);
  }

  private drawSelection(): void {
    const n = this.selected ? this.nodes.get(this.selected) : undefined;
    const show = !!n && this._editMode && n.sprite.visible && !(this.ghost?.kind === 'move' && this.ghost.ignore.has(n.item.uid));
    this.selRing.visible = show;
    if (show && n) {
      this.selRing.texture = bufferTexture(n.img.ring);
      this.selRing.tint = this.colours.highlight;
      this.selRing.position.set(n.sprite.x - 1, n.sprite.y - 1);
    }
  }

  private startMove(item: PlacedItem, grab: { x: number; y: number }): void {
    const carried = carriedItems(item.uid, this.placed);
    this.ghost = {
      item: { ...item },
      ignore: new Set([item.uid, ...carried.map((c) => c.uid)]),
      grab,
      kind: 'move',
      origin: { ...item },
    };
    for (const uid of this.ghost.ignore) {
      const n = this.nodes.get(uid);
      if (n) n.sprite.visible = false;
    }
    this.select(item.uid);
  }

  private updateGhost(x: number, y: number): void {
    if (!this.ghost) return;
    this.ghost.item = placementFromPointer(
      this.layout,
      this.ghost.item,
      x,
      y,
      this.lookup,
      this.placed,
      this.ghost.ignore,
      this.ghost.grab,
    );
    this.kbGhost = false;
    this.renderGhost();
  }

  private reGhost(): void {
    const g = this.ghost;
    if (!g) return;
    if (this.kbGhost) {
      if (g.item.on && !this.placed.some((p) => p.uid === g.item.on)) delete g.item.on;
      this.renderGhost();
      return;
    }
    const p = this.lastPointer ?? this.itemScreenPoint(g.item);
    this.updateGhost(p.x, p.y);
  }

  private itemScreenPoint(item: PlacedItem): { x: number; y: number } {
    const def = this.lookup(item.defId);
    if (!def) return isoProject(this.layout, this._size / 2, this._size / 2);
    if (isWallDef(def)) {
      const [a, b] = wallSpan(item, def);
      const p = wallPoint(this.layout, item.wall ?? 'right', (a + b) / 2);
      return { x: p.x, y: p.y - 20 };
    }
    const r = itemRect(item, def);
    return isoProject(this.layout, r.x + r.w / 2, r.y + r.d / 2, baseHeight(item, this.lookup, this.placed));
  }

  private renderGhost(): void {
    const g = this.ghost;
    if (!g) return;
    const entry = this.lib.byId.get(g.item.defId);
    if (!entry) return;
    const check = checkPlacement(g.item, this.lookup, this.placed, this._size, g.ignore);
    const img = entry.orient[orientIndex(g.item, entry.def)]!;
    const a = this.anchorPoint(g.item, entry);
    const look = check.ok ? GHOST_OK : GHOST_BAD;
    this.ghostSprite.texture = bufferTexture(img.frames[0]!);
    this.ghostSprite.position.set(a.x - img.anchor.x, a.y - img.anchor.y);
    this.ghostSprite.tint = look.tint;
    this.ghostSprite.alpha = look.alpha;
    this.ghostSprite.visible = true;
    this.ghostRing.texture = bufferTexture(img.ring);
    this.ghostRing.tint = check.ok ? this.colours.valid : this.colours.invalid;
    this.ghostRing.position.set(this.ghostSprite.x - 1, this.ghostSprite.y - 1);
    this.ghostRing.visible = true;
    const blocker = check.blocker ? this.nodes.get(check.blocker) : undefined;
    this.blockRing.visible = !!blocker;
    if (blocker) {
      this.blockRing.texture = bufferTexture(blocker.img.ring);
      this.blockRing.tint = this.colours.invalid;
      this.blockRing.position.set(blocker.sprite.x - 1, blocker.sprite.y - 1);
    }
    this.drawFootprint(g.item, entry, check.ok);
    this.drawHints(g);
    this.dropCaches();
    for (const d of this.drivers.values()) d.evacuateIfBlocked();
    this.refresh();
    if (this.events.hasListeners('ghost')) {
      const top = this.toClient(this.ghostSprite.x + this.ghostSprite.width / 2, this.ghostSprite.y);
      const bottom = this.toClient(this.ghostSprite.x + this.ghostSprite.width / 2, this.ghostSprite.y + this.ghostSprite.height);
      this.emit('ghost', { x: top.x, y: top.y, bottom: bottom.y, valid: check.ok });
    }
  }

  private hideGhost(): void {
    if (this.shakeTimer) clearTimeout(this.shakeTimer);
    this.shakeTimer = null;
    this.ghostSprite.visible = false;
    this.ghostRing.visible = false;
    this.blockRing.visible = false;
    this.footprint.clear();
    this.hints.clear();
    this.emit('ghost', null);
  }

  private drawFootprint(item: PlacedItem, entry: SpriteEntry, ok: boolean): void {
    const g = this.footprint;
    g.clear();
    const colour = ok ? this.colours.valid : this.colours.invalid;
    const def = entry.def;
    if (isWallDef(def)) {
      const [a, b] = wallSpan(item, def);
      const wall = item.wall ?? 'right';
      const p0 = wallPoint(this.layout, wall, a);
      const p1 = wallPoint(this.layout, wall, b);
      g.poly([p0.x, p0.y, p1.x, p1.y, p1.x, p1.y - 3, p0.x, p0.y - 3]).fill({ color: colour, alpha: 0.6 });
      return;
    }
    const r = itemRect(item, def);
    const z = baseHeight(item, this.lookup, this.placed);
    const c = [
      isoProject(this.layout, r.x, r.y, z),
      isoProject(this.layout, r.x + r.w, r.y, z),
      isoProject(this.layout, r.x + r.w, r.y + r.d, z),
      isoProject(this.layout, r.x, r.y + r.d, z),
    ];
    g.poly(c.flatMap((p) => [p.x, p.y])).fill({ color: colour, alpha: 0.4 });
  }

  private drawHints(ghost: Ghost): void {
    const g = this.hints;
    g.clear();
    const def = this.lookup(ghost.item.defId);
    if (!def || def.placement !== 'surface') return;
    for (const host of this.placed) {
      if (ghost.ignore.has(host.uid)) continue;
      const hd = this.lookup(host.defId);
      if (!hd || hd.placement !== 'floor' || !(hd.surfaceHeight && hd.surfaceHeight > 0)) continue;
      const r = itemRect(host, hd);
      const covered = new Set<string>();
      for (const p of this.placed) {
        if (p.on !== host.uid || ghost.ignore.has(p.uid)) continue;
        const pd = this.lookup(p.defId);
        if (!pd) continue;
        const pr = itemRect(p, pd);
        for (let y = pr.y; y < pr.y + pr.d; y++) for (let x = pr.x; x < pr.x + pr.w; x++) covered.add(`${x},${y}`);
      }
      const alpha = ghost.item.on === host.uid ? 0.55 : 0.35;
      for (let y = r.y; y < r.y + r.d; y++) {
        for (let x = r.x; x < r.x + r.w; x++) {
          if (covered.has(`${x},${y}`)) continue;
          const z = hd.surfaceHeight;
          const c = [
            isoProject(this.layout, x, y, z),
            isoProject(this.layout, x + 1, y, z),
            isoProject(this.layout, x + 1, y + 1, z),
            isoProject(this.layout, x, y + 1, z),
          ];
          g.poly(c.flatMap((p) => [p.x, p.y])).fill({ color: this.colours.valid, alpha });
          const i = [
            isoProject(this.layout, x + 0.08, y + 0.08, z),
            isoProject(this.layout, x + 0.92, y + 0.08, z),
            isoProject(this.layout, x + 0.92, y + 0.92, z),
            isoProject(this.layout, x + 0.08, y + 0.92, z),
          ];
          g.poly(i.flatMap((p) => [p.x, p.y])).stroke({ color: this.colours.valid, alpha: 0.9, width: 1 });
        }
      }
    }
  }

  private confirmGhost(shift: boolean): void {
    const g = this.ghost!;
    if (g.kind === 'move') {
      const origin = g.origin ?? this.placed.find((p) => p.uid === g.item.uid);
      this.ghost = null;
      this.dragMove = false;
      this.touchPress = null;
      this.hideGhost();
      if (!origin || !this.placed.some((p) => p.uid === origin.uid)) {
        this.refresh();
        return;
      }
      this.commitMove(origin, g.item);
      return;
    }
    const def = this.lookup(g.item.defId)!;
    const item: PlacedItem = { ...g.item, uid: newUid(this.rng) };
    if (!isWallDef(def)) delete item.wall;
    if (!item.on) delete item.on;
    const kb = this.kbGhost;
    this.ghost = null;
    this.hideGhost();
    this.lastDrop = { item: { ...item }, kb };
    this.history.record(this.placed);
    this.placed.push(item);
    this.rebuildNodes();
    const node = this.nodes.get(item.uid);
    if (node && !this.suspended) this.reward().settle(node.sprite);
    this.select(item.uid);
    for (const d of this.drivers.values()) d.evacuateIfBlocked();
    this.emit('placed', { ...item }, { shift });
    this.emit('changed');
    this.emit('history', { canUndo: this.canUndo, canRedo: this.canRedo });
    this.refresh();
    if (toyIds.includes(item.defId)) for (const d of this.drivers.values()) d.noticeToy(item.uid);
  }

  private commitMove(old: PlacedItem, next: PlacedItem): void {
    const carried = carriedItems(old.uid, this.placed);
    if (positionChanged(old, next)) {
      this.history.record(this.placed);
      this.emit('history', { canUndo: true, canRedo: this.canRedo });
    }
    const moved = carryItems(old, next, carried, this.lookup);
    const item = { ...next };
    if (!item.on) delete item.on;
    const byUid = new Map([[item.uid, item], ...moved.map((m) => [m.uid, m] as const)]);
    this.placed = this.placed.map((p) => byUid.get(p.uid) ?? p);
    this.rebuildNodes();
    this.select(item.uid);
    for (const d of this.drivers.values()) d.evacuateIfBlocked();
    this.emit('moved', { ...item });
    for (const m of moved) this.emit('moved', { ...m });
    this.emit('changed');
    this.refresh();
  }

  private shake(uid: string | null): void {
    if (this.reducedMotion || this.suspended || this.destroyed) return;
    const targets: Container[] = uid
      ? [this.nodes.get(uid)?.sprite].filter((s): s is Sprite => !!s)
      : [this.ghostSprite, this.ghostRing];
    if (targets.length === 0) return;
    const base = targets.map((t) => t.x);
    let k = 0;
    const step = () => {
      targets.forEach((t, i) => {
        if (!t.destroyed) t.x = base[i]! + (SHAKE[k] ?? 0);
      });
      this.stage.requestRender();
      k++;
      if (k < SHAKE.length) this.shakeTimer = setTimeout(step, 45);
      else this.shakeTimer = null;
    };
    step();
  }

  // ------------------------------------------------------------ pointer and keys

  private toRoom(clientX: number, clientY: number): { x: number; y: number } {
    const rect = this.canvas.getBoundingClientRect();
    const world = this.stage.world;
    const p = clientToRoom(
      clientX,
      clientY,
      rect,
      { width: this.canvas.width, height: this.canvas.height },
      this.stage.size.scale,
      { x: world.x, y: world.y },
    );
    return { x: p.x - this.view.x, y: p.y - this.view.y };
  }

  private toClient(x: number, y: number): { x: number; y: number } {
    const rect = this.canvas.getBoundingClientRect();
    const s = this.stage.size.scale;
    const kx = rect.width / Math.max(1, this.canvas.width);
    const ky = rect.height / Math.max(1, this.canvas.height);
    return {
      x: rect.left + ((x + this.view.x) * s + this.stage.world.x) * kx,
      y: rect.top + ((y + this.view.y) * s + this.stage.world.y) * ky,
    };
  }

  private hitItem(x: number, y: number): string | null {
    const order = [...this.nodes.values()].filter((n) => n.sprite.visible).sort((a, b) => b.sprite.zIndex - a.sprite.zIndex);
    for (const n of order) {
      const fx = Math.floor(x - n.sprite.x);
      const fy = Math.floor(y - n.sprite.y);
      const frame = n.img.frames[n.burst.frame] ?? n.img.frames[0]!;
      if (frame.alpha(fx, fy) > 0) return n.item.uid;
    }
    return null;
  }

  private onGhost(x: number, y: number): boolean {
    const g = this.ghost;
    if (!g) return false;
    const entry = this.lib.byId.get(g.item.defId);
    if (entry) {
      const img = entry.orient[orientIndex(g.item, entry.def)]!;
      if (img.frames[0]!.alpha(Math.floor(x - this.ghostSprite.x), Math.floor(y - this.ghostSprite.y)) > 0) return true;
    }
    const c = placementFromPointer(this.layout, g.item, x, y, this.lookup, this.placed, g.ignore, g.grab);
    return c.gx === g.item.gx && c.gy === g.item.gy && same(c.wall, g.item.wall) && same(c.on, g.item.on);
  }

  private readonly onPointerMove = (e: PointerEvent): void => {
    const p = this.toRoom(e.clientX, e.clientY);
    if (this.ghost) {
      if (e.pointerType === 'touch' && !this.dragMove) {
        const t = this.touchPress;
        if (!t || t.pointerId !== e.pointerId) return;
        if (!t.moved && Math.hypot(p.x - t.x, p.y - t.y) < DRAG_THRESHOLD) return;
        t.moved = true;
      }
      this.lastPointer = p;
      this.updateGhost(p.x, p.y);
      return;
    }
    this.lastPointer = p;
    if (!this._editMode) return;
    const pr = this.press;
    if (pr && pr.pointerId === e.pointerId && Math.hypot(p.x - pr.x, p.y - pr.y) >= DRAG_THRESHOLD) {
      const item = this.placed.find((q) => q.uid === pr.uid);
      this.press = null;
      if (!item) return;
      const def = this.lookup(item.defId);
      let grab = { x: 0, y: 0 };
      if (def && def.placement === 'floor') {
        const g = screenToGrid(this.layout, pr.x, pr.y, 0);
        const { w, d } = footprintSize(def, (itemFacing(item) & 1) === 1);
        grab = { x: g.x - (item.gx + w / 2), y: g.y - (item.gy + d / 2) };
      }
      this.startMove(item, grab);
      this.dragMove = true;
      this.updateGhost(p.x, p.y);
      return;
    }
    this.canvas.style.cursor = this.hitItem(p.x, p.y) ? 'grab' : '';
  };

  private readonly onPointerDown = (e: PointerEvent): void => {
    if (e.button !== 0) return;
    const p = this.toRoom(e.clientX, e.clientY);
    this.lastPointer = p;
    if (this.ghost && !this.dragMove) {
      e.preventDefault();
      if (e.pointerType === 'touch') {
        const on = this.onGhost(p.x, p.y);
        this.touchPress = { x: p.x, y: p.y, pointerId: e.pointerId, onGhost: on, moved: false };
        if (!on) this.updateGhost(p.x, p.y);
        return;
      }
      this.updateGhost(p.x, p.y);
      this.confirmPlacement({ shift: e.shiftKey });
      return;
    }
    if (!this.ghost && this._editMode) {
      const uid = this.hitItem(p.x, p.y);
      this.select(uid);
      this.press = uid ? { x: p.x, y: p.y, uid, pointerId: e.pointerId } : null;
      this.refresh();
    }
  };

  private readonly onPointerUp = (e: PointerEvent): void => {
    this.press = null;
    const t = this.touchPress;
    if (t && t.pointerId === e.pointerId) {
      this.touchPress = null;
      if (t.onGhost && !t.moved && !this.dragMove) {
        this.confirmPlacement({ shift: e.shiftKey });
        return;
      }
    }
    if (this.dragMove && this.ghost) {
      const p = this.toRoom(e.clientX, e.clientY);
      this.dragMove = false;
      this.updateGhost(p.x, p.y);
      const check = checkPlacement(this.ghost.item, this.lookup, this.placed, this._size, this.ghost.ignore);
      if (check.ok) this.confirmGhost(e.shiftKey);
      else {
        const uid = this.ghost.item.uid;
        const kind = this.placementOf(this.ghost.item.defId);
        this.cancelPlacement(false);
        this.emit('rejected', check.reason, kind);
        this.shake(uid);
      }
    }
  };

  private readonly onContextMenu = (e: Event): void => {
    if (this._editMode || this.ghost) {
      e.preventDefault();
      if (this.ghost) this.cancelPlacement(false);
    }
  };

  private readonly onPointerLeave = (): void => {
    this.canvas.style.cursor = '';
  };

  private readonly onKeyDown = (e: KeyboardEvent): void => {
    if (this.destroyed) return;
    const action = editKeyAction(e, {
      editMode: this._editMode,
      ghost: this.ghost !== null,
      selected: this.selected !== null,
      canvas: this.canvas,
    });
    if (!action) return;
    switch (action.kind) {
      case 'undo':
        this.undo();
        break;
      case 'redo':
        this.redo();
        break;
      case 'cancel':
        this.cancelPlacement(false);
        break;
      case 'deselect':
        this.clearSelection();
        break;
      case 'turn':
        this.turnCurrent(action.dir);
        break;
      case 'remove':
        this.removeSelected();
        break;
      case 'nudge':
        this.nudge(action.key);
        break;
      case 'place':
        this.confirmPlacement({ shift: action.shift });
        break;
      case 'cycle':
        if (!this.cycle(action.dir)) return;
        break;
    }
    e.preventDefault();
  };

  private drawDebug(): void {
    const g = this.debugG;
    g.clear();
    if (!this.debug) return;
    const n = this._size;
    const walk = this.walkGrid();
    for (let y = 0; y < n; y++) {
      for (let x = 0; x < n; x++) {
        if (walk[y * n + x]) continue;
        const c = [
          isoProject(this.layout, x, y),
          isoProject(this.layout, x + 1, y),
          isoProject(this.layout, x + 1, y + 1),
          isoProject(this.layout, x, y + 1),
        ];
        g.poly(c.flatMap((p) => [p.x, p.y])).fill({ color: this.colours.invalid, alpha: 0.35 });
      }
    }
    for (const t of this.napTiles()) {
      const p = isoPoint(this.layout, t.x + 0.5, t.y + 0.5);
      g.rect(p.x - 1, p.y - 1, 3, 3).fill({ color: this.colours.valid });
    }
    for (const d of this.drivers.values()) {
      if (!d.path) continue;
      const pts = [
        isoProject(this.layout, d.gx, d.gy),
        ...d.path.slice(d.pathIdx).map((t) => isoProject(this.layout, t.x + 0.5, t.y + 0.5)),
      ];
      g.moveTo(pts[0]!.x, pts[0]!.y);
      for (const p of pts.slice(1)) g.lineTo(p.x, p.y);
      g.stroke({ color: this.colours.highlight, alpha: 0.9, width: 1 });
    }
    for (const node of this.nodes.values()) {
      const a = this.anchorPoint(node.item, node.entry);
      g.rect(a.x - 2, a.y, 5, 1).fill({ color: this.colours.highlight });
      g.rect(a.x, a.y - 2, 1, 5).fill({ color: this.colours.highlight });
      g.rect(a.x, a.y, 1, 1).fill({ color: this.colours.outline });
    }
  }

  /** Where a tile's centre is on screen (room pixels), for tests and tools. */
  tilePoint(gx: number, gy: number, z = 0): { x: number; y: number } {
    return isoProject(this.layout, gx, gy, z);
  }

  /** Client coordinates of a room pixel. */
  clientPoint(x: number, y: number): { x: number; y: number } {
    return this.toClient(x, y);
  }

  nearestOpen(t: Tile): Tile | null {
    return nearestOpenTile(this.walkGrid(), this._size, t);
  }
}

function cloneBuffer(b: PixelBuffer): PixelBuffer {
  const C = b.constructor as new (w: number, h: number, d?: Uint8ClampedArray) => PixelBuffer;
  return new C(b.width, b.height, new Uint8ClampedArray(b.data));
}

function newUid(rng: Rng): string {
  const c = (globalThis as { crypto?: { randomUUID?: () => string } }).crypto;
  if (c?.randomUUID) return c.randomUUID();
  let tail = '';
  for (let i = 0; i < 8; i++) tail += Math.floor(rng() * 36).toString(36);
  return `item-${Date.now().toString(36)}-${tail}`;
}
