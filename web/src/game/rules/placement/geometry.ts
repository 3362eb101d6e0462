// Pure geometry of the café room: pixel layout, tile ↔ screen mapping, facings,
// footprints, wall bands, the placement rules with their reason codes, and the
// back-to-front draw order. Nothing here draws or keeps state, so the room
// view, the cats, the engine and the shop all agree on one set of answers.
import type { Facing, PlacedItem, WallSide } from '../../save/cafe';
import type { DefLookup, FurnitureSpriteDef, PerchPose } from '../../content/footprints';

export const WALL_HEIGHT = 72;
export const DEFAULT_MOUNT_Y = 32;

export interface RoomLayout {
  size: number;
  originX: number;
  originY: number;
  width: number;
  height: number;
}

export interface Rect {
  x: number;
  y: number;
  w: number;
  d: number;
}

export type PlacementReason = 'unknown-def' | 'no-wall' | 'outside' | 'overlap' | 'no-host';

export interface PlacementCheck {
  ok: boolean;
  reason?: PlacementReason;
  blocker?: string;
}

export interface SortBox {
  x0: number;
  x1: number;
  y0: number;
  y1: number;
  z0: number;
  z1: number;
  layer: 0 | 1 | 2;
  under: boolean;
  id: string;
  on?: string;
  sl: number;
  st: number;
  sr: number;
  sb: number;
}

// ------------------------------------------------------------------ layout

export function roomLayout(size: number): RoomLayout {
  const originX = 6 + 16 * size;
  const originY = 82;
  return { size, originX, originY, width: 2 * originX, height: originY + 16 * size + 8 };
}

export function isoProject(layout: RoomLayout, gx: number, gy: number, z = 0): { x: number; y: number } {
  return { x: layout.originX + (gx - gy) * 16, y: layout.originY + (gx + gy) * 8 - z };
}

export function isoPoint(layout: RoomLayout, gx: number, gy: number, z = 0): { x: number; y: number } {
  const p = isoProject(layout, gx, gy, z);
  return { x: Math.round(p.x), y: Math.round(p.y) };
}

export function screenToGrid(layout: RoomLayout, x: number, y: number, z = 0): { x: number; y: number } {
  const i = (x - layout.originX) / 16;
  const a = (y + z - layout.originY) / 8;
  return { x: (i + a) / 2, y: (a - i) / 2 };
}

export interface ClientRect {
  left: number;
  top: number;
  width: number;
  height: number;
}

export function clientToRoom(
  clientX: number,
  clientY: number,
  rect: ClientRect,
  canvas: { width: number; height: number },
  scale: number,
  world: { x: number; y: number },
): { x: number; y: number } {
  return {
    x: (((clientX - rect.left) * canvas.width) / Math.max(1, rect.width) - world.x) / scale,
    y: (((clientY - rect.top) * canvas.height) / Math.max(1, rect.height) - world.y) / scale,
  };
}

export function isoLength(dx: number, dy: number): number {
  return Math.hypot((dx - dy) * 16, (dx + dy) * 8);
}

export function wallPoint(layout: RoomLayout, wall: WallSide, t: number): { x: number; y: number } {
  return wall === 'right' ? isoProject(layout, t, 0) : isoProject(layout, 0, t);
}

export function wallAt(layout: RoomLayout, x: number): { wall: WallSide; t: number } {
  return { wall: x < layout.originX ? 'left' : 'right', t: Math.abs(x - layout.originX) / 16 };
}

// ------------------------------------------------------------------ facing

export function itemFacing(item: PlacedItem): Facing {
  const f = item.facing as unknown;
  if (f === 0 || f === 1 || f === 2 || f === 3) return f;
  return item.flip ? 1 : 0;
}

export function withFacing(item: PlacedItem, f: number): PlacedItem {
  const out: PlacedItem = { ...item, flip: (f & 1) === 1 };
  if (f >= 2) out.facing = f as Facing;
  else delete out.facing;
  return out;
}

export const isWallDef = (def: FurnitureSpriteDef): boolean => def.placement === 'wall';

export function facingCount(def: FurnitureSpriteDef): 1 | 2 | 4 {
  if (def.facings === 1 || def.facings === 2 || def.facings === 4) return def.facings;
  return isWallDef(def) ? 1 : 2;
}

