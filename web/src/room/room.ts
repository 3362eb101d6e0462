// The café room on the pixel stage: the painted shell, the placed furniture in
// depth order, the cats walking between pieces, idle animations and effects,
// and edit mode (placing from the shop, picking up and moving, turning,
// nudging, putting away, undo and redo). It reports every change through
// events and never saves anything itself; it sleeps the stage when nothing moves.
// Each of those jobs is a part of its own; this class holds them together.
import { Container, Graphics, Sprite } from 'pixi.js';
import { Emitter } from '../core/events';
import {
  checkPlacement,
  isoProject,
  pruneToSize,
  roomLayout,
  type NudgeKey,
  type RoomLayout,
} from '../game/rules/placement/geometry';
import type { Tile } from '../game/rules/placement/walk';
import type { CafeStyle, PlacedItem } from '../game/save/cafe';
import type { CatActor } from '../stage/catActor';
import type { PixelBuffer } from '../stage/pixelBuffer';
import { mulberry32, type Rng } from '../stage/random';
import type { Stage } from '../stage/stage';
import { CatPopulation } from './catPopulation';
import { RoomState } from './context';
import { drawDebug } from './debugOverlay';
import { drawDebugMarks } from '../stage/debugMarks';
import { EditController } from './editController';
import { EditMarks } from './editMarks';
import type { RoomEvent, RoomEventMap } from './events';
import { FurnitureLayer } from './furniture';
import { RoomEffects } from './roomEffects';
import { silhouetteRows, type SilhouetteRect } from './walls';
import { buildRoomTextures, type RoomTextures } from './wallTextures';
import { buildSpriteLibrary, type SpriteLibrary } from './sprites';
import { decodeImage } from './textures';

export type { RoomEvent, RoomEventMap } from './events';

export interface RoomOptions {
  stage: Stage;
  size: number;
  placed?: readonly PlacedItem[];
  rng?: Rng;
  now?: () => number;
}

export async function createRoom(opts: RoomOptions): Promise<IsoRoom> {
  const lib = await buildSpriteLibrary({ decode: decodeImage });
  return new IsoRoom(opts, lib);
}

export class IsoRoom {
  readonly view = new Container({ label: 'iso-room' });
  readonly stage: Stage;
  readonly lib: SpriteLibrary;
  private readonly room: RoomState;
  private readonly furniture: FurnitureLayer;
  private readonly fx: RoomEffects;
  private readonly cats: CatPopulation;
  private readonly marks: EditMarks;
  private readonly edit: EditController;
  private readonly events = new Emitter<RoomEventMap>('iso');
  private theme: CafeStyle | null = null;
  private shell: RoomTextures | null = null;
  private silhouette: SilhouetteRect[] = [];
  /** The silhouette where the view stands, kept until the shell or the view's place changes. */
  private placedSilhouette: { ox: number; oy: number; rects: SilhouetteRect[] } | null = null;
  private shellVersion = 0;
  private readonly shellSprite = new Sprite();
  private readonly gridSprite = new Sprite();
  private readonly overlay = new Container({ label: 'iso-overlay' });
  private readonly debugG = new Graphics();
  private debug = false;
  private wakeTimer: ReturnType<typeof setTimeout> | null = null;
  private readonly offTick: () => void;

  constructor(opts: RoomOptions, lib: SpriteLibrary) {
    this.stage = opts.stage;
    this.lib = lib;
    const room = new RoomState({
      view: this.view,
      stage: opts.stage,
      lib,
      size: opts.size,
      rng: opts.rng ?? mulberry32(1379399),
      now: opts.now ?? (() => performance.now()),
      events: this.events,
      hooks: { rebuild: () => this.rebuild(), refresh: () => this.refresh(), schedule: () => this.schedule() },
    });
    this.room = room;
    this.furniture = new FurnitureLayer(room);
    this.fx = new RoomEffects(room, this.furniture);
    this.cats = new CatPopulation(room, this.fx, {
      layer: this.furniture.items,
      ghost: () => this.edit.ghost,
      editing: () => this.edit.editMode,
    });
    this.marks = new EditMarks(room, this.furniture);
    this.overlay.addChild(...this.marks.overlayParts, this.debugG);
    this.view.addChild(this.shellSprite, this.gridSprite, this.marks.footprint, this.furniture.items, this.overlay);
    this.view.eventMode = 'passive';
    for (const c of [this.shellSprite, this.gridSprite, this.marks.footprint, this.overlay]) c.eventMode = 'none';
    this.furniture.items.addChild(this.marks.ghostSprite);
    this.gridSprite.visible = false;
    room.placed = pruneToSize(
      room.lookup,
      (opts.placed ?? []).map((p) => ({ ...p })),
      room.size,
    );
    this.edit = new EditController(room, {
      furniture: this.furniture,
      cats: this.cats,
      fx: this.fx,
      marks: this.marks,
      showGrid: (on) => (this.gridSprite.visible = on || this.debug),
    });
    this.buildShell();
    this.rebuild();
    this.offTick = this.stage.onTick((dt) => this.tick(dt));
    this.refresh();
  }

