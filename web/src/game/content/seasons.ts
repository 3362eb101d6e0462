// The four seasons: the table and its start-up check, the calendar arithmetic,
// the season clock, the season part of the save and the availability tests.
import { z } from 'zod';
import type { ReadonlySave, SaveData } from '../save/saveData';
import { keptCap, greetedCap, type SeasonsState } from '../save/seasonsState';
import { pushCapped } from '../save/capped';
import { parseRows } from './check';
import { contentText, messageText } from '../../core/i18n/port';

const MonthDay = z.strictObject({ month: z.number().int().min(1).max(12), day: z.number().int().min(1).max(28) });

export const SeasonDefSchema = z.object({
  id: z.string().regex(/^[a-z][a-z0-9_]*$/),
  name: z.string().min(1).max(24),
  adjective: z.string().min(1).max(24),
  start: MonthDay,
  end: MonthDay,
  months: z.string().min(1).max(40),
  tagline: z.string().min(1).max(80),
  greeting: z.object({ head: z.string().min(1).max(40), title: z.string().min(1).max(40), blurb: z.string().min(1).max(140) }),
  receipt: z.string().min(1).max(60),
  gazette: z
    .array(
      z
        .string()
        .min(1)
        .max(58)
        .regex(/^[^a-z]*$/, 'no lower-case letters'),
    )
    .min(1),
  look: z.literal('winter').optional(),
  content: z.enum(['full', 'light']),
});

export type SeasonDef = z.infer<typeof SeasonDefSchema>;
export type MonthDay = z.infer<typeof MonthDay>;

export const seasonRows: readonly SeasonDef[] = [
  {
    id: 'winter',
    name: 'Winter',
    adjective: 'winter',
    start: { month: 12, day: 1 },
    end: { month: 3, day: 1 },
    months: 'December to February',
    tagline: 'Cocoa on the counter, snow on the sill.',
    greeting: {
      head: 'Winter is here',
      title: 'Snow on the sill',
      blurb: 'The cocoa’s on, and a few winter guests may drop by. Winter comes back every year.',
    },
    receipt: 'Winter at the café. The cocoa’s on.',
    gazette: [
      'NOTICE: COCOA ON THE COUNTER. MARSHMALLOWS ON REQUEST.',
      'FOUND: ONE MITTEN, SLIGHTLY CHEWED. ASK AT THE COUNTER.',
      'WEATHER: SNOW OUTSIDE, WARM LAPS INSIDE. NAPS LIKELY.',
    ],
    look: 'winter',
    content: 'full',
  },
  {
    id: 'spring',
    name: 'Spring',
    adjective: 'spring',
    start: { month: 3, day: 1 },
    end: { month: 6, day: 1 },
    months: 'March to May',
    tagline: 'Blossoms drift past the window.',
    greeting: {
      head: 'Spring is here',
      title: 'Blossom season',
      blurb: 'Cats may bring home a blossom sprig from the park. Spring comes back every year.',
    },
    receipt: 'Spring at the café. The windows are open.',
    gazette: ['SIGHTED: BLOSSOMS IN THE PARK. CATS INVESTIGATING.'],
    content: 'light',
  },
  {
    id: 'summer',
    name: 'Summer',
    adjective: 'summer',
    start: { month: 6, day: 1 },
    end: { month: 9, day: 1 },
    months: 'June to August',
    tagline: 'Iced drinks and long sunny naps.',
    greeting: {
      head: 'Summer is here',
      title: 'Iced drinks season',
      blurb: 'Cats may bring home an ice pop stick from the beach. Summer comes back every year.',
    },
    receipt: 'Summer at the café. Ice in every glass.',
    gazette: ['NOW SERVING: ICED COFFEE. CATS PREFER THE ICE.'],
    content: 'light',
  },
  {
    id: 'autumn',
    name: 'Autumn',
    adjective: 'autumn',
    start: { month: 9, day: 1 },
    end: { month: 12, day: 1 },
    months: 'September to November',
    tagline: 'Crunchy leaves and pumpkin everything.',
    greeting: {
      head: 'Autumn is here',
      title: 'Harvest season',
      blurb: 'Cats may bring home a tiny pumpkin from the bakery. Autumn comes back every year.',
    },
    receipt: 'Autumn at the café. Leaves at the door.',
    gazette: ['NOTICE: LEAF PILES ARE FOR JUMPING IN. STAFF AGREE.'],
    content: 'light',
  },
];

