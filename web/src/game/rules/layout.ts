// Keeping the save's café layout in step with what the room shows: pieces the
// player placed come out of storage, pieces gone from the room go back in,
// and anything the save cannot back (an unknown piece, one not in storage, a
// piece on a host that left) is refused. The room's own placement checks
// (`placement/geometry.ts`) run before a layout reaches here.
import { readMountY } from '../save/cafe';
import { itemFacing } from './placement/geometry';
import type { PlacedItem, SaveData } from './types';

export interface LayoutResult {
  placed: string[];
  stored: string[];
  moved: string[];
  rejected: string[];
}

/** A placed piece with whole tiles, a known facing and a sane wall height. */
export function normalizePiece(item: PlacedItem): PlacedItem {
  const facing = itemFacing(item);
  const out: PlacedItem = {
    uid: item.uid,
    defId: item.defId,
    gx: Math.round(Number(item.gx)) || 0,
    gy: Math.round(Number(item.gy)) || 0,
    flip: (facing & 1) === 1,
  };
  if (facing >= 2) out.facing = facing;
  if (item.wall) out.wall = item.wall;
  if (item.on) out.on = item.on;
  if (typeof item.mountY === 'number' && Number.isFinite(item.mountY)) {
    out.mountY = readMountY(item.mountY);
  }
  return out;
}

function samePlace(a: PlacedItem, b: PlacedItem): boolean {
  return (
    a.gx === b.gx &&
    a.gy === b.gy &&
    itemFacing(a) === itemFacing(b) &&
    a.wall === b.wall &&
    a.on === b.on &&
    a.mountY === b.mountY
  );
}

/**
 * Applies the room's list of placed pieces to the save. `known` tells a piece
 * of the furniture table. Returns what happened to each piece and whether the
 * save changed.
 */
export function syncLayout(
  save: SaveData,
  known: (defId: string) => boolean,
  list: readonly PlacedItem[],
): { result: LayoutResult; changed: boolean } {
  const current = new Map(save.cafe.placed.map((p) => [p.uid, p]));
  const stock = new Map(Object.entries(save.ownedFurniture));
  const addStock = (id: string, n: number) => stock.set(id, (stock.get(id) ?? 0) + n);
  const result: LayoutResult = { placed: [], stored: [], moved: [], rejected: [] };
  const kept: PlacedItem[] = [];
  const seen = new Set<string>();
  for (const raw of list) {
    if (seen.has(raw.uid)) continue;
    seen.add(raw.uid);
    const item = normalizePiece(raw);
    const was = current.get(item.uid);
    if (was) {
      if (was.defId !== item.defId) {
        result.rejected.push(item.uid);
        continue;
      }
      if (!samePlace(was, item)) result.moved.push(item.uid);
      kept.push(item);
    } else if (known(item.defId) && (stock.get(item.defId) ?? 0) > 0) {
      addStock(item.defId, -1);
      result.placed.push(item.uid);
      kept.push(item);
    } else {
      result.rejected.push(item.uid);
    }
  }
  const keptUids = new Set(kept.map((k) => k.uid));
  const final = kept.filter((k) => !k.on || keptUids.has(k.on));
  const finalUids = new Set(final.map((k) => k.uid));
  for (const p of save.cafe.placed) {
    if (finalUids.has(p.uid)) continue;
    addStock(p.defId, 1);
    result.stored.push(p.uid);
  }
  for (const uid of [...result.placed]) {
    if (finalUids.has(uid)) continue;
    addStock(kept.find((k) => k.uid === uid)!.defId, 1);
    result.placed = result.placed.filter((u) => u !== uid);
    result.rejected.push(uid);
  }
  result.moved = result.moved.filter((uid) => finalUids.has(uid));
  const changed = result.placed.length > 0 || result.stored.length > 0 || result.moved.length > 0;
  if (changed) {
    save.cafe.placed = final;
    save.ownedFurniture = Object.fromEntries([...stock].filter(([, n]) => n > 0));
  }
  return { result, changed };
}
