// Errand places, the souvenirs found there and the café sizes.
import { z } from 'zod';
import { cafeSizes } from '../save/cafe';
import { parseRows } from './check';
import { seasonIds } from './seasons';
import { replaceToken } from './text';

export { souvenirIconArt, souvenirIconLetters } from './souvenirIcons';

export const PlaceDefSchema = z.object({ id: z.string().min(1), name: z.string().min(1), doing: z.string().min(1) });

export const SouvenirDefSchema = z.object({
  id: z.string().min(1),
  name: z.string().min(1),
  place: z.string().min(1),
  line: z
    .string()
    .min(1)
    .refine((line) => line.includes('{cat}'), 'line must contain "{cat}"'),
  season: z
    .string()
    .min(1)
    .refine((id) => seasonIds.includes(id), 'unknown season')
    .optional(),
});

export type PlaceDef = z.infer<typeof PlaceDefSchema>;
export type SouvenirDef = z.infer<typeof SouvenirDefSchema>;

export interface SouvenirCatalog {
  places: PlaceDef[];
  souvenirs: SouvenirDef[];
}

const placeRows: readonly PlaceDef[] = [
  { id: 'fish_market', name: 'the fish market', doing: 'is at the fish market' },
  { id: 'library', name: 'the library', doing: 'is napping at the library' },
  { id: 'beach', name: 'the beach', doing: 'is at the beach' },
  { id: 'bakery', name: 'the bakery', doing: 'is sniffing around the bakery' },
  { id: 'flower_shop', name: 'the flower shop', doing: 'is at the flower shop' },
  { id: 'park', name: 'the park', doing: 'is chasing leaves in the park' },
  { id: 'post_office', name: 'the post office', doing: 'is at the post office' },
  { id: 'train_station', name: 'the train station', doing: 'is watching trains at the station' },
  { id: 'record_shop', name: 'the record shop', doing: 'is at the record shop' },
  { id: 'tea_house', name: 'the tea house', doing: 'is having tea at the tea house' },
  { id: 'yarn_shop', name: 'the yarn shop', doing: 'is browsing the yarn shop' },
  { id: 'night_market', name: 'the night market', doing: 'is at the night market' },
];

function souvenir(id: string, name: string, place: string, line: string, season?: string): SouvenirDef {
  return season === undefined ? { id, name, place, line } : { id, name, place, line, season };
}

