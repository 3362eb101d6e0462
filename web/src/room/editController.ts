// Edit mode: placing a piece from the shop, picking up and moving, turning,
// nudging, putting away, selecting, undo and redo, driven by the pointer, a
// finger or the keys. Every change goes out as a room event; a refused one
// says why and shakes what was refused.
import { toyIds } from '../game/content/catalog';
import {
  carriedItems,
  carryItems,
  checkPlacement,
  facingCount,
  footprintSize,
  isoProject,
  isWallDef,
  itemFacing,
  itemRect,
  nudgeItem,
  placementFromPointer,
  pruneToSize,
  screenToGrid,
  turnCandidates,
  turnItem,
  wallPoint,
  wallSpan,
  withFacing,
  baseHeight,
  type NudgeKey,
} from '../game/rules/placement/geometry';
import type { PlacedItem } from '../game/save/cafe';
import type { Rng } from '../stage/random';
import type { CatPopulation } from './catPopulation';
import type { Ghost, RoomState } from './context';
import type { EditMarks } from './editMarks';
import type { FurnitureLayer } from './furniture';
import { EditHistory } from './history';
import { editKeyAction, type KeyAction } from './keys';
import type { RoomEffects } from './roomEffects';

const DRAG_THRESHOLD = 3;

const same = (a: unknown, b: unknown) => (a ?? null) === (b ?? null);
const positionChanged = (a: PlacedItem, b: PlacedItem) =>
  !same(a.gx, b.gx) ||
  !same(a.gy, b.gy) ||
  !same(a.wall, b.wall) ||
  !same(a.on || undefined, b.on || undefined) ||
  !same(a.mountY, b.mountY) ||
  !same(a.flip, b.flip) ||
  !same(a.facing, b.facing);

export interface EditParts {
  furniture: FurnitureLayer;
  cats: CatPopulation;
  fx: RoomEffects;
  marks: EditMarks;
  /** The floor grid shows while editing. */
  showGrid: (on: boolean) => void;
}

export class EditController {
  private on = false;
  private selected: string | null = null;
  private ghostNow: Ghost | null = null;
  private dragMove = false;
  private press: { x: number; y: number; uid: string; pointerId: number } | null = null;
  private touchPress: { x: number; y: number; pointerId: number; onGhost: boolean; moved: boolean } | null = null;
  private lastPointer: { x: number; y: number } | null = null;
  private kbGhost = false;
  private lastDrop: { item: PlacedItem; kb: boolean } | null = null;
  private readonly history = new EditHistory(20);

  constructor(
    private readonly room: RoomState,
    private readonly parts: EditParts,
  ) {
    const canvas = room.canvas;
    canvas.addEventListener('pointermove', this.onPointerMove);
    canvas.addEventListener('pointerdown', this.onPointerDown);
    canvas.addEventListener('contextmenu', this.onContextMenu);
    canvas.addEventListener('pointerleave', this.onPointerLeave);
    window.addEventListener('pointerup', this.onPointerUp);
    window.addEventListener('keydown', this.onKeyDown);
  }

  detach(): void {
    const canvas = this.room.canvas;
    canvas.removeEventListener('pointermove', this.onPointerMove);
    canvas.removeEventListener('pointerdown', this.onPointerDown);
    canvas.removeEventListener('contextmenu', this.onContextMenu);
    canvas.removeEventListener('pointerleave', this.onPointerLeave);
    window.removeEventListener('pointerup', this.onPointerUp);
    window.removeEventListener('keydown', this.onKeyDown);
  }

  get editMode(): boolean {
    return this.on;
  }
  get ghost(): Ghost | null {
    return this.ghostNow;
  }
  get dragging(): boolean {
    return this.dragMove;
  }
  get selection(): string | null {
    return this.selected;
  }
  get canUndo(): boolean {
    return this.history.canUndo;
  }
  get canRedo(): boolean {
    return this.history.canRedo;
  }

  /** The pieces hidden while picked up (the piece and what it carries). */
  hiddenUids(): ReadonlySet<string> | undefined {
    return this.ghostNow?.kind === 'move' ? this.ghostNow.ignore : undefined;
  }

  // ------------------------------------------------------------ mode and selection