  // ------------------------------------------------------------ reads

  get baseWidth(): number {
    return this.room.layout.width;
  }
  get baseHeight(): number {
    return this.room.layout.height;
  }
  get size(): number {
    return this.room.size;
  }
  get editMode(): boolean {
    return this.edit.editMode;
  }
  get placing(): boolean {
    return this.edit.ghost !== null;
  }
  get dragging(): boolean {
    return this.edit.dragging;
  }
  get roomLayout(): RoomLayout {
    return { ...this.room.layout };
  }
  get canUndo(): boolean {
    return this.edit.canUndo;
  }
  get canRedo(): boolean {
    return this.edit.canRedo;
  }
  get spriteErrors(): string[] {
    return [...this.lib.errors];
  }
  get selection(): string | null {
    return this.edit.selection;
  }
  get catIds(): string[] {
    return this.cats.ids;
  }
  get debugMode(): boolean {
    return this.debug;
  }

  on<K extends RoomEvent>(event: K, fn: (...args: RoomEventMap[K]) => void): () => void {
    return this.events.on(event, fn);
  }

  // ------------------------------------------------------------ layout

  setSize(n: number): void {
    const room = this.room;
    if (n === room.size || room.destroyed) return;
    this.edit.cancelPlacement(true);
    room.size = n;
    room.layout = roomLayout(n);
    this.buildShell();
    const before = room.placed;
    room.placed = pruneToSize(room.lookup, before, n);
    const kept = new Set(room.placed.map((p) => p.uid));
    const dropped = before.filter((p) => !kept.has(p.uid));
    this.edit.dropMissingSelection(false);
    this.rebuild();
    this.edit.clearHistory();
    this.cats.clampTo(n);
    this.cats.dropCaches();
    this.cats.evacuate();
    for (const p of dropped) room.emit('removed', { ...p });
    room.emit('changed');
    this.refresh();
  }

  setPlaced(items: readonly PlacedItem[]): void {
    const room = this.room;
    this.edit.cancelPlacement(true);
    room.placed = pruneToSize(
      room.lookup,
      items.map((p) => ({ ...p })),
      room.size,
    );
    // Quietly: a layout handed in from outside reports nothing back.
    this.edit.dropMissingSelection(true);
    this.rebuild();
    this.edit.clearHistory();
    this.cats.evacuate();
    this.refresh();
  }

  getPlaced(): PlacedItem[] {
    return this.room.placed.map((p) => ({ ...p }));
  }

  canPlace(item: PlacedItem) {
    const room = this.room;
    return checkPlacement(item, room.lookup, room.placed, room.size, new Set([item.uid]));
  }

  setTheme(style: CafeStyle | null): void {
    this.theme = style ? { ...style } : null;
    this.buildShell();
    this.refresh();
  }

  // ------------------------------------------------------------ sprites

  spriteDefs() {
    return this.lib.defs.map((e) => ({ ...e.def }));
  }
  thumbnail(defId: string): string | null {
    return this.furniture.thumbnail(defId);
  }
  placementOf(defId: string): 'floor' | 'surface' | 'wall' | undefined {
    return this.room.placementOf(defId);
  }
  /** Which way the piece's drawn front looks on screen (left unless its art says otherwise). */
  frontOf(defId: string): 'left' | 'right' {
    return this.room.frontOf(defId) ?? 'left';
  }
  isPlaceholder(defId: string): boolean {
    return this.lib.byId.get(defId)?.placeholder ?? true;
  }
  repaintFurniture(defId: string, buffer: PixelBuffer): boolean {
    return this.furniture.repaint(defId, buffer);
  }
  setFurnitureLook(defId: string, lookDefId: string | null): void {
    this.furniture.setLook(defId, lookDefId);
  }

