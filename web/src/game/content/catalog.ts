// The fixed content: the 14 cats and 47 furniture pieces, the founder cats'
// habits and the lookups every other module reads them through.
import { z } from 'zod';
import { behaviourTable, type BehaviourRow, type BehaviourTable, type StateVariants } from './catBehaviourTable';
import type { SaveData } from '../save/saveData';
import { parseRows } from './check';
import { seasonIds } from './seasons';

const seasonId = z.string().refine((id) => seasonIds.includes(id), 'unknown season');
const rarities = ['common', 'uncommon', 'rare'] as const;
export const furnitureCategories = ['counter', 'seating', 'tables', 'decor', 'wall', 'plants', 'beds', 'toys', 'climb'] as const;

export const CatDefSchema = z.object({
  id: z.string().min(1),
  name: z.string().min(1),
  coat: z.string(),
  rarity: z.enum(rarities),
  lures: z.array(z.string()),
  staysAfterVisits: z.number().int().min(1),
  minFocusMinutes: z.number().int().min(0),
  bio: z.string(),
  hint: z.string(),
  starter: z.boolean(),
  sheet: z.string(),
  founder: z.boolean().optional(),
  requires: z.array(z.string().min(1)).min(1).optional(),
  designedBy: z
    .string()
    .refine((s) => s.trim().length >= 1 && s.trim().length <= 40, '1 to 40 characters after trimming')
    .optional(),
  season: seasonId.optional(),
  wear: z
    .array(z.object({ outfit: z.string().min(1), slot: z.enum(['head', 'neck', 'face']), variant: z.string().min(1) }))
    .optional(),
});

export const FurnitureDefSchema = z.object({
  id: z.string().min(1),
  name: z.string().min(1),
  price: z.number().int().min(0),
  lureTags: z.array(z.string()),
  category: z.enum(furnitureCategories),
  starter: z.boolean().optional(),
  season: seasonId.optional(),
});

export type CatDef = z.infer<typeof CatDefSchema>;
export type FurnitureDef = z.infer<typeof FurnitureDefSchema>;
export type FurnitureCategory = FurnitureDef['category'];

export interface ContentCatalog {
  cats: CatDef[];
  furniture: FurnitureDef[];
}

type CatRow = Omit<CatDef, 'starter'> & { starter?: boolean };

function cat(
  id: string,
  name: string,
  coat: string,
  rarity: CatDef['rarity'],
  lures: string[],
  staysAfterVisits: number,
  minFocusMinutes: number,
  sheet: string,
  bio: string,
  hint: string,
  other: Partial<CatDef> = {},
): CatDef {
  const row: CatRow = { id, name, coat, rarity, lures, staysAfterVisits, minFocusMinutes, bio, hint, sheet, ...other };
  return { ...row, starter: row.starter ?? false };
}

