// The furniture sprite manifest: how each of the 47 pieces is cut from its
// image and where it may stand, and the validation that turns raw manifest
// JSON into definitions. A bad entry costs only that entry, never the room.
import type { FurnitureSpriteDef, Perch, Placement } from '../game/content/footprints';

export const furnitureManifest = {
  version: 1,
  tile: { w: 32, h: 16 },
  items: [
    {"id": "counter", "file": "furniture/counter.png", "frames": 1, "frameMs": 0, "w": 32, "h": 41, "placement": "floor", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 16, "y": 25}, "surfaceHeight": 24, "facings": 4},
    {"id": "counter_corner", "file": "furniture/counter_corner.png", "frames": 1, "frameMs": 0, "w": 32, "h": 41, "placement": "floor", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 16, "y": 25}, "surfaceHeight": 24, "facings": 4},
    {"id": "round_table", "file": "furniture/round_table.png", "frames": 1, "frameMs": 0, "w": 32, "h": 33, "placement": "floor", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 16, "y": 17}, "surfaceHeight": 16, "facings": 1},
    {"id": "chair", "file": "furniture/chair.png", "frames": 1, "frameMs": 0, "w": 32, "h": 40, "placement": "floor", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 16, "y": 24}, "facings": 4},
    {"id": "armchair", "file": "furniture/armchair.png", "frames": 1, "frameMs": 0, "w": 32, "h": 38, "placement": "floor", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 16, "y": 22}, "facings": 4},
    {"id": "pastry_case", "file": "furniture/pastry_case.png", "frames": 1, "frameMs": 0, "w": 48, "h": 51, "placement": "floor", "footprint": {"w": 2, "d": 1}, "anchor": {"x": 16, "y": 27}, "surfaceHeight": 26, "facings": 4},
    {"id": "bookshelf", "file": "furniture/bookshelf.png", "frames": 1, "frameMs": 0, "w": 32, "h": 72, "placement": "floor", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 16, "y": 56}, "facings": 4},
    {"id": "rug", "file": "furniture/rug.png", "frames": 1, "frameMs": 0, "w": 64, "h": 33, "placement": "floor", "footprint": {"w": 2, "d": 2}, "anchor": {"x": 32, "y": 1}, "walkable": true, "napSpot": true, "facings": 1},
    {"id": "cat_bed", "file": "furniture/cat_bed.png", "frames": 1, "frameMs": 0, "w": 32, "h": 24, "placement": "floor", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 16, "y": 8}, "walkable": true, "napSpot": true, "facings": 1},
    {"id": "cushion", "file": "furniture/cushion.png", "frames": 1, "frameMs": 0, "w": 32, "h": 22, "placement": "floor", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 16, "y": 6}, "walkable": true, "napSpot": true, "facings": 1},
    {"id": "floor_lamp", "file": "furniture/floor_lamp.png", "frames": 1, "frameMs": 0, "w": 32, "h": 58, "placement": "floor", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 16, "y": 42}, "facings": 1},
    {"id": "tall_plant", "file": "furniture/tall_plant.png", "frames": 1, "frameMs": 0, "w": 36, "h": 60, "placement": "floor", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 18, "y": 44}, "facings": 2},
    {"id": "yarn_basket", "file": "furniture/yarn_basket.png", "frames": 1, "frameMs": 0, "w": 32, "h": 30, "placement": "floor", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 16, "y": 14}, "facings": 4},
    {"id": "coffee_machine", "file": "furniture/coffee_machine.png", "frames": 3, "frameMs": 250, "w": 32, "h": 43, "placement": "surface", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 16, "y": 27}, "facings": 4},
    {"id": "potted_plant", "file": "furniture/potted_plant.png", "frames": 1, "frameMs": 0, "w": 32, "h": 30, "placement": "surface", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 16, "y": 14}, "facings": 1},
    {"id": "cup_stack", "file": "furniture/cup_stack.png", "frames": 3, "frameMs": 250, "w": 32, "h": 34, "placement": "surface", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 16, "y": 18}, "facings": 4},
    {"id": "window", "file": "furniture/window.png", "frames": 1, "frameMs": 0, "w": 36, "h": 48, "placement": "wall", "footprint": {"w": 2, "d": 1}, "anchor": {"x": 4, "y": 28}, "mountY": 24, "facings": 1, "perches": [{"u": 1, "v": 0.19, "z": 1}]},
    {"id": "wall_shelf", "file": "furniture/wall_shelf.png", "frames": 1, "frameMs": 0, "w": 40, "h": 39, "placement": "wall", "footprint": {"w": 2, "d": 1}, "anchor": {"x": 8, "y": 17}, "mountY": 36, "facings": 2},
    {"id": "chalkboard_menu", "file": "furniture/chalkboard_menu.png", "frames": 1, "frameMs": 0, "w": 16, "h": 33, "placement": "wall", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 0, "y": 25}, "mountY": 28, "facings": 1},
    {"id": "wall_clock", "file": "furniture/wall_clock.png", "frames": 1, "frameMs": 0, "w": 16, "h": 23, "placement": "wall", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 0, "y": 15}, "mountY": 44, "facings": 1},
    {"id": "cat_tree", "file": "furniture/cat_tree.png", "frames": 1, "frameMs": 0, "w": 32, "h": 50, "placement": "floor", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 16, "y": 34}, "napSpot": true, "facings": 1, "perches": [{"u": 0.5, "v": 0.5, "z": 28}]},
    {"id": "wall_art", "file": "furniture/wall_art.png", "frames": 1, "frameMs": 0, "w": 32, "h": 39, "placement": "wall", "footprint": {"w": 2, "d": 1}, "anchor": {"x": 0, "y": 22}, "mountY": 36, "facings": 2},
    {"id": "radio", "file": "furniture/radio.png", "frames": 2, "frameMs": 500, "w": 32, "h": 40, "placement": "surface", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 16, "y": 24}, "facings": 4},
    {"id": "donut_bed", "file": "furniture/donut_bed.png", "frames": 1, "frameMs": 0, "w": 32, "h": 26, "placement": "floor", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 16, "y": 10}, "walkable": true, "napSpot": true, "facings": 1},
    {"id": "cardboard_box", "file": "furniture/cardboard_box.png", "frames": 1, "frameMs": 0, "w": 32, "h": 32, "placement": "floor", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 16, "y": 16}, "walkable": true, "napSpot": true, "facings": 4},
    {"id": "igloo_cave", "file": "furniture/igloo_cave.png", "frames": 1, "frameMs": 0, "w": 32, "h": 36, "placement": "floor", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 16, "y": 20}, "facings": 4, "perches": [{"u": 0.45, "v": 0.95, "z": 0, "pose": "sleep"}], "backPerches": []},
    {"id": "wicker_bed", "file": "furniture/wicker_bed.png", "frames": 1, "frameMs": 0, "w": 32, "h": 26, "placement": "floor", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 16, "y": 10}, "walkable": true, "napSpot": true, "facings": 1},
    {"id": "sill_hammock", "file": "furniture/sill_hammock.png", "frames": 1, "frameMs": 0, "w": 44, "h": 34, "placement": "wall", "footprint": {"w": 2, "d": 1}, "anchor": {"x": 12, "y": 12}, "mountY": 12, "facings": 1, "perches": [{"u": 1, "v": 0.3, "z": 4, "pose": "sleep"}]},
    {"id": "yarn_ball", "file": "furniture/yarn_ball.png", "frames": 1, "frameMs": 0, "w": 32, "h": 22, "placement": "floor", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 16, "y": 6}, "walkable": true, "facings": 2},
    {"id": "toy_mouse", "file": "furniture/toy_mouse.png", "frames": 1, "frameMs": 0, "w": 32, "h": 22, "placement": "floor", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 16, "y": 6}, "walkable": true, "facings": 2},
    {"id": "feather_wand", "file": "furniture/feather_wand.png", "frames": 2, "frameMs": 450, "w": 44, "h": 56, "placement": "floor", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 22, "y": 40}, "facings": 2},
    {"id": "scratching_post", "file": "furniture/scratching_post.png", "frames": 1, "frameMs": 0, "w": 32, "h": 48, "placement": "floor", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 16, "y": 32}, "facings": 4},
    {"id": "play_tunnel", "file": "furniture/play_tunnel.png", "frames": 1, "frameMs": 0, "w": 48, "h": 40, "placement": "floor", "footprint": {"w": 2, "d": 1}, "anchor": {"x": 16, "y": 16}, "facings": 2, "perches": [{"u": 1, "v": 0.5, "z": 14, "pose": "sleep"}]},
    {"id": "crinkle_track", "file": "furniture/crinkle_track.png", "frames": 2, "frameMs": 600, "w": 32, "h": 24, "placement": "floor", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 16, "y": 8}, "facings": 1},
    {"id": "cat_tower", "file": "furniture/cat_tower.png", "frames": 1, "frameMs": 0, "w": 32, "h": 84, "placement": "floor", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 16, "y": 68}, "facings": 4, "perches": [{"u": 0.69, "v": 0.69, "z": 19, "pose": "sit"}, {"u": 0.75, "v": 0.28, "z": 37, "pose": "sit"}, {"u": 0.34, "v": 0.34, "z": 59, "pose": "sleep"}], "backPerches": [{"u": 0.25, "v": 0.72, "z": 37, "pose": "sit"}, {"u": 0.66, "v": 0.66, "z": 59, "pose": "sleep"}]},
    {"id": "wall_steps", "file": "furniture/wall_steps.png", "frames": 1, "frameMs": 0, "w": 42, "h": 58, "placement": "wall", "footprint": {"w": 2, "d": 1}, "anchor": {"x": 10, "y": 36}, "mountY": 16, "facings": 2, "perches": [{"u": 0.313, "v": 0.3, "z": 3, "pose": "sit"}, {"u": 1, "v": 0.3, "z": 18, "pose": "sit"}, {"u": 1.688, "v": 0.3, "z": 33, "pose": "sit"}]},
    {"id": "wall_bridge", "file": "furniture/wall_bridge.png", "frames": 1, "frameMs": 0, "w": 62, "h": 46, "placement": "wall", "footprint": {"w": 3, "d": 1}, "anchor": {"x": 14, "y": 14}, "mountY": 40, "facings": 1, "perches": [{"u": 0.33, "v": 0.38, "z": 3, "pose": "sit"}, {"u": 1.5, "v": 0.38, "z": -1, "pose": "sleep"}, {"u": 2.67, "v": 0.38, "z": 3, "pose": "sit"}]},
    {"id": "sisal_pole", "file": "furniture/sisal_pole.png", "frames": 1, "frameMs": 0, "w": 32, "h": 76, "placement": "floor", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 16, "y": 60}, "facings": 1, "perches": [{"u": 0.5, "v": 0.5, "z": 57}]},
    {"id": "corner_climber", "file": "furniture/corner_climber.png", "frames": 1, "frameMs": 0, "w": 32, "h": 82, "placement": "floor", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 16, "y": 66}, "facings": 4, "perches": [{"u": 0.56, "v": 0.3, "z": 17, "pose": "sit"}, {"u": 0.3, "v": 0.56, "z": 35, "pose": "sit"}, {"u": 0.33, "v": 0.33, "z": 53}], "backPerches": []},
    {"id": "tall_bookshelf", "file": "furniture/tall_bookshelf.png", "frames": 1, "frameMs": 0, "w": 32, "h": 88, "placement": "floor", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 16, "y": 72}, "facings": 4, "perches": [{"u": 0.5, "v": 0.25, "z": 64}]},
    {"id": "plant_shelf", "file": "furniture/plant_shelf.png", "frames": 1, "frameMs": 0, "w": 40, "h": 60, "placement": "wall", "footprint": {"w": 2, "d": 1}, "anchor": {"x": 8, "y": 32}, "mountY": 30, "facings": 2},
    {"id": "floating_shelf", "file": "furniture/floating_shelf.png", "frames": 1, "frameMs": 0, "w": 42, "h": 34, "placement": "wall", "footprint": {"w": 2, "d": 1}, "anchor": {"x": 10, "y": 12}, "mountY": 34, "facings": 2, "perches": [{"u": 0.6, "v": 0.28, "z": 3}]},
    {"id": "window_winter", "file": "furniture/window_winter.png", "frames": 1, "frameMs": 0, "w": 36, "h": 48, "placement": "wall", "footprint": {"w": 2, "d": 1}, "anchor": {"x": 4, "y": 28}, "mountY": 24, "facings": 1, "perches": [{"u": 1, "v": 0.19, "z": 1}]},
    {"id": "string_lights", "file": "furniture/string_lights.png", "frames": 2, "frameMs": 700, "w": 32, "h": 28, "placement": "wall", "footprint": {"w": 2, "d": 1}, "anchor": {"x": 0, "y": 10}, "mountY": 58, "facings": 1},
    {"id": "wreath", "file": "furniture/wreath.png", "frames": 1, "frameMs": 0, "w": 16, "h": 24, "placement": "wall", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 0, "y": 15}, "mountY": 36, "facings": 1},
    {"id": "winter_tree", "file": "furniture/winter_tree.png", "frames": 1, "frameMs": 0, "w": 36, "h": 62, "placement": "floor", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 18, "y": 46}, "facings": 2},
    {"id": "cocoa_bar", "file": "furniture/cocoa_bar.png", "frames": 3, "frameMs": 250, "w": 32, "h": 38, "placement": "surface", "footprint": {"w": 1, "d": 1}, "anchor": {"x": 16, "y": 22}, "facings": 4}
  ],
};