  setEditMode(on: boolean): void {
    if (on === this.on) return;
    this.on = on;
    const canvas = this.room.canvas;
    if (!on) {
      this.cancelPlacement(false);
      this.select(null);
      canvas.removeAttribute('tabindex');
      canvas.removeAttribute('aria-label');
      canvas.classList.remove('sv-room-focus');
      if (document.activeElement === canvas) canvas.blur();
      this.lastDrop = null;
    } else {
      canvas.tabIndex = 0;
      canvas.classList.add('sv-room-focus');
    }
    canvas.style.cursor = '';
    this.parts.cats.setInteractive(!on);
    this.parts.showGrid(on);
    this.room.hooks.refresh();
  }

  focusRoom(label?: string): void {
    if (!this.on) return;
    if (label) this.room.canvas.setAttribute('aria-label', label);
    this.room.canvas.focus({ preventScroll: true });
  }

  private select(uid: string | null): void {
    if (uid === this.selected) return;
    this.selected = uid;
    const item = this.room.find(uid);
    this.room.emit('select', item ? { ...item } : null);
  }

  /** Selects a placed piece (or nothing) as a click in edit mode would. */
  selectItem(uid: string | null): void {
    this.select(uid && this.room.placed.some((p) => p.uid === uid) ? uid : null);
    this.room.hooks.refresh();
  }

  clearSelection(): void {
    this.select(null);
    this.room.hooks.refresh();
  }

  /** After the layout was replaced: a selection whose piece is gone is dropped (quietly when asked). */
  dropMissingSelection(quiet: boolean): void {
    if (!this.selected || this.room.placed.some((p) => p.uid === this.selected)) return;
    if (quiet) this.selected = null;
    else this.select(null);
  }

  clearHistory(): void {
    this.history.clear();
  }

  drawSelection(): void {
    const n = this.selected ? this.parts.furniture.nodes.get(this.selected) : undefined;
    const g = this.ghostNow;
    const show = !!n && this.on && n.sprite.visible && !(g?.kind === 'move' && g.ignore.has(n.item.uid));
    this.parts.marks.drawSelection(n, show);
  }

  cycle(dir: number): boolean {
    const order = this.parts.furniture.cycleOrder();
    let next: string | null;
    if (!this.selected) next = (dir > 0 ? order[0] : order[order.length - 1]) ?? null;
    else {
      const i = order.indexOf(this.selected) + (dir > 0 ? 1 : -1);
      next = order[i] ?? null;
    }
    this.select(next);
    this.room.hooks.refresh();
    return next !== null;
  }

  // ------------------------------------------------------------ history

  undo(): boolean {
    return this.restore('undo');
  }
  redo(): boolean {
    return this.restore('redo');
  }

  private restore(action: 'undo' | 'redo'): boolean {
    const room = this.room;
    if (this.dragMove) return false;
    if (this.ghostNow?.kind === 'move') this.cancelPlacement(true);
    const got = action === 'undo' ? this.history.undo(room.placed) : this.history.redo(room.placed);
    if (!got) return false;
    room.placed = pruneToSize(room.lookup, got, room.size);
    this.dropMissingSelection(false);
    room.hooks.rebuild();
    this.parts.cats.evacuate();
    room.emit('changed');
    room.emit('history', { canUndo: this.canUndo, canRedo: this.canRedo, action });
    if (this.ghostNow) this.reGhost();
    else room.hooks.refresh();
    return true;
  }

  // ------------------------------------------------------------ placing and moving

  beginPlacement(defId: string, opts: { facing?: number } = {}): void {
    const room = this.room;
    const def = room.lookup(defId);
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
    this.ghostNow = { item, ignore: new Set(), grab: { x: 0, y: 0 }, kind: 'new' };
    if (this.lastDrop?.kb && this.lastDrop.item.defId === defId) {
      const d = this.lastDrop.item;
      this.ghostNow.item = withFacing({ ...d, uid: '' }, itemFacing(item));
      this.kbGhost = true;
      this.renderGhost();
    } else {
      const p = this.lastPointer ?? isoProject(room.layout, room.size / 2, room.size / 2);
      this.updateGhost(p.x, p.y);
    }
  }

  beginMove(uid: string): void {
    const item = this.room.find(uid);
    if (!item) return;
    this.setEditMode(true);
    this.cancelPlacement(true);
    this.startMove(item, { x: 0, y: 0 });
    const p = this.lastPointer ?? this.itemScreenPoint(item);
    this.updateGhost(p.x, p.y);
  }

  private check(g: Ghost) {
    return checkPlacement(g.item, this.room.lookup, this.room.placed, this.room.size, g.ignore);
  }

