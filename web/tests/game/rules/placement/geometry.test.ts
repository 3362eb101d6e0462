import { describe, expect, it } from 'vitest';
import type { PlacedItem } from '../../../../src/game/save/cafe';
import { usableDemoLayout } from '../../../../src/room/demoLayout';
import {
  carryItems,
  checkPlacement,
  depthSort,
  isoProject,
  nudgeItem,
  placementFromPointer,
  pruneToSize,
  roomLayout,
  screenToGrid,
  turnCandidates,
  turnItem,
  wallBand,
  type SortBox,
} from '../../../../src/game/rules/placement/geometry';
import { furnitureManifest } from '../../../../src/room/manifest';
import { validateFurnitureManifest } from '../../../../src/room/manifestReader';
import { lookupOf } from '../../../../src/game/content/footprints';

const lookup = lookupOf(validateFurnitureManifest(furnitureManifest).items);
const demo = usableDemoLayout(lookup);
const item = (defId: string, gx: number, gy: number, extra: Partial<PlacedItem> = {}): PlacedItem => ({
  uid: 'new',
  defId,
  gx,
  gy,
  flip: false,
  ...extra,
});

describe('room layout', () => {
  it('gives the pixel sizes and corners of a room', () => {
    const l6 = roomLayout(6);
    expect([l6.width, l6.height, l6.originX, l6.originY]).toEqual([204, 186, 102, 82]);
    expect([roomLayout(16).width, roomLayout(16).height]).toEqual([524, 346]);
    expect(isoProject(l6, 0, 0)).toEqual({ x: 102, y: 82 });
    expect(isoProject(l6, 6, 6)).toEqual({ x: 102, y: 178 });
    const p = isoProject(l6, 2.5, 1.25, 10);
    const g = screenToGrid(l6, p.x, p.y, 10);
    expect([g.x, g.y]).toEqual([2.5, 1.25]);
  });
});

describe('placement on the demo café', () => {
  it('keeps 18 of the 22 demo pieces, all placed legally', () => {
    expect(demo).toHaveLength(18);
    for (const p of demo) expect([p.uid, checkPlacement(p, lookup, demo, 6)]).toEqual([p.uid, { ok: true }]);
  });

  it.each([
    ['chair on the table', item('chair', 3, 4), { ok: false, reason: 'overlap', blocker: 'table' }],
    ['rug on the rug', item('rug', 3, 4), { ok: false, reason: 'overlap', blocker: 'rug' }],
    ['cat bed sharing the table tile', item('cat_bed', 3, 4), { ok: false, reason: 'overlap', blocker: 'table' }],
    ['rug under the counters', item('rug', 1, 0), { ok: true }],
    ['cat bed on the rug', item('cat_bed', 2, 3), { ok: true }],
    ['chair past the right edge', item('chair', 6, 0), { ok: false, reason: 'outside' }],
    ['table hanging off the back', item('round_table', 2, -1), { ok: false, reason: 'outside' }],
    ['cups on the floor', item('cup_stack', 4, 2), { ok: false, reason: 'no-host' }],
    ['cups on a chair', item('cup_stack', 4, 4, { on: 'chair' }), { ok: false, reason: 'no-host' }],
    ['cups beside their host', item('cup_stack', 4, 4, { on: 'c1' }), { ok: false, reason: 'no-host' }],
    ['cups on the table', item('cup_stack', 3, 4, { on: 'table' }), { ok: true }],
    [
      'cups where the machine stands',
      item('cup_stack', 2, 0, { on: 'c2' }),
      { ok: false, reason: 'overlap', blocker: 'machine' },
    ],
    ['window with no wall', item('window', 0, 2), { ok: false, reason: 'no-wall' }],
    ['a piece with no sprite', item('mug', 3, 4, { on: 'table' }), { ok: false, reason: 'unknown-def' }],
    [
      'wall art over the wall shelf',
      item('wall_art', 0, 0, { wall: 'right' }),
      { ok: false, reason: 'overlap', blocker: 'wshelf' },
    ],
    ['wall art hung under the wall shelf', item('wall_art', 0, 0, { wall: 'right', mountY: 8 }), { ok: true }],
    ['wreath ending on the front edge', item('wreath', 0, 5, { wall: 'left' }), { ok: true }],
    ['wreath one tile further', item('wreath', 0, 6, { wall: 'left' }), { ok: false, reason: 'outside' }],
    [
      'window on the right wall against the clock',
      item('window', 3, 0, { wall: 'right' }),
      { ok: false, reason: 'overlap', blocker: 'clock' },
    ],
  ])('%s', (_name, candidate, expected) => {
    expect(checkPlacement(candidate, lookup, demo, 6)).toEqual(expected);
  });

  it('lets two wall pieces share a stretch only when both have bands that miss each other', () => {
    const shelf = demo.find((p) => p.uid === 'wshelf')!;
    expect(wallBand(shelf, lookup('wall_shelf')!)).toEqual([30, 53]);
    const noBand = { ...lookup('wall_art')!, h: 0 };
    const bandless = (id: string) => (id === 'wall_art' ? noBand : lookup(id));
    expect(checkPlacement(item('wall_art', 0, 0, { wall: 'right', mountY: 8 }), bandless, demo, 6)).toMatchObject({
      reason: 'overlap',
      blocker: 'wshelf',
    });
  });
});