const TURN_ORDER = [0, 3, 2, 1] as const;

export function turnCandidates(current: number, count: number, dir = 1): Facing[] {
  if (count === 2) return [((current & 1) ^ 1) as Facing];
  if (count !== 4) return [];
  const idx = Math.max(0, TURN_ORDER.indexOf(current as 0 | 1 | 2 | 3));
  const step = dir < 0 ? -1 : 1;
  const out: Facing[] = [];
  for (let k = 1; k <= 3; k++) out.push(TURN_ORDER[(((idx + k * step) % 4) + 4) % 4]!);
  return out;
}

export function effectiveFacing(item: PlacedItem, def: FurnitureSpriteDef): Facing {
  const f = itemFacing(item);
  const count = facingCount(def);
  if (isWallDef(def)) return count === 2 ? ((f & 1) as Facing) : 0;
  return count === 4 ? f : ((f & 1) as Facing);
}

export function orientIndex(item: PlacedItem, def: FurnitureSpriteDef): number {
  const f = effectiveFacing(item, def);
  if (isWallDef(def)) return (item.wall === 'left' ? 1 : 0) + (f & 1 ? 2 : 0);
  return f;
}

export function rotatePoint(u: number, v: number, f: number, w: number, d: number): { u: number; v: number } {
  let a = u;
  let b = v;
  if (f & 2) {
    a = w - a;
    b = d - b;
  }
  if (f & 1) [a, b] = [b, a];
  return { u: a, v: b };
}

export function rotateRect(rect: Rect, f: number, W: number, D: number): Rect {
  let { x, y, w, d } = rect;
  if (f & 2) {
    x = W - x - w;
    y = D - y - d;
  }
  if (f & 1) {
    [x, y] = [y, x];
    [w, d] = [d, w];
  }
  return { x, y, w, d };
}

export function unrotateRect(rect: Rect, f: number, W: number, D: number): Rect {
  let { x, y, w, d } = rect;
  if (f & 1) {
    [x, y] = [y, x];
    [w, d] = [d, w];
  }
  if (f & 2) {
    x = W - x - w;
    y = D - y - d;
  }
  return { x, y, w, d };
}

export interface ItemPerch {
  u: number;
  v: number;
  z: number;
  pose: PerchPose;
}

export function perchesFor(item: PlacedItem, def: FurnitureSpriteDef): ItemPerch[] {
  const f = effectiveFacing(item, def);
  const w = Math.max(1, def.footprint.w);
  const d = Math.max(1, def.footprint.d);
  const pose = (p: { pose?: string }): PerchPose => (p.pose === 'sit' || p.pose === 'sleep' ? p.pose : 'any');
  if (isWallDef(def)) {
    return (def.perches ?? []).map((p) => ({ u: f & 1 ? w - p.u : p.u, v: p.v, z: p.z, pose: pose(p) }));
  }
  if ((f === 2 || f === 3) && def.backPerches) {
    return def.backPerches.map((p) => ({ ...rotatePoint(p.u, p.v, f & 1, w, d), z: p.z, pose: pose(p) }));
  }
  return (def.perches ?? []).map((p) => ({ ...rotatePoint(p.u, p.v, f, w, d), z: p.z, pose: pose(p) }));
}

// ------------------------------------------------------------------ heights, footprints

export function mountHeight(item: PlacedItem, def: FurnitureSpriteDef): number {
  return item.mountY ?? def.mountY ?? DEFAULT_MOUNT_Y;
}

export function wallExtent(def: FurnitureSpriteDef): { below: number; above: number } | null {
  if (!def.anchor || !def.h) return null;
  return { below: Math.max(0, def.h - def.anchor.y - 8 * Math.max(1, def.footprint.w)), above: Math.max(1, def.anchor.y) };
}

export function wallBand(item: PlacedItem, def: FurnitureSpriteDef): [number, number] | null {
  const e = wallExtent(def);
  if (!e) return null;
  const m = mountHeight(item, def);
  return [m - e.below, m + e.above];
}

