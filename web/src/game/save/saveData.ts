// The whole persistent record of one café and its graded validation: damage to a
// core field makes the record unreadable; damage anywhere else costs only that
// field or entry. A record that passed holds only the keys defined here.
import { readBrewStreak, type BrewStreak } from './brewStreak';
import { readCafe, type CafeState } from './cafe';
import { readCatState, type CatState } from './catState';
import { readCustomCats, type CustomCat } from './customCats';
import { readErrands, type ErrandsState } from './errands';
import { requireKey } from './fields';
import { readFounding, type FoundingMark } from './founding';
import { readGazette, type GazetteState } from './gazette';
import { readHourBucket, type HourBucket } from './hourBucket';
import { readLifetime, type LifetimeStats } from './lifetime';
import { readPendingReceipt, type PendingReceipt } from './pendingReceipt';
import { readProgress, type Progress } from './progress';
import { readRegular, type RegularState } from './regular';
import { readSeasonsState, type SeasonsState } from './seasonsState';
import { readSettings, type Settings } from './settings';
import { readTransactions, transactionsFromLegacy, type Transactions } from './transactions';
import {
  idKey,
  isCount,
  isDateText,
  isDayText,
  isIdText,
  isNonEmptyText,
  isRecord,
  isWellFormedText,
  joinPath,
  ownEntry,
  putEntry,
  readList,
  readMap,
  type Problems,
  type SaveProblem,
} from './values';
import { readWindowPrefs, type WindowPrefs } from './windowPrefs';

export const SAVE_VERSION = 2;

export interface SaveData {
  version: 2;
  createdAt: string;
  lastSeenAt: string;
  beans: number;
  lifetime: LifetimeStats;
  hourBucket: HourBucket;
  window: WindowPrefs;
  ownedOutfits: string[];
  cats: Record<string, CatState>;
  pendingReceipt?: PendingReceipt;
  settings: Settings;
  achievements: string[];
  unlockedAt: Record<string, string>;
  progress: Progress;
  transactions: Transactions;
  cafe: CafeState;
  ownedFurniture: Record<string, number>;
  purchased: Record<string, number>;
  ownedThemes: string[];
  brewStreak?: BrewStreak;
  regular?: RegularState;
  customCats?: CustomCat[];
  errands?: ErrandsState;
  founding?: FoundingMark;
  gazette?: GazetteState;
  intentionMetDay?: string;
  seasons?: SeasonsState;
}

export type SaveValidation = { ok: true; save: SaveData } | { ok: false; problems: SaveProblem[] };

const nonEmpty = (v: unknown): string | undefined => (isNonEmptyText(v) ? v : undefined);
const idText = (v: unknown): string | undefined => (isIdText(v) ? v : undefined);
const count = (v: unknown): number | undefined => (isCount(v) ? v : undefined);
const isVersion = (v: unknown): v is 2 => v === SAVE_VERSION;

function readCats(value: unknown, problems: Problems): Record<string, CatState> | undefined {
  if (!isRecord(value)) {
    problems.push({ path: 'cats', message: value === undefined ? 'missing' : 'expected an object' });
    return undefined;
  }
  const before = problems.length;
  const cats: Record<string, CatState> = {};
  for (const [id, entry] of Object.entries(value)) {
    if (id === '') {
      problems.push({ path: 'cats', message: 'empty cat id' });
      continue;
    }
    if (!isWellFormedText(id)) {
      problems.push({ path: 'cats', message: 'cat id with a lone surrogate' });
      continue;
    }
    const cat = readCatState(entry, joinPath('cats', id), problems);
    if (cat) putEntry(cats, id, cat);
  }
  return problems.length === before ? cats : undefined;
}

