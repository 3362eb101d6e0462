// Errands and found souvenirs: entries are checked one by one; at most two cats are
// out at once and never the same cat twice.
import { idKey, isBoolean, isCount, isDateText, isIdText, isIntIn, isRecord, keepLast, readList, readMap } from './values';

export interface ErrandOut {
  catId: string;
  place: string;
  startIso: string;
  /** Lifetime active seconds at which the cat returns. */
  dueFocus: number;
  /** Wall-clock time at which it returns at the latest. */
  dueIso: string;
  seed: number;
}

export interface ErrandReturn {
  catId: string;
  place: string;
  souvenir: string;
  dup: boolean;
  beans: number;
  atIso: string;
  away: boolean;
}

export interface FoundSouvenir {
  at: string;
  by: string;
  n: number;
}

export interface ErrandsState {
  out: ErrandOut[];
  nextAtFocus: number;
  count: number;
  found: Record<string, FoundSouvenir>;
  unseen: ErrandReturn[];
}

export const errandsOutCap = 2;
export const errandsUnseenCap = 24;

export function emptyErrands(): ErrandsState {
  return { out: [], nextAtFocus: 0, count: 0, found: {}, unseen: [] };
}

export function readErrandOut(value: unknown): ErrandOut | undefined {
  if (!isRecord(value)) return undefined;
  const { catId, place, startIso, dueFocus, dueIso, seed } = value;
  if (
    !isIdText(catId) ||
    !isIdText(place) ||
    !isDateText(startIso) ||
    !isCount(dueFocus) ||
    !isDateText(dueIso) ||
    !isCount(seed)
  ) {
    return undefined;
  }
  return { catId, place, startIso, dueFocus, dueIso, seed };
}

export function readErrandReturn(value: unknown): ErrandReturn | undefined {
  if (!isRecord(value)) return undefined;
  const { catId, place, souvenir, dup, beans, atIso, away } = value;
  if (
    !isIdText(catId) ||
    !isIdText(place) ||
    !isIdText(souvenir) ||
    !isBoolean(dup) ||
    !isCount(beans) ||
    !isDateText(atIso) ||
    !isBoolean(away)
  ) {
    return undefined;
  }
  return { catId, place, souvenir, dup, beans, atIso, away };
}

export function readFoundSouvenir(value: unknown): FoundSouvenir | undefined {
  if (!isRecord(value)) return undefined;
  const { at, by, n } = value;
  return isDateText(at) && isIdText(by) && isIntIn(n, 1, 1_000_000) ? { at, by, n } : undefined;
}

export function readErrands(value: unknown): ErrandsState | undefined {
  if (!isRecord(value)) return undefined;
  const out: ErrandOut[] = [];
  for (const entry of readList(value.out, readErrandOut)) {
    if (out.length >= errandsOutCap) break;
    if (!out.some((taken) => taken.catId === entry.catId)) out.push(entry);
  }
  return {
    out,
    nextAtFocus: isCount(value.nextAtFocus) ? value.nextAtFocus : 0,
    count: isCount(value.count) ? value.count : 0,
    found: readMap(value.found, idKey, readFoundSouvenir),
    unseen: keepLast(readList(value.unseen, readErrandReturn), errandsUnseenCap),
  };
}