export const catCatalog: readonly CatDef[] = [
  cat(
    'mochi',
    'Mochi',
    'tabby',
    'common',
    [],
    1,
    0,
    'mochi',
    'Mochi naps wherever the sun lands and keeps the café warm.',
    'Already lives here.',
    { starter: true },
  ),
  cat(
    'marmalade',
    'Marmalade',
    'ginger tabby',
    'common',
    ['treats', 'coffee'],
    2,
    0,
    'marmalade',
    'Marmalade follows the smell of fresh pastry and has never once turned down a crumb.',
    'Drawn to the pastry case and the coffee machine.',
  ),
  cat(
    'smoke',
    'Smoke',
    'grey',
    'common',
    ['warm', 'nap', 'hide'],
    2,
    0,
    'smoke',
    'Smoke is a quiet shadow who curls up under the floor lamp and judges nothing.',
    'Likes a warm lamp and a cat bed.',
  ),
  cat(
    'dumpling',
    'Dumpling',
    'white',
    'common',
    ['green', 'sunny'],
    2,
    0,
    'dumpling',
    'Dumpling is round, soft and easily startled, happiest among the leaves in a sunny spot.',
    'Loves plants and a sunny window.',
  ),
  cat(
    'biscuit',
    'Biscuit',
    'calico',
    'uncommon',
    ['soft', 'yarn', 'cozy', 'play'],
    3,
    0,
    'biscuit',
    'Biscuit likes a soft cushion and a quiet afternoon.',
    'Loves soft cushions, yarn and a cozy rug.',
  ),
  cat(
    'latte',
    'Latte',
    'siamese',
    'uncommon',
    ['coffee', 'music', 'high'],
    3,
    30,
    'latte',
    'Latte is a talkative pointed cat who supervises the espresso and demands a lap.',
    'Drawn to coffee and a little radio playing.',
  ),
  cat(
    'boots',
    'Boots',
    'tuxedo socks',
    'uncommon',
    ['books', 'climb', 'scratch'],
    3,
    30,
    'boots',
    'Boots tiptoes between the shelves in white socks and hides behind the biggest plant.',
    'Likes bookshelves and a tall cat tree to climb.',
  ),
  cat(
    'pepper',
    'Pepper',
    'tuxedo',
    'rare',
    ['books', 'calm'],
    4,
    120,
    'pepper-test',
    'Pepper reads over your shoulder and only drops by after long, deep work.',
    'Likes a full bookshelf and a quietly ticking clock.',
  ),
  cat(
    'maple',
    'Maple',
    'tortoiseshell',
    'rare',
    ['warm', 'treats'],
    4,
    90,
    'maple',
    'Maple is a fiery tortoiseshell with opinions, who only visits cafés that smell of warm pastry.',
    'Likes warm lamplight and a stocked pastry case.',
  ),
  cat(
    'nimbus',
    'Nimbus',
    'silver tabby',
    'rare',
    ['art', 'climb', 'cozy', 'high'],
    6,
    300,
    'nimbus',
    'Nimbus is a drifting silver cloud of a cat, said to visit only the coziest, most well-kept cafés.',
    'A legend that only appears after a great deal of focus, for the coziest, best-decorated café.',
  ),
  cat(
    'nami',
    'Nami',
    'calico tabby',
    'rare',
    ['yarn', 'play'],
    2,
    150,
    'nami',
    'Nami is one of the founder’s own two cats, a striped calico who flops belly-up the moment she feels safe, yawns like a little lion on the highest perch, and has never met a ball of yarn she didn’t love.',
    'Chases a ball of yarn',
    { founder: true, requires: ['yarn_ball', 'yarn_basket'] },
  ),
  cat(
    'benji',
    'Benji',
    'tuxedo',
    'rare',
    ['play'],
    2,
    240,
    'benji',
    'Benji is the founder’s other cat, a glossy tuxedo in white gloves who sleeps sprawled on his back with his eyes squeezed shut, and wakes up only for the feather wand.',
    'Can’t resist a feather wand',
    { founder: true, requires: ['feather_wand'] },
  ),
  cat(
    'juniper',
    'Juniper',
    'white with grey points',
    'uncommon',
    ['cocoa', 'warm'],
    3,
    0,
    'juniper',
    'Juniper comes in from the snow with frosty whiskers and heads straight for the cocoa.',
    'A winter guest. Drawn to cocoa and warm spots.',
    { season: 'winter', wear: [{ outfit: 'winter_scarf', slot: 'neck', variant: 'rose' }] },
  ),
  cat(
    'chestnut',
    'Chestnut',
    'brown tabby',
    'rare',
    ['lights', 'cozy'],
    4,
    60,
    'chestnut',
    'Chestnut watches the snow fall for hours and purrs at every twinkling light.',
    'A winter guest. Loves twinkly lights.',
    { season: 'winter', wear: [{ outfit: 'earmuffs', slot: 'head', variant: 'sky' }] },
  ),
];

function piece(
  id: string,
  name: string,
  price: number,
  lureTags: string[],
  category: FurnitureCategory,
  other: Partial<FurnitureDef> = {},
): FurnitureDef {
  return { id, name, price, lureTags, category, ...other };
}

const starter = { starter: true } as const;
const winter = { season: 'winter' } as const;