// Calendar ---------------------------------------------------------------------

const mdNumber = (md: MonthDay): number => md.month * 100 + md.day;

function windowHolds(season: SeasonDef, d: number): boolean {
  const s = mdNumber(season.start);
  const e = mdNumber(season.end);
  return s < e ? s <= d && d < e : d >= s || d < e;
}

/** The table's start-up check; throws with the first broken rule. */
export function validateSeasons(rows: readonly unknown[]): SeasonDef[] {
  if (rows.length === 0) throw new Error('season table is empty');
  const seasons = parseRows('season', SeasonDefSchema, rows);
  const seen = new Set<string>();
  for (const s of seasons) {
    if (seen.has(s.id)) throw new Error(`duplicate season: ${s.id}`);
    seen.add(s.id);
    if (mdNumber(s.start) === mdNumber(s.end)) throw new Error(`${s.id}: empty season window`);
  }
  for (let month = 1; month <= 12; month++) {
    for (let day = 1; day <= 31; day++) {
      const holders = seasons.filter((s) => windowHolds(s, month * 100 + day));
      if (holders.length > 1) throw new Error(`seasons overlap on ${month}/${day}: ${holders.map((s) => s.id).join(', ')}`);
    }
  }
  return seasons;
}

export const seasonTable: readonly SeasonDef[] = validateSeasons(seasonRows);
export const seasonIds: readonly string[] = seasonTable.map((s) => s.id);

export function seasonById(id: string, seasons: readonly SeasonDef[] = seasonTable): SeasonDef | undefined {
  return seasons.find((s) => s.id === id);
}

const validDate = (date: Date): boolean => !Number.isNaN(date.getTime());

export function isSeasonOnDate(season: SeasonDef, date: Date): boolean {
  if (!validDate(date)) return false;
  return windowHolds(season, (date.getMonth() + 1) * 100 + date.getDate());
}

export function seasonAt(date: Date, seasons: readonly SeasonDef[] = seasonTable): SeasonDef | undefined {
  return seasons.find((s) => isSeasonOnDate(s, date));
}

/** Local midnight starting the window that began most recently at or before `date`. */
export function seasonWindowStart(season: SeasonDef, date: Date): Date {
  const c = new Date(date.getFullYear(), season.start.month - 1, season.start.day);
  if (c.getTime() > date.getTime()) c.setFullYear(c.getFullYear() - 1);
  return c;
}

export function nextSeasonStart(season: SeasonDef, date: Date): Date {
  const c = seasonWindowStart(season, date);
  return new Date(c.getFullYear() + 1, season.start.month - 1, season.start.day);
}

/** "{season id}-{year the window started}". */
export function seasonKey(season: SeasonDef, date: Date): string {
  return `${season.id}-${seasonWindowStart(season, date).getFullYear()}`;
}

export function parseSeasonKey(key: string): { id: string; year: number } | undefined {
  const m = /^([a-z][a-z0-9_]*)-(\d{4})$/.exec(key);
  return m ? { id: m[1]!, year: Number(m[2]) } : undefined;
}

/** Milliseconds of local midnight of the named window's start; NaN when unknown. */
export function seasonKeyStart(key: string, seasons: readonly SeasonDef[] = seasonTable): number {
  const parsed = parseSeasonKey(key);
  const season = parsed && seasonById(parsed.id, seasons);
  if (!parsed || !season) return Number.NaN;
  const d = new Date(parsed.year, season.start.month - 1, season.start.day);
  d.setFullYear(parsed.year); // years below 100 would otherwise read as 19xx
  return d.getTime();
}

export function seasonReturnsLine(season: SeasonDef): string {
  return messageText('seasons.returns', 'Comes back every {season}, {months}.', {
    season: contentText(`season.${season.id}.adjective`, season.adjective),
    months: contentText(`season.${season.id}.months`, season.months),
  });
}

// Season clock -----------------------------------------------------------------

let override: number | undefined;