export function footprintSize(def: FurnitureSpriteDef, rotated = false): { w: number; d: number } {
  const w = Math.max(1, Math.floor(def.footprint?.w ?? 1));
  const d = isWallDef(def) ? 1 : Math.max(1, Math.floor(def.footprint?.d ?? 1));
  return rotated ? { w: d, d: w } : { w, d };
}

export function itemRect(item: PlacedItem, def: FurnitureSpriteDef): Rect {
  const { w, d } = footprintSize(def, (itemFacing(item) & 1) === 1);
  return { x: item.gx, y: item.gy, w, d };
}

export function wallSpan(item: PlacedItem, def: FurnitureSpriteDef): [number, number] {
  const p = item.wall === 'left' ? item.gy : item.gx;
  return [p, p + footprintSize(def).w];
}

export function isFlatWalkable(def: FurnitureSpriteDef): boolean {
  return def.placement === 'floor' && !!def.walkable && def.anchor.y <= 3;
}

export const rectsOverlap = (a: Rect, b: Rect): boolean =>
  a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.d && b.y < a.y + a.d;
export const rectContains = (outer: Rect, inner: Rect): boolean =>
  inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w && inner.y + inner.d <= outer.y + outer.d;
export const tileInRect = (r: Rect, x: number, y: number): boolean => x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.d;
export const insideRoom = (r: Rect, size: number): boolean => r.x >= 0 && r.y >= 0 && r.x + r.w <= size && r.y + r.d <= size;

const hasSurface = (def: FurnitureSpriteDef | undefined): def is FurnitureSpriteDef =>
  !!def && def.placement === 'floor' && (def.surfaceHeight ?? 0) > 0;

/** The height a piece stands at: its host's surface for a piece standing on one. */
export function baseHeight(item: PlacedItem, lookup: DefLookup, placed: readonly PlacedItem[]): number {
  if (!item.on) return 0;
  const host = placed.find((p) => p.uid === item.on);
  const hdef = host ? lookup(host.defId) : undefined;
  return hasSurface(hdef) ? hdef.surfaceHeight! : 0;
}

// ------------------------------------------------------------------ rules

export function checkPlacement(
  item: PlacedItem,
  lookup: DefLookup,
  placed: readonly PlacedItem[],
  size: number,
  ignore: ReadonlySet<string> = new Set(),
): PlacementCheck {
  const def = lookup(item.defId);
  if (!def) return { ok: false, reason: 'unknown-def' };
  const others = placed.filter((p) => p.uid !== item.uid && !ignore.has(p.uid));

  if (isWallDef(def)) {
    if (item.wall !== 'left' && item.wall !== 'right') return { ok: false, reason: 'no-wall' };
    const [a, b] = wallSpan(item, def);
    if (a < 0 || b > size) return { ok: false, reason: 'outside' };
    const band = wallBand(item, def);
    for (const o of others) {
      const od = lookup(o.defId);
      if (!od || !isWallDef(od) || o.wall !== item.wall) continue;
      const [a2, b2] = wallSpan(o, od);
      if (!(a < b2 && a2 < b)) continue;
      const ob = wallBand(o, od);
      if (band && ob && (band[1] <= ob[0] || ob[1] <= band[0])) continue;
      return { ok: false, reason: 'overlap', blocker: o.uid };
    }
    return { ok: true };
  }

  const rect = itemRect(item, def);
  if (!insideRoom(rect, size)) return { ok: false, reason: 'outside' };

  if (def.placement === 'surface') {
    const host = item.on ? others.find((o) => o.uid === item.on) : undefined;
    const hdef = host ? lookup(host.defId) : undefined;
    if (!host || !hasSurface(hdef) || !rectContains(itemRect(host, hdef), rect)) return { ok: false, reason: 'no-host' };
    for (const o of others) {
      if (o.on !== host.uid) continue;
      const od = lookup(o.defId);
      if (!od || od.placement !== 'surface') continue;
      if (rectsOverlap(rect, itemRect(o, od))) return { ok: false, reason: 'overlap', blocker: o.uid };
    }
    return { ok: true };
  }

  const flat = isFlatWalkable(def);
  for (const o of others) {
    const od = lookup(o.defId);
    if (!od || od.placement !== 'floor') continue;
    if (isFlatWalkable(od) !== flat) continue;
    if (rectsOverlap(rect, itemRect(o, od))) return { ok: false, reason: 'overlap', blocker: o.uid };
  }
  return { ok: true };
}

