// Buying and selling: furniture (bought pieces still in storage sell back at
// full price), outfits and café style pieces. Each rule edits the save and
// hands back the ledger line to log, or null when the deal cannot happen.
import { contentText } from '../../core/i18n/port';
import { styleId, styleLabel, styleSlots, type OutfitInfo, type StyleInfo } from './catalogues';
import { spendBeans, type TxInput } from './economy';
import { isSeasonallyAvailable, keepSeasonalItem } from './seasonal';
import type { CafeStyle, FurnitureDef, SaveData } from './types';

const countIn = (record: Readonly<Record<string, number>>, id: string): number => (Object.hasOwn(record, id) ? record[id]! : 0);

/** Pieces of a kind the café owns in storage. */
export function ownedCount(save: SaveData, id: string): number {
  return countIn(save.ownedFurniture, id);
}

/** Pieces of a kind in storage that were bought (gifts do not sell). */
export function sellableCount(save: SaveData, id: string): number {
  return Math.min(ownedCount(save, id), countIn(save.purchased, id));
}

export function buyFurniture(save: SaveData, def: FurnitureDef | undefined, now: number): TxInput | null {
  if (!def || !isSeasonallyAvailable(def, save, now)) return null;
  if (!spendBeans(save, def.price)) return null;
  const id = def.id;
  if (def.season) keepSeasonalItem(save, id);
  save.ownedFurniture[id] = ownedCount(save, id) + 1;
  save.purchased[id] = countIn(save.purchased, id) + 1;
  return { kind: 'buy', label: contentText(`furniture.${id}.name`, def.name), amount: -def.price };
}

export function sellFurniture(save: SaveData, def: FurnitureDef | undefined): TxInput | null {
  if (!def || ownedCount(save, def.id) <= 0 || sellableCount(save, def.id) <= 0) return null;
  const id = def.id;
  const left = ownedCount(save, id) - 1;
  if (left > 0) save.ownedFurniture[id] = left;
  else delete save.ownedFurniture[id];
  const bought = save.purchased[id]! - 1;
  if (bought > 0) save.purchased[id] = bought;
  else delete save.purchased[id];
  save.beans += def.price;
  return { kind: 'sell', label: contentText(`furniture.${id}.name`, def.name), amount: def.price };
}

export function buyOutfit(save: SaveData, def: OutfitInfo | undefined, now: number): TxInput | null {
  if (!def || def.grant || save.ownedOutfits.includes(def.id)) return null;
  if (!isSeasonallyAvailable(def, save, now)) return null;
  if (!spendBeans(save, def.price)) return null;
  if (def.season) keepSeasonalItem(save, def.id);
  save.ownedOutfits.push(def.id);
  return { kind: 'outfit', label: contentText(`outfit.${def.id}.name`, def.name), amount: -def.price };
}

/** A café style piece; `owned` says whether the café has it already. */
export function buyStyle(save: SaveData, def: StyleInfo | undefined, owned: boolean): TxInput | null {
  if (!def || owned) return null;
  if (!spendBeans(save, def.price)) return null;
  (save.ownedThemes ??= []).push(def.id);
  return { kind: 'buy', label: styleLabel(def), amount: -def.price };
}

export function sameStyle(a: CafeStyle, b: CafeStyle): boolean {
  return a.wallColor === b.wallColor && a.wallpaper === b.wallpaper && a.floor === b.floor && a.trim === b.trim;
}

/** The style with the given slots changed, or null when a piece is not owned. */
export function restyle(current: CafeStyle, partial: Partial<CafeStyle>, owns: (styleId: string) => boolean): CafeStyle | null {
  const next = { ...current };
  for (const slot of styleSlots) {
    const key = partial[slot];
    if (key === undefined) continue;
    if (!owns(styleId(slot, key))) return null;
    next[slot] = key;
  }
  return next;
}
