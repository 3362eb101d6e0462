// The 25 outfits with their colour variants and the lookups from an outfit and a
// colour to a picture file or a compact key.
import { z } from 'zod';
import { parseRows } from './check';
import { seasonIds } from './seasons';

export const outfitSlots = ['head', 'neck', 'face'] as const;
export type OutfitSlotName = (typeof outfitSlots)[number];

export const OutfitVariantSchema = z.object({
  id: z.string().regex(/^[a-z0-9_-]+$/),
  name: z.string().min(1),
  swatch: z.string().regex(/^#[0-9a-fA-F]{6}$/),
});

export const OutfitDefSchema = z.object({
  id: z
    .string()
    .min(1)
    .regex(/^[^:]*$/, 'no ":" in an outfit id'),
  name: z.string().min(1),
  slot: z.enum(outfitSlots),
  price: z.number().int().min(0),
  file: z.string().min(1),
  anchor: z.object({ x: z.number(), y: z.number() }),
  variants: z.array(OutfitVariantSchema).default([]),
  grant: z.literal('founding').optional(),
  blurb: z.string().min(1).max(80).optional(),
  season: z.string().min(1).optional(),
});

export type OutfitVariant = z.infer<typeof OutfitVariantSchema>;
export type OutfitDef = z.infer<typeof OutfitDefSchema>;

/** The colour vocabulary every outfit takes its variants from. */
export const outfitColours: Readonly<Record<string, { name: string; swatch: string }>> = {
  rose: { name: 'Rose', swatch: '#E07A7A' },
  gold: { name: 'Gold', swatch: '#C9C04A' },
  white: { name: 'Pearl', swatch: '#F2F1F4' },
  pink: { name: 'Blossom', swatch: '#F2A3B8' },
  sky: { name: 'Sky', swatch: '#9DBAC4' },
  sage: { name: 'Sage', swatch: '#A9B47A' },
  charcoal: { name: 'Charcoal', swatch: '#4E4E56' },
  cream: { name: 'Cream', swatch: '#F2C9A0' },
  ginger: { name: 'Ginger', swatch: '#E09A5C' },
  brick: { name: 'Brick', swatch: '#9A5A2C' },
  silver: { name: 'Silver', swatch: '#C9C7D1' },
  wood: { name: 'Tortoise', swatch: '#BC7A4A' },
  'white-petal': { name: 'White Petal', swatch: '#F2F1F4' },
  'pink-petal': { name: 'Pink Petal', swatch: '#F2A3B8' },
};

/** A variant id, or [id, name] where the outfit names the colour its own way. */
type VariantChoice = string | readonly [string, string];

function variant(choice: VariantChoice): OutfitVariant {
  const [id, name] = typeof choice === 'string' ? [choice, undefined] : choice;
  const colour = outfitColours[id];
  if (!colour) throw new Error(`outfit variant ${id}: not in the colour vocabulary`);
  return { id, name: name ?? colour.name, swatch: colour.swatch };
}

/** Width × height of every picture of an outfit, in pixels. */
export interface OutfitPictureSize {
  w: number;
  h: number;
}

interface OutfitRow {
  def: OutfitDef;
  size: OutfitPictureSize;
}

function outfit(
  id: string,
  name: string,
  slot: OutfitSlotName,
  price: number,
  anchor: [number, number],
  size: [number, number],
  variants: VariantChoice[],
  other: Partial<Pick<OutfitDef, 'grant' | 'blurb' | 'season'>> = {},
): OutfitRow {
  return {
    def: {
      id,
      name,
      slot,
      price,
      file: `${id}.png`,
      anchor: { x: anchor[0], y: anchor[1] },
      variants: variants.map(variant),
      ...other,
    },
    size: { w: size[0], h: size[1] },
  };
}

const outfitRows: readonly OutfitRow[] = [
  outfit('rose_hat', 'Rose Hat', 'head', 120, [4, 5], [9, 6], ['rose', 'gold', 'white', 'pink']),
  outfit('flower_collar', 'Flower Collar', 'neck', 90, [3, 0], [7, 3], ['pink', 'gold', 'sky', 'white']),
  outfit('beret', 'Beret', 'head', 160, [4, 4], [9, 5], ['rose', 'sage', 'charcoal', 'sky']),
  outfit('bandana', 'Dotted Bandana', 'neck', 110, [3, 0], [7, 4], ['cream', 'sage', 'sky', 'rose']),
  outfit('party_hat', 'Party Hat', 'head', 60, [3, 8], [7, 9], ['rose', 'sky', 'sage', 'gold']),
  outfit('beanie', 'Pompom Beanie', 'head', 90, [4, 6], [9, 7], ['rose', 'sage', 'sky', 'ginger']),
  outfit('sun_hat', 'Sun Hat', 'head', 130, [6, 4], [13, 5], ['sage', 'rose', 'sky', 'charcoal']),
  outfit('flower_crown', 'Flower Crown', 'head', 140, [6, 4], [13, 5], ['pink', 'white', 'sky', 'ginger']),
  outfit('chef_toque', 'Chef’s Toque', 'head', 150, [4, 6], [9, 7], ['rose', 'sage', 'sky', 'charcoal']),
  outfit('witch_hat', 'Witch Hat', 'head', 220, [5, 8], [11, 9], ['charcoal', 'sage', 'rose', 'sky']),
  outfit('cat_headphones', 'Kitty Headphones', 'head', 260, [6, 8], [13, 9], ['charcoal', 'pink', 'sky', 'sage']),
  outfit('tiny_crown', 'Tiny Crown', 'head', 400, [3, 4], [7, 5], ['gold', 'silver', 'pink']),
  outfit('bow_tie', 'Bow Tie', 'neck', 70, [3, 0], [7, 5], ['rose', 'charcoal', 'sky', 'gold']),
  outfit('tag_collar', 'Tag Collar', 'neck', 85, [3, 0], [7, 5], [['rose', 'Red'], 'sky', 'sage', 'charcoal']),
  outfit('bell_collar', 'Bell Collar', 'neck', 80, [3, 0], [7, 5], ['rose', 'sage', 'sky', 'charcoal']),
  outfit('kerchief', 'Striped Kerchief', 'neck', 100, [3, 0], [7, 5], ['sky', 'rose', 'sage', 'brick']),
  outfit('scarf', 'Cozy Scarf', 'neck', 120, [4, 0], [8, 6], ['ginger', 'rose', 'sage', 'sky']),
  outfit('pearl_necklace', 'Pearl Necklace', 'neck', 240, [3, 0], [7, 4], ['white', 'pink', 'charcoal', 'gold']),
  outfit('capelet', 'Capelet', 'neck', 300, [6, 0], [9, 5], ['rose', 'charcoal', 'sage', 'sky']),
  outfit('round_glasses', 'Round Glasses', 'face', 110, [3, -1], [9, 5], ['gold', 'charcoal', 'rose', 'wood']),
  outfit(
    'petal_bonnet',
    'Petal Bonnet',
    'head',
    180,
    [9, 6],
    [19, 11],
    ['white-petal', 'pink-petal', ['gold', 'Buttercup'], ['sky', 'Forget-me-not']],
  ),
  outfit('sunglasses', 'Sunglasses', 'face', 180, [3, -2], [9, 4], ['charcoal', 'rose', 'sky', 'ginger']),
  outfit('earmuffs', 'Earmuffs', 'head', 140, [6, 5], [13, 7], ['sky', 'rose', 'cream', 'charcoal'], {
    season: 'winter',
    blurb: 'Warm ears all winter, and all year after.',
  }),
  outfit('winter_scarf', 'Winter scarf', 'neck', 130, [4, 0], [8, 7], ['rose', 'sage', 'sky', 'cream'], {
    season: 'winter',
    blurb: 'Striped, fringed and very cosy.',
  }),
  outfit('founding_apron', 'Founding Regular Apron', 'neck', 0, [3, 0], [7, 6], ['sage', 'rose', 'sky', 'charcoal'], {
    grant: 'founding',
    blurb: 'Here before the doors officially opened.',
  }),
];

/**
 * The start-up check. Beyond each row's shape, ids must be unique and seasons
 * must exist, as in the other catalogues: a repeated id would make one outfit
 * unreachable and a misspelt season would hide an outfit forever.
 */
export function validateOutfits(rows: readonly unknown[]): OutfitDef[] {
  const outfits = parseRows('outfit', OutfitDefSchema, rows);
  const seen = new Set<string>();
  for (const o of outfits) {
    if (seen.has(o.id)) throw new Error(`duplicate outfit id: ${o.id}`);
    seen.add(o.id);
    if (o.season !== undefined && !seasonIds.includes(o.season)) throw new Error(`outfit ${o.id}: unknown season`);
  }
  return outfits;
}

export const outfitCatalog: readonly OutfitDef[] = validateOutfits(outfitRows.map((r) => r.def));

/** Picture size per outfit id, shared by the picture generator and its check. */
export const outfitPictureSizes: Readonly<Record<string, OutfitPictureSize>> = Object.fromEntries(
  outfitRows.map((r) => [r.def.id, r.size]),
);

export function outfitById(id: string): OutfitDef | undefined {
  return outfitCatalog.find((o) => o.id === id);
}

export function outfitVariantOrDefault(outfit: OutfitDef, variantId: string | undefined): string | undefined {
  const first = outfit.variants[0];
  if (!first) return undefined;
  return outfit.variants.some((v) => v.id === variantId) ? variantId : first.id;
}

export function outfitVariantFile(outfit: OutfitDef, variantId: string | undefined): string {
  const v = outfitVariantOrDefault(outfit, variantId);
  if (v === undefined || v === outfit.variants[0]?.id) return outfit.file;
  return /\.png$/i.test(outfit.file) ? outfit.file.replace(/\.png$/i, () => `--${v}.png`) : outfit.file;
}

export function outfitKey(id: string, variant?: string): string {
  return variant ? `${id}:${variant}` : id;
}

export function parseOutfitKey(key: string): { id: string; variant?: string } {
  const at = key.indexOf(':');
  if (at < 0) return { id: key };
  const variant = key.slice(at + 1);
  return variant ? { id: key.slice(0, at), variant } : { id: key.slice(0, at) };
}

export function outfitAnchorPoint(
  points: Readonly<Record<string, { x: number; y: number }>> | undefined,
  pointName: string,
  frameWidth: number,
  facing: 1 | -1,
): { x: number; y: number; flip: 1 | -1 } | undefined {
  const p = points?.[pointName];
  if (!p) return undefined;
  return { x: facing === 1 ? p.x : frameWidth - p.x, y: p.y, flip: facing };
}