export function surfaceHostAt(
  gx: number,
  gy: number,
  lookup: DefLookup,
  placed: readonly PlacedItem[],
  ignore: ReadonlySet<string> = new Set(),
): PlacedItem | undefined {
  for (let i = placed.length - 1; i >= 0; i--) {
    const p = placed[i]!;
    if (ignore.has(p.uid)) continue;
    const d = lookup(p.defId);
    if (hasSurface(d) && tileInRect(itemRect(p, d), gx, gy)) return p;
  }
  return undefined;
}

export function pruneToSize(lookup: DefLookup, placed: readonly PlacedItem[], size: number): PlacedItem[] {
  const kept = placed.filter((p) => {
    const def = lookup(p.defId);
    if (!def) return true;
    if (isWallDef(def)) return wallSpan(p, def)[1] <= size;
    return insideRoom(itemRect(p, def), size);
  });
  const uids = new Set(kept.map((p) => p.uid));
  return kept.filter((p) => !p.on || uids.has(p.on));
}

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

function wallMountRange(def: FurnitureSpriteDef): [number, number] {
  const e = wallExtent(def);
  if (!e) return [0, WALL_HEIGHT];
  return [e.below, Math.max(e.below, WALL_HEIGHT - e.above)];
}

export function placementFromPointer(
  layout: RoomLayout,
  item: PlacedItem,
  x: number,
  y: number,
  lookup: DefLookup,
  placed: readonly PlacedItem[],
  ignore: ReadonlySet<string> = new Set(),
  grab: { x: number; y: number } = { x: 0, y: 0 },
): PlacedItem {
  const fresh = withFacing({ uid: item.uid, defId: item.defId, gx: 0, gy: 0, flip: item.flip }, itemFacing(item));
  const def = lookup(item.defId);
  if (!def) return fresh;
  const { w, d } = footprintSize(def, fresh.flip);
  const size = layout.size;

  if (isWallDef(def)) {
    const { wall, t } = wallAt(layout, x);
    const pos = Math.max(0, clamp(Math.round(t - w / 2), 0, size - w));
    const out: PlacedItem = { ...fresh, wall };
    if (wall === 'right') out.gx = pos;
    else out.gy = pos;
    const e = wallExtent(def);
    if (e) {
      const s = wallPoint(layout, wall, pos + w / 2).y - y - e.above / 2;
      const [lo, hi] = wallMountRange(def);
      out.mountY = clamp(Math.round(s / 4) * 4, lo, hi);
    }
    return out;
  }

  if (def.placement === 'surface') {
    let best: { host: PlacedItem; rect: Rect; px: number; py: number; key: number } | undefined;
    for (const p of placed) {
      if (ignore.has(p.uid)) continue;
      const pd = lookup(p.defId);
      if (!hasSurface(pd)) continue;
      const g = screenToGrid(layout, x, y, pd.surfaceHeight);
      const r = itemRect(p, pd);
      if (!tileInRect(r, Math.floor(g.x), Math.floor(g.y))) continue;
      const key = p.gx + p.gy;
      if (!best || key > best.key) best = { host: p, rect: r, px: g.x, py: g.y, key };
    }
    if (best) {
      const r = best.rect;
      return {
        ...fresh,
        on: best.host.uid,
        gx: clamp(Math.round(best.px - w / 2), r.x, r.x + r.w - w),
        gy: clamp(Math.round(best.py - d / 2), r.y, r.y + r.d - d),
      };
    }
    const g = screenToGrid(layout, x, y, 0);
    return { ...fresh, gx: Math.round(g.x - w / 2), gy: Math.round(g.y - d / 2) };
  }

  const g = screenToGrid(layout, x, y, 0);
  return {
    ...fresh,
    gx: clamp(Math.round(g.x - grab.x - w / 2), 1 - w, size - 1),
    gy: clamp(Math.round(g.y - grab.y - d / 2), 1 - d, size - 1),
  };
}

export type NudgeKey = 'ArrowUp' | 'ArrowDown' | 'ArrowLeft' | 'ArrowRight';

