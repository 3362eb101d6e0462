import { describe, expect, it } from 'vitest';
import type { PlacedItem } from '../../../../src/game/save/cafe';
import { usableDemoLayout } from '../../../../src/room/demoLayout';
import { furnitureManifest } from '../../../../src/room/manifest';
import { validateFurnitureManifest } from '../../../../src/room/manifestReader';
import { lookupOf } from '../../../../src/game/content/footprints';
import {
  buildWalkGrid,
  findPath,
  napTilesOf,
  nearestOpenTile,
  perchSpots,
  reachableTiles,
  toySpots,
  windowSeat,
  type WalkGrid,
} from '../../../../src/game/rules/placement/walk';

const lookup = lookupOf(validateFurnitureManifest(furnitureManifest).items);

/** "#" closed, "." open; row y is the y-th string. */
const grid = (...rows: string[]): WalkGrid =>
  rows
    .join('')
    .split('')
    .map((c) => c === '.');
const tiles = (path: { x: number; y: number }[] | null) => path?.map((t) => `${t.x},${t.y}`).join(' ') ?? null;

describe('path search', () => {
  it.each([
    ['straight line', grid('...', '...', '...'), [0, 0], [2, 0], '0,0 1,0 2,0'],
    ['diagonal when open', grid('...', '...', '...'), [0, 0], [2, 2], '0,0 1,1 2,2'],
    ['equal routes: the first found by the step order', grid('...', '...', '...'), [0, 0], [2, 1], '0,0 1,0 2,1'],
    ['no cutting past one closed corner', grid('.#.', '...', '...'), [0, 0], [1, 1], '0,0 0,1 1,1'],
    ['no squeezing between two closed corners', grid('.#', '#.'), [0, 0], [1, 1], null],
    ['around a wall, no corner cutting', grid('....', '.##.', '....', '....'), [0, 1], [3, 1], '0,1 0,2 1,2 2,2 3,2 3,1'],
    ['goal on a closed tile', grid('..', '.#'), [0, 0], [1, 1], null],
    ['start on a closed tile', grid('#.', '..'), [0, 0], [1, 1], '0,0 1,1'],
    ['start equal to goal', grid('..', '..'), [1, 1], [1, 1], '1,1'],
    ['goal outside the room', grid('..', '..'), [0, 0], [2, 0], null],
  ])('%s', (_name, g, [sx, sy], [gx, gy], expected) => {
    const size = Math.round(Math.sqrt(g.length));
    expect(tiles(findPath(g, size, { x: sx!, y: sy! }, { x: gx!, y: gy! }))).toBe(expected);
  });

  it('fills only reachable open tiles; a closed start still seeds its neighbours', () => {
    const g = grid('#..', '###', '...');
    expect(tiles(reachableTiles(g, 3, { x: 0, y: 0 }))).toBe('1,0 2,0');
    expect(reachableTiles(g, 3, { x: 0, y: 2 })).toHaveLength(3);
    expect(nearestOpenTile(g, 3, { x: 0, y: 1 })).toEqual({ x: 0, y: 2 });
    expect(nearestOpenTile(grid('##', '##'), 2, { x: 0, y: 0 })).toBeNull();
  });
});

describe('tile sets from the layout', () => {
  const demo = usableDemoLayout(lookup);
  const g = buildWalkGrid(lookup, demo, 6);

  it('closes furniture tiles but leaves rugs, beds and wall pieces open', () => {
    const closed = g.map((open, i) => (open ? '' : `${i % 6},${Math.floor(i / 6)}`)).filter(Boolean);
    expect(closed).toEqual(['1,0', '2,0', '3,0', '5,0', '0,2', '0,3', '3,4', '4,4', '0,5']);
    expect(napTilesOf(lookup, demo, g, 6)).toEqual([
      { x: 2, y: 3 },
      { x: 3, y: 3 },
      { x: 2, y: 4 },
      { x: 5, y: 5 },
    ]);
  });

  it('a cat tree offers a perch but no nap tile; its perch hops from the nearest open tile', () => {
    const tree: PlacedItem = { uid: 't', defId: 'cat_tree', gx: 4, gy: 2, flip: false };
    const layout = [...demo, tree];
    const g2 = buildWalkGrid(lookup, layout, 6);
    expect(napTilesOf(lookup, layout, g2, 6)).not.toContainEqual({ x: 4, y: 2 });
    const spot = perchSpots(lookup, layout, g2, 6).find((s) => s.item === 't')!;
    expect(spot).toMatchObject({ id: 't#0', gx: 4.5, gy: 2.5, z: 28, pose: 'any' });
    expect(g2[spot.from.y * 6 + spot.from.x]).toBe(true);
  });

  it('the window seat is the tile in front of the window', () => {
    expect(windowSeat(demo, 6, g)).toEqual({ x: 0, y: 1 });
    expect(windowSeat([], 6, g)).toEqual({ x: 5, y: 5 });
  });

  it('a toy gives its open ring tiles', () => {
    const toy: PlacedItem = { uid: 'y', defId: 'yarn_ball', gx: 5, gy: 3, flip: false };
    const [spot] = toySpots(lookup, [toy], buildWalkGrid(lookup, [toy], 6), 6);
    expect(spot).toMatchObject({ id: 'y', gx: 5.5, gy: 3.5 });
    expect(spot!.from).toHaveLength(5);
  });
});
