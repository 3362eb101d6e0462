// Value kinds and list/map helpers shared by every save reader. Readers never
// change their input: each builds a fresh value from what passes.

export interface SaveProblem {
  /** Dotted key path, list positions as numbers ("cats.mochi.bond", "cafe.placed.2"). */
  path: string;
  message: string;
}

/** Collects the problems of required rules; readers of lenient keys never add to it. */
export type Problems = SaveProblem[];

export type JsonRecord = Record<string, unknown>;

const MAX_INT = 9007199254740991;

export function joinPath(path: string, key: string | number): string {
  return path === '' ? String(key) : `${path}.${key}`;
}

/** An object that is not null and not a list. */
export function isRecord(value: unknown): value is JsonRecord {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

export function isInt(value: unknown): value is number {
  return typeof value === 'number' && Number.isInteger(value) && Math.abs(value) <= MAX_INT;
}

export function isCount(value: unknown): value is number {
  return isInt(value) && value >= 0;
}

export function isIntIn(value: unknown, min: number, max: number): value is number {
  return isInt(value) && value >= min && value <= max;
}

export function isNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

export function isNumberIn(value: unknown, min: number, max: number): value is number {
  return isNumber(value) && value >= min && value <= max;
}

export function isText(value: unknown): value is string {
  return typeof value === 'string';
}

export function isNonEmptyText(value: unknown): value is string {
  return typeof value === 'string' && value.length > 0;
}

export function isTextOfLength(value: unknown, min: number, max: number): value is string {
  return typeof value === 'string' && value.length >= min && value.length <= max;
}

/**
 * Whether every surrogate in the text is half of a pair. The host's bridge
 * turns a lone one into U+FFFD, so two ids that differ only there would come
 * back as one and a cat would vanish: ids must be well-formed text.
 */
export function isWellFormedText(text: string): boolean {
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c < 0xd800 || c > 0xdfff) continue;
    if (c > 0xdbff) return false;
    const next = text.charCodeAt(i + 1);
    if (!(next >= 0xdc00 && next <= 0xdfff)) return false;
    i++;
  }
  return true;
}

/** An id text: 1 to 80 UTF-16 code units, well-formed. */
export function isIdText(value: unknown): value is string {
  return isTextOfLength(value, 1, 80) && isWellFormedText(value);
}

export function isBoolean(value: unknown): value is boolean {
  return typeof value === 'boolean';
}

export function isOneOf<T extends string | number>(options: readonly T[]) {
  return (value: unknown): value is T => options.includes(value as T);
}

/** Four digits, "-", two digits, "-", two digits; only the shape is tested. */
export function isDayText(value: unknown): value is string {
  return typeof value === 'string' && /^\d{4}-\d{2}-\d{2}$/.test(value);
}

// Only ISO 8601 spellings that every JavaScript engine parses the same way are
// dates here, so a save readable in one web view never turns unreadable in another.
const ISO_DATE = /^(\d{4})-(\d{2})-(\d{2})(?:T(\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,9}))?)?(Z|[+-](\d{2}):(\d{2}))?)?$/;

function daysInMonth(year: number, month: number): number {
  if (month === 2) return year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0) ? 29 : 28;
  return [4, 6, 9, 11].includes(month) ? 30 : 31;
}

/** A date or date-time text in ISO 8601 form with a real calendar date and clock time. */
export function isDateText(value: unknown): value is string {
  if (typeof value !== 'string') return false;
  const m = ISO_DATE.exec(value);
  if (!m) return false;
  const year = Number(m[1]);
  const month = Number(m[2]);
  const day = Number(m[3]);
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return false;
  if (m[4] !== undefined) {
    if (Number(m[4]) > 23 || Number(m[5]) > 59) return false;
    if (m[6] !== undefined && Number(m[6]) > 59) return false;
    if (m[9] !== undefined && (Number(m[9]) > 23 || Number(m[10]) > 59)) return false;
  }
  return !Number.isNaN(Date.parse(value));
}

/** Nearest integer, .5 going towards positive infinity. */
export function roundHalfUp(value: number): number {
  return Math.floor(value + 0.5);
}

export function clamp(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, value));
}

/**
 * Sets a map entry as an own data property. Map keys come from stored data, and
 * a plain assignment of the key "__proto__" would replace the map's prototype
 * instead of storing the entry.
 */
export function putEntry<T>(map: Record<string, T>, key: string, value: T): void {
  if (key === '__proto__') Object.defineProperty(map, key, { value, enumerable: true, writable: true, configurable: true });
  else map[key] = value;
}

/** The map's own entry for `key`, never one inherited from the prototype. */
export function ownEntry<T>(map: Record<string, T>, key: string): T | undefined {
  return Object.hasOwn(map, key) ? map[key] : undefined;
}

/** list rule: not a list reads as empty; failing entries are dropped. */
export function readList<T>(value: unknown, read: (entry: unknown) => T | undefined): T[] {
  if (!Array.isArray(value)) return [];
  const out: T[] = [];
  for (const entry of value) {
    const got = read(entry);
    if (got !== undefined) out.push(got);
  }
  return out;
}

/** strict list: every entry must pass, else the whole list is invalid (undefined). */
export function readStrictList<T>(value: unknown, read: (entry: unknown) => T | undefined): T[] | undefined {
  if (!Array.isArray(value)) return undefined;
  const out: T[] = [];
  for (const entry of value) {
    const got = read(entry);
    if (got === undefined) return undefined;
    out.push(got);
  }
  return out;
}

/** map rule: not an object reads as empty; entries whose key or value fails are dropped. */
export function readMap<T>(
  value: unknown,
  isKey: (key: string) => boolean,
  read: (entry: unknown) => T | undefined,
): Record<string, T> {
  const out: Record<string, T> = {};
  if (!isRecord(value)) return out;
  for (const [key, entry] of Object.entries(value)) {
    if (!isKey(key)) continue;
    const got = read(entry);
    if (got !== undefined) putEntry(out, key, got);
  }
  return out;
}

/** strict map: every value (and key) must pass, else the map is invalid (undefined). */
export function readStrictMap<T>(
  value: unknown,
  isKey: (key: string) => boolean,
  read: (entry: unknown) => T | undefined,
): Record<string, T> | undefined {
  if (!isRecord(value)) return undefined;
  const out: Record<string, T> = {};
  for (const [key, entry] of Object.entries(value)) {
    if (!isKey(key)) return undefined;
    const got = read(entry);
    if (got === undefined) return undefined;
    putEntry(out, key, got);
  }
  return out;
}

/** Keeps the first of equal entries, in order. */
export function dedupe<T>(list: readonly T[]): T[] {
  return [...new Set(list)];
}

/** id-text list with duplicates removed (the first stays), then the first `cap` kept. */
export function readIdListFirst(value: unknown, cap: number): string[] {
  return dedupe(readList(value, (v) => (isIdText(v) ? v : undefined))).slice(0, cap);
}

export function keepLast<T>(list: readonly T[], cap: number): T[] {
  return list.length > cap ? list.slice(list.length - cap) : [...list];
}

/** Stable sort by a text key, comparing code units. */
export function sortByText<T>(list: readonly T[], key: (entry: T) => string): T[] {
  return [...list].sort((a, b) => {
    const ka = key(a);
    const kb = key(b);
    return ka < kb ? -1 : ka > kb ? 1 : 0;
  });
}

export const idKey = (key: string): boolean => isIdText(key);
export const nonEmptyKey = (key: string): boolean => key.length > 0;
