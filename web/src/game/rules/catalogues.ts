// The tables the engine's shop, wardrobe and style actions read. The engine
// takes them as one record so tests and tools can hand in small ones.
import type { CafeStyle, ContentCatalog, SouvenirCatalog } from './types';
import { cafeSizePrices, cafeSizes, contentCatalog, outfitCatalog, souvenirCatalog, styleCatalog } from '../content';

export type OutfitSlot = 'head' | 'neck' | 'face';

export interface OutfitInfo {
  id: string;
  name: string;
  slot: OutfitSlot;
  price: number;
  variants: readonly { id: string }[];
  grant?: string;
  season?: string;
}

export type StyleSlot = keyof CafeStyle;

export interface StyleInfo {
  id: string;
  slot: StyleSlot;
  key: string;
  name: string;
  price: number;
}

export const styleSlots: readonly StyleSlot[] = ['wallColor', 'wallpaper', 'floor', 'trim'];
export const stylePrefix: Record<StyleSlot, string> = { wallColor: 'wall', wallpaper: 'paper', floor: 'floor', trim: 'trim' };
const styleSlotLabel: Record<StyleSlot, string> = {
  wallColor: 'Wall colour',
  wallpaper: 'Wallpaper',
  floor: 'Floor',
  trim: 'Trim',
};
export const defaultStyle: Readonly<CafeStyle> = Object.freeze({
  wallColor: 'cream',
  wallpaper: 'plain',
  floor: 'planks',
  trim: 'walnut',
});

export function styleId(slot: StyleSlot, key: string): string {
  return `${stylePrefix[slot]}:${key}`;
}

export function styleLabel(def: StyleInfo): string {
  return `${styleSlotLabel[def.slot]}: ${def.name}`;
}

export interface EngineCatalogues {
  content: ContentCatalog;
  souvenirs: SouvenirCatalog;
  outfits: readonly OutfitInfo[];
  styles: readonly StyleInfo[];
  /** Sizes the café can grow to. */
  cafeSizePrices: readonly number[];
  cafeSizes: readonly number[];
}

export function normalizeStyle(style: CafeStyle | undefined, styles: readonly StyleInfo[]): CafeStyle {
  const known = new Set(styles.map((s) => s.id));
  const out = { ...defaultStyle };
  for (const slot of styleSlots) {
    const key = style?.[slot];
    if (key !== undefined && known.has(styleId(slot, key))) out[slot] = key;
  }
  return out;
}

export function outfitVariantOrDefault(outfit: OutfitInfo, variantId: string | undefined): string | undefined {
  if (outfit.variants.length === 0) return undefined;
  if (variantId !== undefined && outfit.variants.some((v) => v.id === variantId)) return variantId;
  return outfit.variants[0]!.id;
}

/** The game's own validated tables. */
export function defaultCatalogues(): EngineCatalogues {
  return {
    content: contentCatalog,
    souvenirs: souvenirCatalog,
    outfits: outfitCatalog,
    styles: styleCatalog,
    cafeSizePrices,
    cafeSizes,
  };
}