  // ------------------------------------------------------------ edit mode

  setEditMode(on: boolean): void {
    this.edit.setEditMode(on);
  }
  focusRoom(label?: string): void {
    this.edit.focusRoom(label);
  }
  beginPlacement(defId: string, opts: { facing?: number } = {}): void {
    this.edit.beginPlacement(defId, opts);
  }
  beginMove(uid: string): void {
    this.edit.beginMove(uid);
  }
  confirmPlacement(opts: { shift?: boolean } = {}): boolean {
    return this.edit.confirmPlacement(opts);
  }
  cancelPlacement(silent = false): void {
    this.edit.cancelPlacement(silent);
  }
  turnCurrent(dir = 1): void {
    this.edit.turnCurrent(dir);
  }
  flipCurrent(): void {
    this.edit.turnCurrent(1);
  }
  removeSelected(): void {
    this.edit.removeSelected();
  }
  /** Selects a placed piece (or nothing) as a click in edit mode would. */
  selectItem(uid: string | null): void {
    this.edit.selectItem(uid);
  }
  clearSelection(): void {
    this.edit.clearSelection();
  }
  ghostProblem(): string | null {
    return this.edit.ghostProblem();
  }
  /** The ghost's candidate item (a copy), for checks and tests. */
  ghostItem(): PlacedItem | null {
    const g = this.edit.ghost;
    return g ? { ...g.item } : null;
  }
  nudge(key: NudgeKey): void {
    this.edit.nudge(key);
  }
  cycle(dir: number): boolean {
    return this.edit.cycle(dir);
  }
  undo(): boolean {
    return this.edit.undo();
  }
  redo(): boolean {
    return this.edit.redo();
  }

  // ------------------------------------------------------------ cats

  addCat(actor: CatActor, opts: { enter?: 'spawn' | 'door' } = {}): void {
    this.cats.add(actor, opts);
  }
  removeCat(id: string, opts: { exit?: 'door'; onGone?: () => void } = {}): void {
    this.cats.remove(id, opts);
  }
  setCatHome(id: string, on: boolean): void {
    this.cats.setHome(id, on);
  }
  catHead(catId: string): { x: number; y: number } | null {
    return this.cats.head(catId);
  }
  nearestOpen(t: Tile): Tile | null {
    return this.cats.nearestOpen(t);
  }

  // ------------------------------------------------------------ effects

  /** Where beans pop: the coffee machine's spout for its facing, or above the room's centre. */
  brewPoint(kind: 'pop' | 'sparkle'): { x: number; y: number } {
    return this.fx.brewPoint(kind);
  }
  popBeans(n: number): void {
    this.fx.popBeans(n);
  }
  sparkle(): void {
    this.fx.sparkle();
  }
  cheerCat(catId: string, hearts: number, onLand: () => void = () => {}, opts: { ring?: boolean } = {}): void {
    this.cats.cheer(catId, hearts, onLand, opts);
  }
  heartCat(catId: string): void {
    this.cats.heart(catId);
  }
  cheerItem(uid: string): void {
    this.fx.cheerItem(uid);
  }
  setReducedMotion(on: boolean): void {
    this.fx.setReducedMotion(on);
  }

  // ------------------------------------------------------------ host

  opaqueRects(): Array<Readonly<SilhouetteRect>> {
    const ox = this.view.x;
    const oy = this.view.y;
    const moved = (r: SilhouetteRect) => ({ x: r.x + ox, y: r.y + oy, w: r.w, h: r.h });
    // The click-through mask asks on every stage tick; the shell's hundreds of rows rarely move.
    let shell = this.placedSilhouette;
    if (!shell || shell.ox !== ox || shell.oy !== oy)
      shell = this.placedSilhouette = { ox, oy, rects: this.silhouette.map(moved) };
    return [...shell.rects, ...this.furniture.visibleRects().map(moved), ...this.cats.visibleRects().map(moved)];
  }

  /**
   * Numbers that change whenever `opaqueRects` does (the shell's version and
   * place, the pieces' and the cats' boxes), cheap enough to read every frame.
   */
  opaqueKey(): number[] {
    const key = [this.shellVersion, this.view.x, this.view.y];
    for (const r of this.furniture.visibleRects()) key.push(r.x, r.y, r.w, r.h);
    for (const r of this.cats.visibleRects()) key.push(r.x, r.y, r.w, r.h);
    return key;
  }