export function nudgeItem(
  item: PlacedItem,
  key: NudgeKey,
  lookup: DefLookup,
  placed: readonly PlacedItem[],
  size: number,
  ignore: ReadonlySet<string> = new Set(),
): PlacedItem {
  const def = lookup(item.defId);
  if (!def) return item;
  if (isWallDef(def)) {
    const out: PlacedItem = { ...item };
    if (key === 'ArrowUp' || key === 'ArrowDown') {
      const [lo, hi] = wallMountRange(def);
      out.mountY = clamp(mountHeight(item, def) + (key === 'ArrowUp' ? 4 : -4), lo, hi);
      return out;
    }
    const wall: WallSide = item.wall === 'left' ? 'left' : 'right';
    const plus = wall === 'right' ? key === 'ArrowRight' : key === 'ArrowLeft';
    const pos = (wall === 'left' ? item.gy : item.gx) + (plus ? 1 : -1);
    const w = footprintSize(def).w;
    if (pos < 0) return { ...out, wall: wall === 'left' ? 'right' : 'left', gx: 0, gy: 0 };
    const p = clamp(pos, 0, Math.max(0, size - w));
    if (wall === 'left') out.gy = p;
    else out.gx = p;
    out.wall = wall;
    return out;
  }
  const { w, d } = footprintSize(def, (itemFacing(item) & 1) === 1);
  const out: PlacedItem = { ...item };
  if (key === 'ArrowRight' || key === 'ArrowLeft')
    out.gx = clamp(item.gx + (key === 'ArrowRight' ? 1 : -1), 0, Math.max(0, size - w));
  else out.gy = clamp(item.gy + (key === 'ArrowDown' ? 1 : -1), 0, Math.max(0, size - d));
  if (def.placement === 'surface') {
    const host = surfaceHostAt(out.gx, out.gy, lookup, placed, ignore);
    if (host) out.on = host.uid;
    else delete out.on;
  }
  return out;
}

export function carriedItems(uid: string, placed: readonly PlacedItem[]): PlacedItem[] {
  return placed.filter((p) => p.on === uid);
}

export type TurnResult = { ok: true; item: PlacedItem; skipped: boolean } | { ok: false; reason: PlacementReason | 'same' };

export function turnItem(item: PlacedItem, lookup: DefLookup, placed: readonly PlacedItem[], size: number, dir = 1): TurnResult {
  const def = lookup(item.defId);
  if (!def) return { ok: false, reason: 'unknown-def' };
  const candidates = turnCandidates(itemFacing(item), facingCount(def), dir);
  if (candidates.length === 0) return { ok: false, reason: 'same' };
  const ignore = new Set([item.uid, ...carriedItems(item.uid, placed).map((p) => p.uid)]);
  let firstFail: PlacementReason | undefined;
  for (let i = 0; i < candidates.length; i++) {
    const next = withFacing(item, candidates[i]!);
    const check = checkPlacement(next, lookup, placed, size, ignore);
    if (check.ok) return { ok: true, item: next, skipped: i > 0 };
    if (i === 0) firstFail = check.reason;
  }
  return { ok: false, reason: firstFail ?? 'overlap' };
}

export function carryItems(
  oldHost: PlacedItem,
  newHost: PlacedItem,
  carried: readonly PlacedItem[],
  lookup: DefLookup,
): PlacedItem[] {
  const hdef = lookup(oldHost.defId);
  const W = hdef ? footprintSize(hdef).w : 1;
  const D = hdef ? footprintSize(hdef).d : 1;
  const fo = itemFacing(oldHost);
  const fn = itemFacing(newHost);
  return carried.map((c) => {
    const cdef = lookup(c.defId);
    const own = cdef ? footprintSize(cdef, (itemFacing(c) & 1) === 1) : { w: 1, d: 1 };
    let rel: Rect = { x: c.gx - oldHost.gx, y: c.gy - oldHost.gy, w: own.w, d: own.d };
    if (fo !== fn) rel = rotateRect(unrotateRect(rel, fo, W, D), fn, W, D);
    return withFacing({ ...c, gx: newHost.gx + rel.x, gy: newHost.gy + rel.y }, itemFacing(c) ^ fo ^ fn);
  });
}