export const furnitureCatalog: readonly FurnitureDef[] = [
  piece('counter', 'Counter', 30, [], 'counter', starter),
  piece('counter_corner', 'Corner counter', 30, [], 'counter', starter),
  piece('coffee_machine', 'Coffee machine', 60, ['coffee'], 'counter', starter),
  piece('cup_stack', 'Cup stack', 25, ['coffee'], 'counter'),
  piece('pastry_case', 'Pastry case', 300, ['treats', 'warm'], 'counter'),
  piece('chair', 'Chair', 25, [], 'seating', starter),
  piece('armchair', 'Armchair', 220, ['soft', 'cozy'], 'seating'),
  piece('round_table', 'Round table', 40, [], 'tables', starter),
  piece('rug', 'Rug', 90, ['cozy'], 'decor'),
  piece('floor_lamp', 'Floor lamp', 100, ['warm'], 'decor'),
  piece('bookshelf', 'Bookshelf', 220, ['books'], 'decor'),
  piece('potted_plant', 'Potted plant', 15, ['green'], 'plants', starter),
  piece('tall_plant', 'Tall plant', 70, ['green'], 'plants'),
  piece('window', 'Window', 60, ['sunny'], 'wall', starter),
  piece('wall_shelf', 'Wall shelf', 40, [], 'wall', starter),
  piece('chalkboard_menu', 'Chalkboard menu', 65, ['treats'], 'wall'),
  piece('souvenir_shelf', 'Souvenir shelf', 120, ['cozy'], 'wall'),
  piece('wall_clock', 'Wall clock', 75, ['calm'], 'wall'),
  piece('cat_bed', 'Cat bed', 30, ['nap'], 'beds', starter),
  piece('cushion', 'Cushion', 35, ['soft'], 'beds'),
  piece('yarn_basket', 'Yarn basket', 55, ['yarn'], 'toys'),
  piece('wall_art', 'Wall art', 120, ['art'], 'wall'),
  piece('radio', 'Little radio', 95, ['music'], 'decor'),
  piece('cat_tree', 'Cat tree', 260, ['climb'], 'climb'),
  piece('donut_bed', 'Fluffy donut bed', 45, ['nap', 'soft'], 'beds'),
  piece('cardboard_box', 'Cardboard box', 20, ['hide', 'nap'], 'beds'),
  piece('igloo_cave', 'Felt igloo', 120, ['hide', 'cozy'], 'beds'),
  piece('wicker_bed', 'Wicker basket bed', 85, ['nap', 'cozy'], 'beds'),
  piece('sill_hammock', 'Sill hammock', 140, ['nap', 'high'], 'beds'),
  piece('yarn_ball', 'Ball of yarn', 20, ['yarn', 'play'], 'toys'),
  piece('toy_mouse', 'Toy mouse', 25, ['play'], 'toys'),
  piece('feather_wand', 'Feather wand stand', 70, ['play'], 'toys'),
  piece('scratching_post', 'Scratching post', 60, ['scratch', 'play'], 'toys'),
  piece('play_tunnel', 'Play tunnel', 110, ['play', 'hide'], 'toys'),
  piece('crinkle_track', 'Crinkle ball track', 45, ['play'], 'toys'),
  piece('cat_tower', 'Grand cat tower', 480, ['climb', 'high', 'nap'], 'climb'),
  piece('wall_steps', 'Wall cat steps', 90, ['climb'], 'climb'),
  piece('wall_bridge', 'Wall bridge', 220, ['climb', 'high'], 'climb'),
  piece('sisal_pole', 'Sisal pole', 75, ['scratch', 'climb'], 'climb'),
  piece('corner_climber', 'Corner climber', 260, ['climb', 'high'], 'climb'),
  piece('floating_shelf', 'Floating shelf', 55, ['climb', 'calm'], 'climb'),
  piece('tall_bookshelf', 'Tall bookshelf', 340, ['books', 'high'], 'decor'),
  piece('plant_shelf', 'Hanging plant shelf', 85, ['green'], 'wall'),
  piece('string_lights', 'String lights', 80, ['lights', 'cozy'], 'wall', winter),
  piece('wreath', 'Evergreen wreath', 60, ['green', 'cozy'], 'wall', winter),
  piece('winter_tree', 'Little winter tree', 180, ['lights', 'green'], 'plants', winter),
  piece('cocoa_bar', 'Cocoa pot', 120, ['cocoa', 'warm', 'treats'], 'counter', winter),
];

/** The start-up check; throws on the first broken rule. */
export function validateContent(cats: readonly unknown[], furniture: readonly unknown[]): ContentCatalog {
  const catRows = parseRows('cat', CatDefSchema, cats);
  const furnitureRows = parseRows('furniture', FurnitureDefSchema, furniture);
  const seen = new Set<string>();
  for (const row of [...catRows, ...furnitureRows]) {
    if (seen.has(row.id)) throw new Error(`duplicate content id: ${row.id}`);
    seen.add(row.id);
  }
  const furnitureIds = new Set(furnitureRows.map((f) => f.id));
  for (const c of catRows) {
    for (const id of c.requires ?? []) if (!furnitureIds.has(id)) throw new Error(`${c.id} requires unknown furniture: ${id}`);
  }
  return { cats: catRows, furniture: furnitureRows };
}

export const contentCatalog: ContentCatalog = validateContent(catCatalog, furnitureCatalog);

export function catDef(id: string, catalog: ContentCatalog = contentCatalog): CatDef | undefined {
  return catalog.cats.find((c) => c.id === id);
}

export function furnitureDef(id: string, catalog: ContentCatalog = contentCatalog): FurnitureDef | undefined {
  return catalog.furniture.find((f) => f.id === id);
}

export function catDisplayName(id: string, catalog: ContentCatalog = contentCatalog): string {
  return catDef(id, catalog)?.name ?? id;
}

// Founder cats' habits ---------------------------------------------------------

export interface CatQuirks {
  extra?: Readonly<Record<string, Readonly<Record<string, number>>>>;
  variants?: StateVariants;
  toys?: Readonly<Record<string, number>>;
  otherToys?: number;
  yawnPerches?: readonly string[];
}