describe('moving, turning and pruning', () => {
  it('turns a four-facing chair 0 → 3 → 2 → 1 and answers "same" for a one-facing piece', () => {
    expect(turnCandidates(0, 4, 1)).toEqual([3, 2, 1]);
    expect(turnCandidates(0, 4, -1)).toEqual([1, 2, 3]);
    expect(turnCandidates(1, 2)).toEqual([0]);
    expect(turnItem(item('round_table', 3, 2), lookup, demo, 6)).toEqual({ ok: false, reason: 'same' });
    const turned = turnItem(item('chair', 4, 2), lookup, demo, 6);
    expect(turned).toMatchObject({ ok: true, skipped: false, item: { facing: 3, flip: true } });
  });

  it('nudges a left-wall piece past the corner onto the right wall', () => {
    const menu = item('chalkboard_menu', 0, 0, { wall: 'left' });
    expect(nudgeItem(menu, 'ArrowRight', lookup, demo, 6)).toMatchObject({ wall: 'right', gx: 0, gy: 0 });
    expect(nudgeItem(menu, 'ArrowLeft', lookup, demo, 6)).toMatchObject({ wall: 'left', gy: 1 });
    expect(nudgeItem(menu, 'ArrowUp', lookup, demo, 6).mountY).toBe(32);
  });

  it('a nudged surface piece takes the host under its new tile', () => {
    const cups = demo.find((p) => p.uid === 'cups')!;
    expect(nudgeItem(cups, 'ArrowRight', lookup, demo, 6, new Set(['cups'])).on).toBe('c2');
    expect(nudgeItem(cups, 'ArrowDown', lookup, demo, 6, new Set(['cups'])).on).toBeUndefined();
  });

  it('drops a mug on a counter that no longer fits along with the counter', () => {
    const placed = [
      item('counter', 7, 7, { uid: 'k' }),
      item('cup_stack', 7, 7, { uid: 'm', on: 'k' }),
      item('chair', 1, 1, { uid: 'ch' }),
    ];
    expect(pruneToSize(lookup, placed, 6).map((p) => p.uid)).toEqual(['ch']);
    expect(pruneToSize(lookup, placed, 8).map((p) => p.uid)).toEqual(['k', 'm', 'ch']);
  });

  it('carries pieces with a turning host', () => {
    const host = item('pastry_case', 1, 1, { uid: 'case' });
    const cup = item('cup_stack', 2, 1, { uid: 'cup', on: 'case' });
    const [moved] = carryItems(host, { ...host, flip: true, gx: 3 }, [cup], lookup);
    expect(moved).toMatchObject({ gx: 3, gy: 2, flip: true });
  });

  it('turns a pointer on a wall into a position and a mount height in steps of 4', () => {
    const l = roomLayout(6);
    const ghost = placementFromPointer(l, item('wall_clock', 0, 0), 140, 60, lookup, demo);
    expect(ghost.wall).toBe('right');
    expect(ghost.mountY! % 4).toBe(0);
    const onCounter = placementFromPointer(
      l,
      item('cup_stack', 0, 0),
      isoProject(l, 1.5, 0.5, 24).x,
      isoProject(l, 1.5, 0.5, 24).y,
      lookup,
      demo,
    );
    expect(onCounter).toMatchObject({ on: 'c1', gx: 1, gy: 0 });
  });
});

const box = (
  id: string,
  x: [number, number],
  y: [number, number],
  z: [number, number],
  extra: Partial<SortBox> = {},
): SortBox => ({
  id,
  x0: x[0],
  x1: x[1],
  y0: y[0],
  y1: y[1],
  z0: z[0],
  z1: z[1],
  layer: 2,
  under: false,
  sl: 0,
  st: 0,
  sr: 10,
  sb: 10,
  ...extra,
});

describe('depth sort', () => {
  it.each([
    [
      'chair in front of table',
      [box('chair', [3, 4], [4, 5], [0, 20]), box('table', [2, 3], [4, 5], [0, 16])],
      ['table', 'chair'],
    ],
    [
      'rug before the table standing on it',
      [box('table', [2, 3], [3, 4], [0, 16]), box('rug', [2, 4], [3, 5], [0, 1], { layer: 1, under: true })],
      ['rug', 'table'],
    ],
    [
      'cup after its counter',
      [box('cup', [1, 2], [0, 1], [24, 30], { on: 'counter' }), box('counter', [1, 2], [0, 1], [0, 24])],
      ['counter', 'cup'],
    ],
    [
      'wall piece first',
      [box('chair', [0, 1], [0, 1], [0, 20]), box('clock', [0, 1], [-1, 0], [44, 60], { layer: 0 })],
      ['clock', 'chair'],
    ],
    [
      'no overlap on screen: by key',
      [box('b', [4, 5], [4, 5], [0, 1], { sl: 50, sr: 60 }), box('a', [0, 1], [0, 1], [0, 1], { sl: 0, sr: 10 })],
      ['a', 'b'],
    ],
    [
      'a cycle is broken at the smallest key',
      [box('c', [0, 2], [1, 2], [0, 5]), box('b', [1, 2], [0, 1], [0, 30]), box('a', [0, 1], [0, 2], [10, 20])],
      ['a', 'b', 'c'],
    ],
  ])('%s', (_name, boxes, order) => {
    expect(depthSort(boxes).map((b) => b.id)).toEqual(order);
  });
});
