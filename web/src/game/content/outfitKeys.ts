// What a cat wears, as the outfit layer reads it: per slot, the outfit id and
// the chosen colour, the default colour left out of the key.
import { outfitById, outfitKey, outfitSlots, outfitVariantOrDefault, type OutfitSlotName } from './outfits';

export type WornRecord = Partial<Record<OutfitSlotName, string>>;

export function outfitSpriteKeys(worn: Readonly<WornRecord>, colours: Readonly<Record<string, string>> = {}): WornRecord {
  const keys: WornRecord = {};
  for (const slot of outfitSlots) {
    const id = worn[slot];
    if (!id) continue;
    const def = outfitById(id);
    if (!def) {
      keys[slot] = id;
      continue;
    }
    const variant = outfitVariantOrDefault(def, Object.hasOwn(colours, id) ? colours[id] : undefined);
    keys[slot] = outfitKey(id, variant === def.variants[0]?.id ? undefined : variant);
  }
  return keys;
}
