// Reads raw furniture manifest JSON into sprite definitions. A bad entry
// costs only that entry, never the room.
import type { FurnitureSpriteDef, Perch, Placement } from '../game/content/footprints';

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
    if (r.front === 'right') def.front = 'right';
    const perches = perchList(r.perches);
    if (perches.length > 0) def.perches = perches;
    if (Array.isArray(r.backPerches)) def.backPerches = perchList(r.backPerches);
    items.push(def);
  }
  return { items, errors };
}