/** Sets (a date, milliseconds, a day text = local noon, another date text) or clears (null, invalid) the override. */
export function setSeasonDate(value: Date | number | string | null | undefined): void {
  let ms = Number.NaN;
  if (value instanceof Date) ms = value.getTime();
  else if (typeof value === 'number') ms = value;
  else if (typeof value === 'string') {
    const day = /^(\d{4})-(\d{2})-(\d{2})$/.exec(value);
    ms = day ? new Date(Number(day[1]), Number(day[2]) - 1, Number(day[3]), 12).getTime() : new Date(value).getTime();
  }
  override = Number.isFinite(ms) ? ms : undefined;
}

export function seasonNow(now: Date | number = Date.now()): Date {
  if (override !== undefined) return new Date(override);
  return typeof now === 'number' ? new Date(now) : now;
}

export function currentSeason(now?: Date | number): SeasonDef | undefined {
  return seasonAt(seasonNow(now));
}

export function isSeasonActive(seasonId: string, now?: Date | number, seasons: readonly SeasonDef[] = seasonTable): boolean {
  const season = seasonById(seasonId, seasons);
  return season !== undefined && isSeasonOnDate(season, seasonNow(now));
}

// Save and availability --------------------------------------------------------

export function ensureSeasonsState(save: SaveData): SeasonsState {
  if (!save.seasons) save.seasons = { greeted: [], kept: [] };
  return save.seasons;
}

export function keptSeasonalItems(save: ReadonlySave): readonly string[] {
  return save.seasons?.kept ?? [];
}

export function keepSeasonalItem(save: SaveData, id: string): boolean {
  const state = ensureSeasonsState(save);
  if (state.kept.includes(id)) return false;
  pushCapped(state.kept, keptCap, id);
  return true;
}

export interface SeasonalItem {
  id: string;
  season?: string | undefined;
}

export function isSeasonallyAvailable(def: SeasonalItem, save: ReadonlySave, now?: Date | number): boolean {
  if (!def.season || isSeasonActive(def.season, now)) return true;
  return (
    keptSeasonalItems(save).includes(def.id) ||
    (save.ownedFurniture[def.id] ?? 0) > 0 ||
    (save.purchased[def.id] ?? 0) > 0 ||
    save.ownedOutfits.includes(def.id)
  );
}

export function inSeason(def: { season?: string | undefined }, nowMs?: number): boolean {
  if (!def.season) return true;
  return nowMs !== undefined && isSeasonActive(def.season, nowMs);
}

// Greeting and lines -----------------------------------------------------------

export function pendingSeasonGreeting(
  save: ReadonlySave,
  now?: Date | number,
  seasons: readonly SeasonDef[] = seasonTable,
): string | undefined {
  const date = seasonNow(now);
  const season = seasonAt(date, seasons);
  if (!season) return undefined;
  const key = seasonKey(season, date);
  const greeted = save.seasons?.greeted ?? [];
  if (greeted.includes(key)) return undefined;
  const start = seasonKeyStart(key, seasons);
  if (greeted.some((g) => seasonKeyStart(g, seasons) >= start)) return undefined;
  return key;
}

export function markSeasonGreeted(save: SaveData, key: string): void {
  const state = ensureSeasonsState(save);
  if (!state.greeted.includes(key)) pushCapped(state.greeted, greetedCap, key);
}

export interface SeasonGreeting {
  head: string;
  title: string;
  blurb: string;
}

export function seasonGreeting(key: string): SeasonGreeting | undefined {
  const season = seasonById(key.replace(/-\d+$/, ''));
  if (!season) return undefined;
  const field = (name: 'head' | 'title' | 'blurb'): string =>
    contentText(`season.${season.id}.greeting.${name}`, season.greeting[name]);
  return { head: field('head'), title: field('title'), blurb: field('blurb') };
}

export function seasonReceiptLine(now?: Date | number): string | undefined {
  const season = currentSeason(now);
  return season ? contentText(`season.${season.id}.receipt`, season.receipt) : undefined;
}

/** A season's line replaces the second ad; the seed picks among the season's lines. */
export function seasonGazetteLines(lines: readonly string[], now: Date | number | undefined, seed: number): string[] {
  const season = currentSeason(now);
  if (!season || lines.length === 0) return [...lines];
  const n = season.gazette.length;
  const g = season.gazette[((seed % n) + n) % n]!;
  return lines.length >= 2 ? [lines[0]!, g] : [g];
}