  confirmPlacement(opts: { shift?: boolean } = {}): boolean {
    if (!this.ghostNow || this.dragMove) return false;
    const check = this.check(this.ghostNow);
    if (!check.ok) {
      this.room.emit('rejected', check.reason, this.room.placementOf(this.ghostNow.item.defId));
      this.shake(null);
      return false;
    }
    this.confirmGhost(!!opts.shift);
    return true;
  }

  cancelPlacement(silent = false): void {
    const g = this.ghostNow;
    if (!g) return;
    if (g.kind === 'move') {
      for (const uid of g.ignore) {
        const n = this.parts.furniture.nodes.get(uid);
        if (n) n.sprite.visible = true;
      }
    }
    this.ghostNow = null;
    this.dragMove = false;
    this.touchPress = null;
    this.hideGhost();
    this.parts.cats.dropCaches();
    if (!silent) this.room.emit('cancelled');
    this.room.hooks.refresh();
  }

  ghostProblem(): string | null {
    if (!this.ghostNow) return null;
    const c = this.check(this.ghostNow);
    return c.ok ? null : (c.reason ?? 'blocked');
  }

  private startMove(item: PlacedItem, grab: { x: number; y: number }): void {
    const carried = carriedItems(item.uid, this.room.placed);
    this.ghostNow = {
      item: { ...item },
      ignore: new Set([item.uid, ...carried.map((c) => c.uid)]),
      grab,
      kind: 'move',
      origin: { ...item },
    };
    for (const uid of this.ghostNow.ignore) {
      const n = this.parts.furniture.nodes.get(uid);
      if (n) n.sprite.visible = false;
    }
    this.select(item.uid);
  }

  private updateGhost(x: number, y: number): void {
    const g = this.ghostNow;
    if (!g) return;
    const { layout, lookup, placed } = this.room;
    g.item = placementFromPointer(layout, g.item, x, y, lookup, placed, g.ignore, g.grab);
    this.kbGhost = false;
    this.renderGhost();
  }

  private reGhost(): void {
    const g = this.ghostNow;
    if (!g) return;
    if (this.kbGhost) {
      if (g.item.on && !this.room.placed.some((p) => p.uid === g.item.on)) delete g.item.on;
      this.renderGhost();
      return;
    }
    const p = this.lastPointer ?? this.itemScreenPoint(g.item);
    this.updateGhost(p.x, p.y);
  }

  private itemScreenPoint(item: PlacedItem): { x: number; y: number } {
    const { layout, lookup, placed, size } = this.room;
    const def = lookup(item.defId);
    if (!def) return isoProject(layout, size / 2, size / 2);
    if (isWallDef(def)) {
      const [a, b] = wallSpan(item, def);
      const p = wallPoint(layout, item.wall ?? 'right', (a + b) / 2);
      return { x: p.x, y: p.y - 20 };
    }
    const r = itemRect(item, def);
    return isoProject(layout, r.x + r.w / 2, r.y + r.d / 2, baseHeight(item, lookup, placed));
  }

  private renderGhost(): void {
    const g = this.ghostNow;
    if (!g) return;
    const room = this.room;
    const entry = room.lib.byId.get(g.item.defId);
    if (!entry) return;
    const check = this.check(g);
    this.parts.marks.showGhost(g, entry, check);
    this.parts.cats.dropCaches();
    this.parts.cats.evacuate();
    room.hooks.refresh();
    if (room.events.hasListeners('ghost')) room.emit('ghost', { ...this.parts.marks.ghostClientSpan(), valid: check.ok });
  }

  private hideGhost(): void {
    this.parts.marks.hideGhost();
    this.room.emit('ghost', null);
  }

  private confirmGhost(shift: boolean): void {
    const room = this.room;
    const g = this.ghostNow!;
    if (g.kind === 'move') {
      const origin = g.origin ?? room.find(g.item.uid);
      this.ghostNow = null;
      this.dragMove = false;
      this.touchPress = null;
      this.hideGhost();
      if (!origin || !room.placed.some((p) => p.uid === origin.uid)) {
        room.hooks.refresh();
        return;
      }
      this.commitMove(origin, g.item);
      return;
    }
    const def = room.lookup(g.item.defId)!;
    const item: PlacedItem = { ...g.item, uid: newUid(room.rng) };
    if (!isWallDef(def)) delete item.wall;
    if (!item.on) delete item.on;
    const kb = this.kbGhost;
    this.ghostNow = null;
    this.hideGhost();
    this.lastDrop = { item: { ...item }, kb };
    this.history.record(room.placed);
    room.placed.push(item);
    room.hooks.rebuild();
    const node = this.parts.furniture.nodes.get(item.uid);
    if (node && !room.suspended) this.parts.fx.reward().settle(node.sprite);
    this.select(item.uid);
    this.parts.cats.evacuate();
    room.emit('placed', { ...item }, { shift });
    room.emit('changed');
    room.emit('history', { canUndo: this.canUndo, canRedo: this.canRedo });
    room.hooks.refresh();
    if (toyIds.includes(item.defId)) this.parts.cats.noticeToy(item.uid);
  }

