// Dressing resident cats: an outfit per slot and a colour variant per outfit.
// Each rule edits the cat's record and says whether the request stood and
// whether the cat's look changed.
import type { OutfitInfo, OutfitSlot } from './catalogues';
import type { Outcome } from './featured';
import type { CatState } from './types';

const refused: Outcome = { ok: false, changed: false };
const same: Outcome = { ok: true, changed: false };

/** Puts an owned outfit on a slot (null takes the slot's outfit off). */
export function wearOutfit(
  cat: CatState | undefined,
  slot: OutfitSlot,
  outfitId: string | null,
  def: OutfitInfo | undefined,
  owned: boolean,
): Outcome {
  if (!cat || (slot !== 'head' && slot !== 'neck' && slot !== 'face')) return refused;
  if (outfitId === null) {
    if (cat.outfit[slot] === undefined) return same;
    delete cat.outfit[slot];
    return { ok: true, changed: true };
  }
  if (!def || def.slot !== slot || !owned) return refused;
  if (cat.outfit[slot] === outfitId) return same;
  cat.outfit[slot] = outfitId;
  return { ok: true, changed: true };
}

/** Picks an owned outfit's colour; the first variant is the default and is not stored. */
export function colourOutfit(
  cat: CatState | undefined,
  def: OutfitInfo | undefined,
  owned: boolean,
  current: string | undefined,
  variantId: string,
): Outcome {
  if (!cat || !def || !owned) return refused;
  if (!def.variants.some((v) => v.id === variantId)) return refused;
  if (current === variantId) return same;
  const colors = { ...(cat.outfitColors ?? {}) };
  if (variantId === def.variants[0]!.id) delete colors[def.id];
  else colors[def.id] = variantId;
  if (Object.keys(colors).length === 0) delete cat.outfitColors;
  else cat.outfitColors = colors;
  return { ok: true, changed: true };
}
