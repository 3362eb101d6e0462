// The furnished demo café the diorama page shows: a counter run with a machine,
// cups and a plant on it, a rug with a table and chair, an armchair corner, and
// a few wall pieces. Entries whose piece has no sprite are left out on use.
import type { PlacedItem } from '../game/save/cafe';
import type { DefLookup } from '../game/content/footprints';

export const demoLayout: readonly PlacedItem[] = [
  { uid: 'rug', defId: 'rug', gx: 2, gy: 3, flip: false },
  { uid: 'c1', defId: 'counter', gx: 1, gy: 0, flip: false },
  { uid: 'c2', defId: 'counter', gx: 2, gy: 0, flip: false },
  { uid: 'c3', defId: 'counter_corner', gx: 3, gy: 0, flip: false },
  { uid: 'machine', defId: 'coffee_machine', gx: 2, gy: 0, flip: false, on: 'c2' },
  { uid: 'cups', defId: 'cup_stack', gx: 1, gy: 0, flip: false, on: 'c1' },
  { uid: 'pplant', defId: 'potted_plant', gx: 3, gy: 0, flip: false, on: 'c3' },
  { uid: 'mug', defId: 'mug', gx: 1, gy: 0, flip: false, on: 'c1' },
  { uid: 'table', defId: 'round_table', gx: 3, gy: 4, flip: false },
  { uid: 'chair', defId: 'chair', gx: 4, gy: 4, flip: true },
  { uid: 'arm', defId: 'armchair', gx: 0, gy: 3, flip: true },
  { uid: 'plant', defId: 'tall_plant', gx: 0, gy: 5, flip: false },
  { uid: 'plant2', defId: 'plant', gx: 0, gy: 5, flip: false },
  { uid: 'shelf', defId: 'bookshelf', gx: 5, gy: 0, flip: false },
  { uid: 'bed', defId: 'cat_bed', gx: 5, gy: 5, flip: false },
  { uid: 'lamp', defId: 'floor_lamp', gx: 0, gy: 2, flip: false },
  { uid: 'window', defId: 'window', gx: 0, gy: 1, flip: false, wall: 'left' },
  { uid: 'menu', defId: 'chalkboard_menu', gx: 0, gy: 4, flip: false, wall: 'left' },
  { uid: 'menu2', defId: 'menu_board', gx: 0, gy: 4, flip: false, wall: 'left' },
  { uid: 'wshelf', defId: 'wall_shelf', gx: 1, gy: 0, flip: false, wall: 'right' },
  { uid: 'wshelf2', defId: 'shelf', gx: 4, gy: 0, flip: false, wall: 'right' },
  { uid: 'clock', defId: 'wall_clock', gx: 4, gy: 0, flip: false, wall: 'right' },
];

/** The demo entries whose piece can be drawn, less those standing on a dropped host. */
export function usableDemoLayout(lookup: DefLookup, layout: readonly PlacedItem[] = demoLayout): PlacedItem[] {
  const known = layout.filter((p) => lookup(p.defId) !== undefined);
  const uids = new Set(known.map((p) => p.uid));
  return known.filter((p) => !p.on || uids.has(p.on)).map((p) => ({ ...p }));
}