const souvenirRows: readonly SouvenirDef[] = [
  souvenir(
    'fish_bone',
    'Fish bone',
    'fish_market',
    '{cat} brought back a fish bone from the fish market. Picked perfectly clean.',
  ),
  souvenir('sardine_tin', 'Sardine tin', 'fish_market', '{cat} brought back an empty sardine tin. It still smells wonderful.'),
  souvenir(
    'bookmark',
    'Bookmark',
    'library',
    '{cat} brought back a bookmark from the library. It was keeping someone’s place in a mystery.',
  ),
  souvenir('pencil', 'Pencil stub', 'library', '{cat} brought back a pencil stub from the library. One end is a little chewed.'),
  souvenir('seashell', 'Seashell', 'beach', '{cat} brought back a seashell from the beach. It still smells of salt.'),
  souvenir('sea_glass', 'Sea glass', 'beach', '{cat} brought back a piece of sea glass. The waves made it smooth.'),
  souvenir('cookie', 'Cookie', 'bakery', '{cat} brought back a cookie from the bakery. Only one bite is missing.'),
  souvenir('pretzel', 'Tiny pretzel', 'bakery', '{cat} brought back a tiny pretzel. The baker waved goodbye.'),
  souvenir('daisy', 'Daisy', 'flower_shop', '{cat} brought back a daisy from the flower shop. It’s for you, apparently.'),
  souvenir('acorn', 'Acorn', 'park', '{cat} brought back an acorn from the park. A squirrel is looking for it.'),
  souvenir('maple_leaf', 'Maple leaf', 'park', '{cat} brought back a maple leaf from the park. It crunches nicely.'),
  souvenir('postcard', 'Postcard', 'post_office', '{cat} brought back a postcard. It says “Wish you were here.”'),
  souvenir('stamp', 'Heart stamp', 'post_office', '{cat} brought back a stamp from the post office. Licked, but never used.'),
  souvenir('ticket', 'Train ticket', 'train_station', '{cat} brought back a train ticket. The trip was mostly a nap.'),
  souvenir('record', 'Tiny record', 'record_shop', '{cat} brought back a tiny record. It plays one very short song.'),
  souvenir('paper_crane', 'Paper crane', 'tea_house', '{cat} brought back a paper crane from the tea house. Folded with care.'),
  souvenir('button', 'Button', 'yarn_shop', '{cat} brought back a button from the yarn shop. It was rolling away.'),
  souvenir('spool', 'Spool of thread', 'yarn_shop', '{cat} brought back a spool of thread. Only a little of it is unwound.'),
  souvenir(
    'lantern',
    'Paper lantern',
    'night_market',
    '{cat} brought back a paper lantern from the night market. It glows a little.',
  ),
  souvenir('marble', 'Marble', 'night_market', '{cat} brought back a marble from the night market. There’s a swirl inside.'),
  souvenir(
    'snow_globe',
    'Snow globe',
    'night_market',
    '{cat} brought back a tiny snow globe from the night market. Shake it gently.',
    'winter',
  ),
  souvenir(
    'mitten',
    'Lost mitten',
    'yarn_shop',
    '{cat} brought back a single red mitten from the yarn shop. Its twin is still out there.',
    'winter',
  ),
  souvenir(
    'blossom_sprig',
    'Blossom sprig',
    'park',
    '{cat} brought back a blossom sprig from the park. A few petals fell on the way.',
    'spring',
  ),
  souvenir(
    'ice_pop_stick',
    'Ice pop stick',
    'beach',
    '{cat} brought back an ice pop stick from the beach. It still smells of strawberry.',
    'summer',
  ),
  souvenir(
    'tiny_pumpkin',
    'Tiny pumpkin',
    'bakery',
    '{cat} brought back a tiny pumpkin from the bakery. It fits in one paw.',
    'autumn',
  ),
];

/** The start-up check; throws on the first broken rule. */
export function validateSouvenirCatalog(places: readonly unknown[], souvenirs: readonly unknown[]): SouvenirCatalog {
  if (places.length === 0) throw new Error('souvenir catalogue: no places');
  if (souvenirs.length === 0) throw new Error('souvenir catalogue: no souvenirs');
  const p = parseRows('place', PlaceDefSchema, places);
  const s = parseRows('souvenir', SouvenirDefSchema, souvenirs);
  const seen = new Set<string>();
  for (const row of [...p, ...s]) {
    if (seen.has(row.id)) throw new Error(`duplicate souvenir content id: ${row.id}`);
    seen.add(row.id);
  }
  const placeIds = new Set(p.map((place) => place.id));
  for (const row of s) if (!placeIds.has(row.place)) throw new Error(`${row.id}: unknown place ${row.place}`);
  for (const place of p) if (!s.some((row) => row.place === place.id)) throw new Error(`${place.id}: no souvenirs`);
  return { places: p, souvenirs: s };
}

export const souvenirCatalog: SouvenirCatalog = validateSouvenirCatalog(placeRows, souvenirRows);

export function souvenirById(id: string, catalog: SouvenirCatalog = souvenirCatalog): SouvenirDef | undefined {
  return catalog.souvenirs.find((s) => s.id === id);
}

export function souvenirsAtPlace(placeId: string, catalog: SouvenirCatalog = souvenirCatalog): SouvenirDef[] {
  return catalog.souvenirs.filter((s) => s.place === placeId);
}

/** A return line with the cat's name put in literally (a name may hold "$&" or "{cat}"). */
export function souvenirLine(line: string, catName: string): string {
  return replaceToken(line, '{cat}', catName);
}

export { cafeSizes };
export const cafeSizePrices: readonly number[] = [8, 10, 12, 14, 16];
/** The largest size any café reaches. */
export const maxCafeSize: number = Math.max(cafeSizes[0], ...cafeSizePrices);