export const catQuirks: Readonly<Record<string, CatQuirks>> = {
  nami: {
    extra: { idle: { roll: 1.2 }, sit: { roll: 1 } },
    toys: { yarn_ball: 1, yarn_basket: 1 },
    otherToys: 0.35,
    yawnPerches: ['cat_tree', 'cat_tower'],
  },
  benji: {
    variants: { sleep: { to: 'sprawl', chance: 0.7 } },
    toys: { feather_wand: 1 },
    otherToys: 0.35,
  },
};

export interface FounderOutfit {
  outfit: string;
  slot: 'head' | 'neck' | 'face';
  variant: string;
}

export const founderOutfits: Readonly<Record<string, FounderOutfit>> = {
  nami: { outfit: 'tag_collar', slot: 'neck', variant: 'rose' },
  benji: { outfit: 'petal_bonnet', slot: 'head', variant: 'pink-petal' },
};

export const toyIds: readonly string[] = furnitureCatalog.filter((f) => f.category === 'toys').map((f) => f.id);

export function catQuirksOf(catId: string): CatQuirks | undefined {
  return Object.hasOwn(catQuirks, catId) ? catQuirks[catId] : undefined;
}

/** A copy of the table with the cat's extra weights added; the shared table is never changed. */
export function behaviourTableFor(quirks: CatQuirks | undefined, table: BehaviourTable = behaviourTable): BehaviourTable {
  if (!quirks?.extra) return table;
  const copy: Record<string, BehaviourRow> = {};
  for (const [state, row] of Object.entries(table)) copy[state] = { minMs: row.minMs, maxMs: row.maxMs, next: { ...row.next } };
  for (const [state, extra] of Object.entries(quirks.extra)) {
    const row = copy[state];
    if (!row) continue;
    const next = { ...row.next } as Record<string, number>;
    for (const [to, w] of Object.entries(extra)) next[to] = (next[to] ?? 0) + w;
    copy[state] = { ...row, next };
  }
  return copy;
}

const compiledCat = (id: string): CatDef | undefined => catCatalog.find((c) => c.id === id);

export function lovesPlay(catId: string): boolean {
  return compiledCat(catId)?.lures.includes('play') ?? false;
}

export function toyLove(catId: string, toyId: string): number {
  if (!toyIds.includes(toyId)) return 0;
  const quirks = catQuirksOf(catId);
  const fixed = quirks?.toys?.[toyId];
  if (fixed !== undefined) return fixed;
  const base = quirks ? (quirks.otherToys ?? 0) : 0.35;
  const lures = compiledCat(catId)?.lures ?? [];
  const tags = furnitureCatalog.find((f) => f.id === toyId)?.lureTags ?? [];
  const bonus = tags.some((t) => t !== 'play' && lures.includes(t)) ? 0.3 : 0;
  // Rounded so 0.35 + 0.3 reads as 0.65, not 0.6499999999999999.
  return Math.min(1, Math.round((base + bonus) * 1e6) / 1e6);
}

export type ToyKind = 'scratch' | 'tunnel' | 'play';

export function toyKind(toyId: string): ToyKind {
  return toyId === 'scratching_post' ? 'scratch' : toyId === 'play_tunnel' ? 'tunnel' : 'play';
}

export function toySlots(toyId: string): 1 | 2 {
  return toyKind(toyId) === 'play' ? 2 : 1;
}

/** Gives a cat the outfit it arrives in; true also when the slot was already taken. */
export function grantFounderOutfit(
  save: SaveData,
  catId: string,
  defaultVariantId: string | undefined,
  entry: FounderOutfit | undefined = Object.hasOwn(founderOutfits, catId) ? founderOutfits[catId] : undefined,
): boolean {
  const state = save.cats[catId];
  if (!entry || !state) return false;
  if (!save.ownedOutfits.includes(entry.outfit)) save.ownedOutfits.push(entry.outfit);
  if (!state.outfit[entry.slot]) {
    state.outfit[entry.slot] = entry.outfit;
    if (entry.variant !== defaultVariantId) state.outfitColors = { ...state.outfitColors, [entry.outfit]: entry.variant };
  }
  return true;
}

export interface MeetingBody {
  id: string;
  x: number;
  dir: -1 | 1;
  walking: boolean;
}

const faces = (a: MeetingBody, b: MeetingBody): boolean => {
  const dx = b.x - a.x;
  return dx === 0 || Math.sign(dx) === a.dir;
};

/** How a walking cat reacts to the cats around it; only one cat of a facing pair reacts. */
export function meetingAction(cat: MeetingBody, others: readonly MeetingBody[], roll: number, p = 0.3): 'none' | 'sit' | 'turn' {
  if (!cat.walking) return 'none';
  for (const other of others) {
    if (other.id === cat.id) continue;
    const d = Math.abs(other.x - cat.x);
    if (other.walking && d < 20 && faces(cat, other) && faces(other, cat) && cat.id > other.id) return roll < p ? 'sit' : 'turn';
    if (d < 16 && faces(cat, other)) return 'turn';
  }
  return 'none';
}