/** Applies every rule to a parsed (and migrated) value; never changes its input. */
export function validateSave(value: unknown): SaveValidation {
  if (!isRecord(value)) return { ok: false, problems: [{ path: '', message: 'save is not an object' }] };
  const problems: Problems = [];
  const version = requireKey(value, 'version', isVersion, '', problems, 'the number 2');
  const createdAt = requireKey(value, 'createdAt', isDateText, '', problems, 'a date text');
  const lastSeenAt = requireKey(value, 'lastSeenAt', isDateText, '', problems, 'a date text');
  const beans = requireKey(value, 'beans', isCount, '', problems, 'a count');
  const lifetime = readLifetime(value.lifetime, 'lifetime', problems);
  const hourBucket = readHourBucket(value.hourBucket, 'hourBucket', problems);
  const window = readWindowPrefs(value.window);
  const ownedOutfits = readList(value.ownedOutfits, nonEmpty);
  const cats = readCats(value.cats, problems);
  const pendingReceipt = readPendingReceipt(value.pendingReceipt);
  const settings = readSettings(value.settings);
  const achievements = readList(value.achievements, nonEmpty);
  const unlockedAt = readMap(value.unlockedAt, idKey, (v) => (isDateText(v) ? v : undefined));
  const progress = readProgress(value.progress);
  const transactions = readTransactions(value.transactions);
  const cafeRead = readCafe(value.cafe, 'cafe', problems);
  const ownedFurniture = readMap(value.ownedFurniture, idKey, count);
  const purchased = readMap(value.purchased, idKey, count);
  const ownedThemes = readList(value.ownedThemes, idText);
  const brewStreak = readBrewStreak(value.brewStreak);
  const regular = readRegular(value.regular);
  const customCats = readCustomCats(value.customCats);
  const errands = readErrands(value.errands);
  const founding = readFounding(value.founding);
  const gazette = readGazette(value.gazette);
  const intentionMetDay = isDayText(value.intentionMetDay) ? value.intentionMetDay : undefined;
  const seasons = readSeasonsState(value.seasons);

  if (
    problems.length > 0 ||
    version === undefined ||
    createdAt === undefined ||
    lastSeenAt === undefined ||
    beans === undefined ||
    !lifetime ||
    !hourBucket ||
    !cats ||
    !cafeRead
  ) {
    return { ok: false, problems };
  }

  // Pieces that could not stay placed go back to storage rather than vanish.
  for (const defId of cafeRead.strays) putEntry(ownedFurniture, defId, (ownEntry(ownedFurniture, defId) ?? 0) + 1);

  const save: SaveData = {
    version,
    createdAt,
    lastSeenAt,
    beans,
    lifetime,
    hourBucket,
    window,
    ownedOutfits,
    cats,
    settings,
    achievements,
    unlockedAt,
    progress,
    transactions: transactions ?? transactionsFromLegacy({ beans, lifetime, hourBucket }),
    cafe: cafeRead.cafe,
    ownedFurniture,
    purchased,
    ownedThemes,
  };
  if (pendingReceipt) save.pendingReceipt = pendingReceipt;
  if (brewStreak) save.brewStreak = brewStreak;
  if (regular) save.regular = regular;
  if (customCats) save.customCats = customCats;
  if (errands) save.errands = errands;
  if (founding) save.founding = founding;
  if (gazette) save.gazette = gazette;
  if (intentionMetDay !== undefined) save.intentionMetDay = intentionMetDay;
  if (seasons) save.seasons = seasons;
  return { ok: true, save };
}

/**
 * A deep read-only view of `T`: what the engine hands out of the live save,
 * so that outside the rules a write fails the type check, through any alias.
 */
export type DeepReadonly<T> = T extends (...args: never[]) => unknown ? T : { readonly [K in keyof T]: DeepReadonly<T[K]> };

/** The save as the page sees it: read-only; it changes through the engine. */
export type ReadonlySave = DeepReadonly<SaveData>;

/**
 * A mutable copy of a save's record (plain data), read through any view of
 * it: the engine's guarded view cannot be structured-cloned.
 */
export function copyRecord<T>(record: DeepReadonly<T>): T {
  return JSON.parse(JSON.stringify(record)) as T;
}

/** A mutable copy of a save, for one that is to become the live save again. */
export function copySave(save: ReadonlySave): SaveData {
  return copyRecord<SaveData>(save);
}
