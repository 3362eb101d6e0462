// The walk grid the cats move on and the tile sets read from the layout: nap
// tiles, perch spots, toy spots, the window seat, and the 8-way path search.
// Pure functions over the layout, so they run the same in Node and the page.
import { toyIds } from '../../content/catalog';
import type { PlacedItem } from '../../save/cafe';
import { baseHeight, isWallDef, itemRect, mountHeight, perchesFor, type Rect } from './geometry';
import type { DefLookup, PerchPose } from '../../content/footprints';

export interface Tile {
  x: number;
  y: number;
}

export type WalkGrid = boolean[];

export interface PerchSpot {
  id: string;
  item: string;
  gx: number;
  gy: number;
  z: number;
  from: Tile;
  pose: PerchPose;
  defId: string;
}

export interface ToySpot {
  id: string;
  defId: string;
  gx: number;
  gy: number;
  from: Tile[];
}

/** The eight steps in the order the search tries them. */
export const STEPS: ReadonlyArray<readonly [number, number]> = [
  [1, 0],
  [-1, 0],
  [0, 1],
  [0, -1],
  [1, 1],
  [1, -1],
  [-1, 1],
  [-1, -1],
];

const SQRT2 = Math.SQRT2;

export function buildWalkGrid(
  lookup: DefLookup,
  placed: readonly PlacedItem[],
  size: number,
  extraBlocked: readonly Rect[] = [],
): WalkGrid {
  const grid: WalkGrid = new Array<boolean>(size * size).fill(true);
  const close = (r: Rect) => {
    for (let y = Math.max(0, r.y); y < Math.min(size, r.y + r.d); y++) {
      for (let x = Math.max(0, r.x); x < Math.min(size, r.x + r.w); x++) grid[y * size + x] = false;
    }
  };
  for (const p of placed) {
    const def = lookup(p.defId);
    if (!def || def.placement !== 'floor' || def.walkable) continue;
    close(itemRect(p, def));
  }
  for (const r of extraBlocked) close(r);
  return grid;
}

const open = (grid: WalkGrid, size: number, x: number, y: number) =>
  x >= 0 && y >= 0 && x < size && y < size && grid[y * size + x] === true;

export function napTilesOf(lookup: DefLookup, placed: readonly PlacedItem[], grid: WalkGrid, size: number): Tile[] {
  const out: Tile[] = [];
  const seen = new Set<number>();
  for (const p of placed) {
    const def = lookup(p.defId);
    if (!def || def.placement !== 'floor' || !def.napSpot) continue;
    const r = itemRect(p, def);
    for (let y = r.y; y < r.y + r.d; y++) {
      for (let x = r.x; x < r.x + r.w; x++) {
        if (!open(grid, size, x, y) || seen.has(y * size + x)) continue;
        seen.add(y * size + x);
        out.push({ x, y });
      }
    }
  }
  return out;
}

export function octileDistance(ax: number, ay: number, bx: number, by: number): number {
  const dx = Math.abs(ax - bx);
  const dy = Math.abs(ay - by);
  return Math.max(dx, dy) + (SQRT2 - 1) * Math.min(dx, dy);
}

function stepAllowed(grid: WalkGrid, size: number, x: number, y: number, dx: number, dy: number): boolean {
  if (!open(grid, size, x + dx, y + dy)) return false;
  if (dx !== 0 && dy !== 0) return open(grid, size, x + dx, y) && open(grid, size, x, y + dy);
  return true;
}

export function findPath(grid: WalkGrid, size: number, start: Tile, goal: Tile): Tile[] | null {
  const inside = (t: Tile) => t.x >= 0 && t.y >= 0 && t.x < size && t.y < size;
  if (!inside(start) || !inside(goal)) return null;
  if (!open(grid, size, goal.x, goal.y)) return null;
  if (start.x === goal.x && start.y === goal.y) return [{ x: start.x, y: start.y }];
  const n = size * size;
  const cost = new Float64Array(n).fill(Infinity);
  const est = new Float64Array(n).fill(Infinity);
  const parent = new Int32Array(n).fill(-1);
  const closed = new Uint8Array(n);
  const s = start.y * size + start.x;
  const g = goal.y * size + goal.x;
  cost[s] = 0;
  est[s] = octileDistance(start.x, start.y, goal.x, goal.y);
  const list: number[] = [s];
  while (list.length > 0) {
    let best = 0;
    for (let i = 1; i < list.length; i++) if (est[list[i]!]! < est[list[best]!]!) best = i;
    const cur = list[best]!;
    const last = list.pop()!;
    if (best < list.length) list[best] = last;
    if (closed[cur]) continue;
    closed[cur] = 1;
    if (cur === g) break;
    const cx = cur % size;
    const cy = (cur - cx) / size;
    for (const [dx, dy] of STEPS) {
      if (!stepAllowed(grid, size, cx, cy, dx, dy)) continue;
      const nb = (cy + dy) * size + cx + dx;
      if (closed[nb]) continue;
      const nc = cost[cur]! + (dx !== 0 && dy !== 0 ? SQRT2 : 1);
      if (nc < cost[nb]!) {
        cost[nb] = nc;
        est[nb] = nc + octileDistance(cx + dx, cy + dy, goal.x, goal.y);
        parent[nb] = cur;
        list.push(nb);
      }
    }
  }
  if (parent[g] === -1) return null;
  const path: Tile[] = [];
  for (let at = g; at !== -1; at = at === s ? -1 : parent[at]!) path.push({ x: at % size, y: Math.floor(at / size) });
  return path.reverse();
}