// ------------------------------------------------------------------ draw order

export function depthCompare(a: SortBox, b: SortBox): number {
  if (a.on !== undefined && a.on === b.id) return 1;
  if (b.on !== undefined && b.on === a.id) return -1;
  if (a.layer !== b.layer) return a.layer - b.layer;
  if (a.x1 <= b.x0) return -1;
  if (b.x1 <= a.x0) return 1;
  if (a.y1 <= b.y0) return -1;
  if (b.y1 <= a.y0) return 1;
  if (a.z1 <= b.z0) return -1;
  if (b.z1 <= a.z0) return 1;
  if (a.under && !b.under) return -1;
  if (b.under && !a.under) return 1;
  return 0;
}

const boxKey = (b: SortBox): number => b.layer * 1_000_000 + (b.x0 + b.x1 + b.y0 + b.y1) * 50 + b.z0;

export function depthSort<T extends SortBox>(boxes: readonly T[]): T[] {
  const n = boxes.length;
  if (n < 2) return [...boxes];
  const succ: number[][] = Array.from({ length: n }, () => []);
  const indeg = new Int32Array(n);
  const addEdge = (from: number, to: number) => {
    succ[from]!.push(to);
    indeg[to]!++;
  };
  const index = new Map<string, number>();
  boxes.forEach((b, i) => index.set(b.id, i));
  const standsOn = (a: SortBox, b: SortBox) => (a.on !== undefined && a.on === b.id) || (b.on !== undefined && b.on === a.id);
  boxes.forEach((b, i) => {
    if (b.on === undefined) return;
    const h = index.get(b.on);
    if (h !== undefined && h !== i) addEdge(h, i);
  });
  const bySl = [...boxes.keys()].sort((i, j) => boxes[i]!.sl - boxes[j]!.sl || i - j);
  for (let s = 0; s < n; s++) {
    const i = bySl[s]!;
    const a = boxes[i]!;
    for (let t = s + 1; t < n; t++) {
      const j = bySl[t]!;
      const b = boxes[j]!;
      if (b.sl >= a.sr) break;
      if (!(a.sl < b.sr && b.sl < a.sr && a.st < b.sb && b.st < a.sb)) continue;
      if (standsOn(a, b)) continue;
      const c = depthCompare(a, b);
      if (c < 0) addEdge(i, j);
      else if (c > 0) addEdge(j, i);
    }
  }
  const keys = boxes.map(boxKey);
  const less = (i: number, j: number) => keys[i]! < keys[j]! || (keys[i] === keys[j] && i < j);
  const heap: number[] = [];
  const push = (v: number) => {
    heap.push(v);
    let k = heap.length - 1;
    while (k > 0) {
      const p = (k - 1) >> 1;
      if (!less(heap[k]!, heap[p]!)) break;
      [heap[k], heap[p]] = [heap[p]!, heap[k]!];
      k = p;
    }
  };
  const pop = (): number => {
    const top = heap[0]!;
    const last = heap.pop()!;
    if (heap.length > 0) {
      heap[0] = last;
      let k = 0;
      for (;;) {
        const l = 2 * k + 1;
        const r = l + 1;
        let m = k;
        if (l < heap.length && less(heap[l]!, heap[m]!)) m = l;
        if (r < heap.length && less(heap[r]!, heap[m]!)) m = r;
        if (m === k) break;
        [heap[k], heap[m]] = [heap[m]!, heap[k]!];
        k = m;
      }
    }
    return top;
  };
  for (let i = 0; i < n; i++) if (indeg[i] === 0) push(i);
  const done = new Uint8Array(n);
  const out: T[] = [];
  const emit = (i: number) => {
    done[i] = 1;
    out.push(boxes[i]!);
    for (const j of succ[i]!) if (--indeg[j]! === 0 && !done[j]) push(j);
  };
  while (out.length < n) {
    if (heap.length === 0) {
      let best = -1;
      for (let i = 0; i < n; i++) if (!done[i] && (best < 0 || less(i, best))) best = i;
      emit(best);
      continue;
    }
    const i = pop();
    if (done[i]) continue;
    emit(i);
  }
  return out;
}