  pieceAtClient(clientX: number, clientY: number): boolean {
    const p = this.room.toRoom(clientX, clientY);
    return this.furniture.hitItem(p.x, p.y) !== null;
  }

  /** Where a tile's centre is on screen (room pixels), for tests and tools. */
  tilePoint(gx: number, gy: number, z = 0): { x: number; y: number } {
    return isoProject(this.room.layout, gx, gy, z);
  }

  /** Client coordinates of a room pixel. */
  clientPoint(x: number, y: number): { x: number; y: number } {
    return this.room.toClient(x, y);
  }

  setSuspended(on: boolean): void {
    const room = this.room;
    if (on === room.suspended) return;
    room.suspended = on;
    if (on) {
      this.cats.suspend();
      if (this.wakeTimer) clearTimeout(this.wakeTimer);
      this.wakeTimer = null;
      this.fx.clear();
      this.stage.setAnimating(false);
    } else this.refresh();
  }

  setDebug(on: boolean): void {
    this.debug = on;
    this.gridSprite.visible = this.edit.editMode || on;
    this.drawDebug();
    this.stage.requestRender();
  }

  destroy(): void {
    const room = this.room;
    if (room.destroyed) return;
    room.destroyed = true;
    if (this.wakeTimer) clearTimeout(this.wakeTimer);
    this.marks.stopShake();
    this.offTick();
    this.edit.detach();
    this.fx.destroy();
    this.cats.destroy();
    this.view.destroy({ children: true });
    this.shell?.destroy();
    this.shell = null;
  }

  // ------------------------------------------------------------ internals

  private buildShell(): void {
    this.shell?.destroy();
    this.shell = buildRoomTextures(this.room.size, this.room.colours, this.theme);
    this.shellSprite.texture = this.shell.room;
    this.gridSprite.texture = this.shell.grid;
    this.silhouette = silhouetteRows(this.shell.buffer, 1);
    this.placedSilhouette = null;
    this.shellVersion++;
    this.cats.dropCaches();
  }

  private rebuild(): void {
    this.furniture.rebuild(this.edit.hiddenUids());
    this.cats.dropCaches();
  }

  private sortAll(): void {
    this.furniture.sort([...this.cats.sortEntries(), ...this.marks.ghostSortEntries(this.edit.ghost)]);
  }

  private tick(dt: number): void {
    const room = this.room;
    if (room.destroyed) return;
    if (room.suspended) {
      this.schedule();
      return;
    }
    this.cats.update(dt);
    this.furniture.advanceBursts(dt);
    this.cats.landCheers();
    this.fx.update(dt);
    this.sortAll();
    this.drawDebug();
    this.schedule();
  }

  private schedule(): void {
    const room = this.room;
    if (room.destroyed) return;
    if (this.wakeTimer) clearTimeout(this.wakeTimer);
    this.wakeTimer = null;
    if (room.suspended) {
      this.stage.setAnimating(false);
      return;
    }
    const bursts = this.furniture.burstTiming(room.now());
    const busy = this.cats.busy || this.fx.active || this.marks.shaking || bursts.busy;
    if (busy) {
      this.stage.setAnimating(true);
      return;
    }
    this.stage.setAnimating(false);
    const next = Math.min(bursts.next, this.cats.nextChange());
    if (Number.isFinite(next)) this.wakeTimer = setTimeout(() => this.stage.setAnimating(true), Math.max(0, next) + 1);
  }

  private refresh(): void {
    if (this.room.destroyed) return;
    this.cats.sync();
    this.sortAll();
    this.edit.drawSelection();
    this.drawDebug();
    this.schedule();
    this.stage.requestRender();
  }

  private drawDebug(): void {
    drawDebugMarks(this.debugG, this.debug, (g) => this.drawDebugOverlay(g));
  }

  private drawDebugOverlay(g: Graphics): void {
    const { layout, size, colours } = this.room;
    const furniture = this.furniture;
    drawDebug(g, {
      layout,
      size,
      colours,
      walk: this.cats.walkGrid(),
      naps: this.cats.napTiles(),
      paths: this.cats.paths(),
      anchors: [...furniture.nodes.values()].map((n) => furniture.anchorPoint(n.item, n.entry)),
    });
  }
}