  private commitMove(old: PlacedItem, next: PlacedItem): void {
    const room = this.room;
    const carried = carriedItems(old.uid, room.placed);
    if (positionChanged(old, next)) {
      this.history.record(room.placed);
      room.emit('history', { canUndo: true, canRedo: this.canRedo });
    }
    const moved = carryItems(old, next, carried, room.lookup);
    const item = { ...next };
    if (!item.on) delete item.on;
    const byUid = new Map([[item.uid, item], ...moved.map((m) => [m.uid, m] as const)]);
    room.placed = room.placed.map((p) => byUid.get(p.uid) ?? p);
    room.hooks.rebuild();
    this.select(item.uid);
    this.parts.cats.evacuate();
    room.emit('moved', { ...item });
    for (const m of moved) room.emit('moved', { ...m });
    room.emit('changed');
    room.hooks.refresh();
  }

  private shake(uid: string | null): void {
    this.parts.marks.shake(uid, this.parts.fx.reducedMotion);
  }

  // ------------------------------------------------------------ turning, nudging, putting away

  turnCurrent(dir = 1): void {
    const room = this.room;
    const g = this.ghostNow;
    if (g) {
      const def = room.lookup(g.item.defId);
      const c = def ? turnCandidates(itemFacing(g.item), facingCount(def), dir) : [];
      if (c.length === 0) {
        room.emit('rejected', 'turn-same', def?.placement);
        this.shake(null);
        return;
      }
      g.item = withFacing(g.item, c[0]!);
      room.emit('turned', { ...g.item }, { skipped: false });
      this.reGhost();
      return;
    }
    const item = room.find(this.selected);
    if (!item) return;
    const r = turnItem(item, room.lookup, room.placed, room.size, dir);
    if (!r.ok) {
      room.emit('rejected', r.reason === 'same' ? 'turn-same' : `flip-${r.reason}`, room.placementOf(item.defId));
      this.shake(item.uid);
      return;
    }
    this.commitMove(item, r.item);
    room.emit('turned', { ...r.item }, { skipped: r.skipped });
  }

  nudge(key: NudgeKey): void {
    const room = this.room;
    const g = this.ghostNow;
    if (g) {
      if (this.dragMove) return;
      g.item = nudgeItem(g.item, key, room.lookup, room.placed, room.size, g.ignore);
      this.kbGhost = true;
      this.renderGhost();
      return;
    }
    const item = room.find(this.selected);
    if (!item) return;
    const ignore = new Set([item.uid, ...carriedItems(item.uid, room.placed).map((c) => c.uid)]);
    const next = nudgeItem(item, key, room.lookup, room.placed, room.size, ignore);
    if (same(next.gx, item.gx) && same(next.gy, item.gy) && same(next.wall, item.wall) && same(next.mountY, item.mountY)) {
      room.emit('rejected', 'outside', room.placementOf(item.defId));
      this.shake(item.uid);
      return;
    }
    const check = checkPlacement(next, room.lookup, room.placed, room.size, ignore);
    if (!check.ok) {
      room.emit('rejected', check.reason ?? 'overlap', room.placementOf(item.defId));
      this.shake(item.uid);
      return;
    }
    this.commitMove(item, next);
  }

  removeSelected(): void {
    const room = this.room;
    if (this.ghostNow || !this.selected) return;
    const item = room.find(this.selected);
    if (!item) return;
    const carried = carriedItems(item.uid, room.placed);
    const gone = new Set([item.uid, ...carried.map((c) => c.uid)]);
    this.history.record(room.placed);
    const poofs = this.parts.furniture.poofsOf(gone);
    room.placed = room.placed.filter((p) => !gone.has(p.uid));
    this.select(null);
    room.hooks.rebuild();
    if (!room.suspended) for (const p of poofs) this.parts.fx.reward().poof(p.tex, p.x, p.y);
    this.parts.cats.evacuate();
    for (const c of carried) room.emit('removed', { ...c });
    room.emit('removed', { ...item });
    room.emit('changed');
    room.emit(
      'putAway',
      { ...item },
      carried.map((c) => ({ ...c })),
    );
    room.emit('history', { canUndo: this.canUndo, canRedo: this.canRedo });
    room.hooks.refresh();
  }

