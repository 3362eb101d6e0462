// The room's per-frame and per-plan costs: the back-to-front sort of 200
// overlapping pieces and cats (run every animated frame), and path searches
// across a furnished size-16 room, against a trivial loop in the same run.
import { bench, describe } from 'vitest';
import type { PlacedItem } from '../../web/src/game/save/cafe';
import { depthSort, itemRect, roomLayout, isoProject, type SortBox } from '../../web/src/game/rules/placement/geometry';
import { furnitureManifest } from '../../web/src/room/manifest';
import { validateFurnitureManifest } from '../../web/src/room/manifestReader';
import { lookupOf } from '../../web/src/game/content/footprints';
import { buildWalkGrid, findPath } from '../../web/src/game/rules/placement/walk';
import { mulberry32 } from '../../web/src/stage/random';

const lookup = lookupOf(validateFurnitureManifest(furnitureManifest).items);
const layout16 = roomLayout(16);

/** 200 boxes scattered over a size-16 room, screen rectangles from their tiles, a few standing on others. */
function boxes(): SortBox[] {
  const rng = mulberry32(42);
  const out: SortBox[] = [];
  for (let i = 0; i < 200; i++) {
    const x = Math.floor(rng() * 15);
    const y = Math.floor(rng() * 15);
    const h = 8 + Math.floor(rng() * 60);
    const top = isoProject(layout16, x, y, h);
    const bottom = isoProject(layout16, x + 1, y + 1);
    const box: SortBox = {
      x0: x,
      x1: x + 1,
      y0: y,
      y1: y + 1,
      z0: 0,
      z1: h,
      layer: i % 10 === 0 ? 1 : 2,
      under: i % 10 === 0,
      id: `b${i}`,
      sl: top.x - 16,
      st: top.y,
      sr: top.x + 16,
      sb: bottom.y,
    };
    if (i % 7 === 0 && i > 0) box.on = `b${i - 1}`;
    out.push(box);
  }
  return out;
}

/** A furnished size-16 room: rows of tables and shelves with gaps. */
function furnished(): PlacedItem[] {
  const placed: PlacedItem[] = [];
  for (let y = 2; y < 15; y += 3) {
    for (let x = 0; x < 16; x++) {
      if (x % 5 === (y % 2 === 0 ? 2 : 4)) continue;
      placed.push({ uid: `t${x}-${y}`, defId: x % 2 ? 'round_table' : 'bookshelf', gx: x, gy: y, flip: false });
    }
  }
  return placed.filter((p) => {
    const r = itemRect(p, lookup(p.defId)!);
    return r.x + r.w <= 16 && r.y + r.d <= 16;
  });
}

const sortInput = boxes();
const grid = buildWalkGrid(lookup, furnished(), 16);
const starts = [
  { x: 0, y: 0 },
  { x: 15, y: 0 },
  { x: 7, y: 1 },
];
const goals = [
  { x: 15, y: 15 },
  { x: 0, y: 15 },
  { x: 8, y: 13 },
];

describe('room', () => {
  bench('depth sort of 200 pieces', () => {
    depthSort(sortInput);
  });

  bench('path search corner to corner on a furnished size-16 room', () => {
    for (let i = 0; i < starts.length; i++) findPath(grid, 16, starts[i]!, goals[i]!);
  });

  bench('baseline: a trivial loop of 200', () => {
    let s = 0;
    for (let i = 0; i < 200; i++) s += i;
    if (s < 0) throw new Error('never');
  });
});