const num = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
const PLACEMENTS: readonly Placement[] = ['floor', 'surface', 'wall'];

function perchList(value: unknown): Perch[] {
  if (!Array.isArray(value)) return [];
  const out: Perch[] = [];
  for (const p of value) {
    if (typeof p !== 'object' || p === null) continue;
    const { u, v, z, pose } = p as Record<string, unknown>;
    if (!num(u) || !num(v) || !num(z)) continue;
    const perch: Perch = { u, v, z };
    if (pose === 'sit' || pose === 'sleep') perch.pose = pose;
    out.push(perch);
  }
  return out;
}

export function validateFurnitureManifest(json: unknown): { items: FurnitureSpriteDef[]; errors: string[] } {
  const errors: string[] = [];
  if (typeof json !== 'object' || json === null || !Array.isArray((json as { items?: unknown }).items)) {
    return { items: [], errors: ['manifest has no items[]'] };
  }
  const doc = json as { tile?: unknown; items: unknown[] };
  if (doc.tile !== undefined) {
    const t = doc.tile as { w?: unknown; h?: unknown } | null;
    const w = t?.w;
    const h = t?.h;
    if (w !== 32 || h !== 16) errors.push(`manifest tile ${String(w)}x${String(h)} != 32x16`);
  }
  const items: FurnitureSpriteDef[] = [];
  for (const raw of doc.items) {
    const r = raw as Record<string, unknown> | null;
    if (typeof raw !== 'object' || r === null || typeof r.id !== 'string' || r.id === '') {
      errors.push('item without id');
      continue;
    }
    const id = r.id;
    if (!PLACEMENTS.includes(r.placement as Placement)) {
      errors.push(`${id}: bad placement ${String(r.placement)}`);
      continue;
    }
    const fp = (r.footprint ?? {}) as Record<string, unknown>;
    const an = (r.anchor ?? {}) as Record<string, unknown>;
    const def: FurnitureSpriteDef = {
      id,
      file: typeof r.file === 'string' ? r.file : '',
      frames: Math.max(1, Math.floor(num(r.frames) ? r.frames : 1)),
      frameMs: Math.max(0, num(r.frameMs) ? r.frameMs : 0),
      w: Math.max(0, Math.floor(num(r.w) ? r.w : 0)),
      h: Math.max(0, Math.floor(num(r.h) ? r.h : 0)),
      placement: r.placement as Placement,
      footprint: {
        w: Math.max(1, Math.floor(num(fp.w) ? fp.w : 1)),
        d: Math.max(1, Math.floor(num(fp.d) ? fp.d : 1)),
      },
      anchor: { x: Math.floor(num(an.x) ? an.x : 0), y: Math.floor(num(an.y) ? an.y : 0) },
    };
    if (r.surfaceHeight !== undefined) def.surfaceHeight = num(r.surfaceHeight) ? r.surfaceHeight : 0;
    if (r.mountY !== undefined) def.mountY = num(r.mountY) ? r.mountY : 0;
    if (r.walkable) def.walkable = true;
    if (r.napSpot) def.napSpot = true;
    if (r.facings === 1 || r.facings === 2 || r.facings === 4) def.facings = r.facings;
    const perches = perchList(r.perches);
    if (perches.length > 0) def.perches = perches;
    if (Array.isArray(r.backPerches)) def.backPerches = perchList(r.backPerches);
    items.push(def);
  }
  return { items, errors };
}