  // ------------------------------------------------------------ pointer and keys

  private onGhost(x: number, y: number): boolean {
    const g = this.ghostNow;
    if (!g) return false;
    if (this.parts.marks.onGhostPixels(g, x, y)) return true;
    const { layout, lookup, placed } = this.room;
    const c = placementFromPointer(layout, g.item, x, y, lookup, placed, g.ignore, g.grab);
    return c.gx === g.item.gx && c.gy === g.item.gy && same(c.wall, g.item.wall) && same(c.on, g.item.on);
  }

  private readonly onPointerMove = (e: PointerEvent): void => {
    const p = this.room.toRoom(e.clientX, e.clientY);
    if (this.ghostNow) {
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
    if (!this.on) return;
    const pr = this.press;
    if (pr && pr.pointerId === e.pointerId && Math.hypot(p.x - pr.x, p.y - pr.y) >= DRAG_THRESHOLD) {
      this.press = null;
      this.startDrag(pr, p);
      return;
    }
    this.room.canvas.style.cursor = this.parts.furniture.hitItem(p.x, p.y) ? 'grab' : '';
  };

  /** A press on a piece moved far enough: the piece follows the pointer, held where it was grabbed. */
  private startDrag(pr: { x: number; y: number; uid: string }, p: { x: number; y: number }): void {
    const room = this.room;
    const item = room.find(pr.uid);
    if (!item) return;
    const def = room.lookup(item.defId);
    let grab = { x: 0, y: 0 };
    if (def && def.placement === 'floor') {
      const g = screenToGrid(room.layout, pr.x, pr.y, 0);
      const { w, d } = footprintSize(def, (itemFacing(item) & 1) === 1);
      grab = { x: g.x - (item.gx + w / 2), y: g.y - (item.gy + d / 2) };
    }
    this.startMove(item, grab);
    this.dragMove = true;
    this.updateGhost(p.x, p.y);
  }

  private readonly onPointerDown = (e: PointerEvent): void => {
    if (e.button !== 0) return;
    const p = this.room.toRoom(e.clientX, e.clientY);
    this.lastPointer = p;
    if (this.ghostNow && !this.dragMove) {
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
    if (!this.ghostNow && this.on) {
      const uid = this.parts.furniture.hitItem(p.x, p.y);
      this.select(uid);
      this.press = uid ? { x: p.x, y: p.y, uid, pointerId: e.pointerId } : null;
      this.room.hooks.refresh();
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
    if (this.dragMove && this.ghostNow) {
      const p = this.room.toRoom(e.clientX, e.clientY);
      this.dragMove = false;
      this.updateGhost(p.x, p.y);
      const check = this.check(this.ghostNow);
      if (check.ok) this.confirmGhost(e.shiftKey);
      else {
        const uid = this.ghostNow.item.uid;
        const kind = this.room.placementOf(this.ghostNow.item.defId);
        this.cancelPlacement(false);
        this.room.emit('rejected', check.reason, kind);
        this.shake(uid);
      }
    }
  };

  private readonly onContextMenu = (e: Event): void => {
    if (this.on || this.ghostNow) {
      e.preventDefault();
      if (this.ghostNow) this.cancelPlacement(false);
    }
  };

  private readonly onPointerLeave = (): void => {
    this.room.canvas.style.cursor = '';
  };

  private readonly onKeyDown = (e: KeyboardEvent): void => {
    if (this.room.destroyed) return;
    const action = editKeyAction(e, {
      editMode: this.on,
      ghost: this.ghostNow !== null,
      selected: this.selected !== null,
      canvas: this.room.canvas,
    });
    if (action && this.runKey(action)) e.preventDefault();
  };

  /** Carries out a key's action; false when it did nothing and the key should pass on. */
  private runKey(action: KeyAction): boolean {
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
        return this.cycle(action.dir);
    }
    return true;
  }
}

function newUid(rng: Rng): string {
  const c = (globalThis as { crypto?: { randomUUID?: () => string } }).crypto;
  if (c?.randomUUID) return c.randomUUID();
  let tail = '';
  for (let i = 0; i < 8; i++) tail += Math.floor(rng() * 36).toString(36);
  return `item-${Date.now().toString(36)}-${tail}`;
}
