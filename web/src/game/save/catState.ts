// One entry of the cats map. The map is core and checked strictly: a single bad
// entry makes the save unreadable, except a bad colour choice, which only loses itself.
import { requireKey, requireRecord } from './fields';
import {
  isCount,
  isIntIn,
  isNonEmptyText,
  isOneOf,
  isRecord,
  isText,
  isTextOfLength,
  joinPath,
  readMap,
  type Problems,
} from './values';

export type CatStatus = 'unknown' | 'seen' | 'resident';
export const catStatuses: readonly CatStatus[] = ['unknown', 'seen', 'resident'];

export type OutfitSlot = 'head' | 'neck' | 'face';
export const outfitSlotKeys: readonly OutfitSlot[] = ['head', 'neck', 'face'];

export type WornOutfits = Partial<Record<OutfitSlot, string>>;

export interface CatState {
  status: CatStatus;
  visits: number;
  bond: number;
  outfit: WornOutfits;
  name: string;
  /** Non-default colour per outfit id; absent when empty. */
  outfitColors?: Record<string, string>;
}

const isStatus = isOneOf(catStatuses);
const isBond = (v: unknown): v is number => isIntIn(v, 0, 100);

export function newCatState(name: string, status: CatStatus = 'unknown'): CatState {
  return { status, visits: 0, bond: 0, outfit: {}, name };
}

export function readCatState(value: unknown, path: string, problems: Problems): CatState | undefined {
  const record = requireRecord(value, path, problems);
  if (!record) return undefined;
  const before = problems.length;
  const status = requireKey(record, 'status', isStatus, path, problems, 'unknown, seen or resident');
  const visits = requireKey(record, 'visits', isCount, path, problems, 'a count');
  const bond = requireKey(record, 'bond', isBond, path, problems, 'an int 0..100');
  const name = requireKey(record, 'name', isText, path, problems, 'a text');
  const outfit: WornOutfits = {};
  if (!isRecord(record.outfit)) {
    problems.push({ path: joinPath(path, 'outfit'), message: 'outfit' in record ? 'expected an object' : 'missing' });
  } else {
    for (const slot of outfitSlotKeys) {
      if (!(slot in record.outfit)) continue;
      const worn = record.outfit[slot];
      if (isText(worn)) outfit[slot] = worn;
      else problems.push({ path: joinPath(joinPath(path, 'outfit'), slot), message: 'expected a text' });
    }
  }
  if (problems.length !== before) return undefined;
  const cat: CatState = { status: status!, visits: visits!, bond: bond!, outfit, name: name! };
  const colours = readMap(record.outfitColors, isNonEmptyKey, (v) => (isTextOfLength(v, 1, 40) ? v : undefined));
  if (Object.keys(colours).length > 0) cat.outfitColors = colours;
  return cat;
}

const isNonEmptyKey = (key: string): boolean => isNonEmptyText(key);