export function reachableTiles(grid: WalkGrid, size: number, start: Tile): Tile[] {
  const out: Tile[] = [];
  if (start.x < 0 || start.y < 0 || start.x >= size || start.y >= size) return out;
  const seen = new Uint8Array(size * size);
  const stack: number[] = [start.y * size + start.x];
  seen[stack[0]!] = 1;
  const s = stack[0]!;
  while (stack.length > 0) {
    const cur = stack.pop()!;
    const x = cur % size;
    const y = (cur - x) / size;
    const isOpen = grid[cur] === true;
    if (isOpen) out.push({ x, y });
    else if (cur !== s) continue;
    for (const [dx, dy] of STEPS) {
      if (!stepAllowed(grid, size, x, y, dx, dy)) continue;
      const nb = (y + dy) * size + x + dx;
      if (seen[nb]) continue;
      seen[nb] = 1;
      stack.push(nb);
    }
  }
  return out;
}

export function nearestOpenTile(grid: WalkGrid, size: number, target: { x: number; y: number }): Tile | null {
  let best: Tile | null = null;
  let bestD = Infinity;
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      if (grid[y * size + x] !== true) continue;
      const d = octileDistance(x, y, target.x, target.y);
      if (d < bestD) {
        bestD = d;
        best = { x, y };
      }
    }
  }
  return best;
}

export function windowSeat(placed: readonly PlacedItem[], size: number, grid: WalkGrid): Tile | null {
  const windows = placed
    .filter((p) => p.wall !== undefined && /window/i.test(p.defId))
    .map((p, i) => ({ p, i }))
    .sort((a, b) => a.p.gx + a.p.gy - (b.p.gx + b.p.gy) || a.i - b.i);
  for (const { p } of windows) {
    const t = p.wall === 'left' ? { x: 0, y: p.gy } : { x: p.gx, y: 0 };
    if (open(grid, size, t.x, t.y)) return t;
    const near = nearestOpenTile(grid, size, t);
    if (near) return near;
  }
  const corner = { x: size - 1, y: size - 1 };
  if (open(grid, size, corner.x, corner.y)) return corner;
  return nearestOpenTile(grid, size, corner);
}

const clampTile = (v: number, size: number) => Math.min(size - 1, Math.max(0, Math.floor(v)));

export function perchSpots(
  lookup: DefLookup,
  placed: readonly PlacedItem[],
  grid: WalkGrid,
  size: number,
  moving?: string,
): PerchSpot[] {
  const out: PerchSpot[] = [];
  for (const p of placed) {
    if (p.uid === moving) continue;
    const def = lookup(p.defId);
    if (!def || (!def.perches && !def.backPerches)) continue;
    perchesFor(p, def).forEach((q, k) => {
      let gx: number;
      let gy: number;
      let z: number;
      if (isWallDef(def)) {
        const pos = p.wall === 'left' ? p.gy : p.gx;
        if (p.wall === 'left') [gx, gy] = [q.v, pos + q.u];
        else [gx, gy] = [pos + q.u, q.v];
        z = mountHeight(p, def) + q.z;
      } else {
        gx = p.gx + q.u;
        gy = p.gy + q.v;
        z = baseHeight(p, lookup, placed) + q.z;
      }
      let from: Tile | null = { x: clampTile(gx, size), y: clampTile(gy, size) };
      if (!open(grid, size, from.x, from.y)) from = nearestOpenTile(grid, size, from);
      if (!from) return;
      out.push({ id: `${p.uid}#${k}`, item: p.uid, gx, gy, z, from, pose: q.pose, defId: p.defId });
    });
  }
  return out;
}

export function toySpots(
  lookup: DefLookup,
  placed: readonly PlacedItem[],
  grid: WalkGrid,
  size: number,
  moving?: string,
  toys: readonly string[] = toyIds,
): ToySpot[] {
  const out: ToySpot[] = [];
  for (const p of placed) {
    if (p.uid === moving || !toys.includes(p.defId)) continue;
    const def = lookup(p.defId);
    if (!def || def.placement === 'wall') continue;
    const r = itemRect(p, def);
    const from: Tile[] = [];
    for (let y = r.y - 1; y <= r.y + r.d; y++) {
      for (let x = r.x - 1; x <= r.x + r.w; x++) {
        const inRect = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.d;
        if (!inRect && open(grid, size, x, y)) from.push({ x, y });
      }
    }
    if (from.length === 0) continue;
    out.push({ id: p.uid, defId: p.defId, gx: r.x + r.w / 2, gy: r.y + r.d / 2, from });
  }
  return out;
}
