// The player's own cats: valid entries, distinct ids, the first eight.
import { isOwnCatId, parseCoat, sanitizeCatName, type Coat } from '../content/coats';
import { isDateText, isRecord } from './values';

export interface CustomCat {
  /** "own-1" … "own-99". */
  id: string;
  name: string;
  coat: Coat;
  createdAt: string;
}

/** A save may hold this many own cats (a café code can bring more than the player can create). */
export const customCatsCap = 8;

export type CustomCatRead = { ok: true; cat: CustomCat } | { ok: false; message: string };

export function readCustomCat(value: unknown): CustomCatRead {
  if (!isRecord(value)) return { ok: false, message: 'expected an object' };
  if (typeof value.id !== 'string' || !isOwnCatId(value.id)) return { ok: false, message: 'bad id' };
  const name = sanitizeCatName(value.name);
  if (name === undefined) return { ok: false, message: 'empty name' };
  const coat = parseCoat(value.coat);
  if (!coat) return { ok: false, message: 'bad coat' };
  if (!isDateText(value.createdAt)) return { ok: false, message: 'bad createdAt' };
  return { ok: true, cat: { id: value.id, name, coat, createdAt: value.createdAt } };
}

/** The kept own cats, or undefined when none remain (the key is then absent). */
export function readCustomCats(value: unknown): CustomCat[] | undefined {
  if (!Array.isArray(value)) return undefined;
  const out: CustomCat[] = [];
  for (const entry of value) {
    if (out.length >= customCatsCap) break;
    const got = readCustomCat(entry);
    if (got.ok && !out.some((c) => c.id === got.cat.id)) out.push(got.cat);
  }
  return out.length > 0 ? out : undefined;
}
