// Local-time keys. Everything here reads the process's local zone through
// Date, so a test pins the zone by setting TZ before the first Date is made.

export const HOUR_MS = 3_600_000;
export const DAY_MS = 86_400_000;

/** Milliseconds of a stored date text, NaN when it does not parse. */
export function parseTime(text: string | null | undefined): number {
  if (typeof text !== 'string' || text === '') return Number.NaN;
  return Date.parse(text);
}

/** The ISO UTC form the save always writes. */
export function isoOf(ms: number): string {
  return new Date(ms).toISOString();
}

function pad2(n: number): string {
  return n < 10 ? `0${n}` : String(n);
}

/** The local date of an instant, as 2026-01-05. */
export function localDayKey(ms: number): string {
  const d = new Date(ms);
  const y = d.getFullYear();
  const year = y >= 0 && y < 10000 ? String(y).padStart(4, '0') : String(y);
  return `${year}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`;
}

/** The local start of the clock hour holding `ms`. */
export function hourStartMs(ms: number): number {
  // Subtracting the local minutes keeps the right instant in a repeated hour.
  const d = new Date(ms);
  return ms - (d.getMinutes() * 60_000 + d.getSeconds() * 1000 + d.getMilliseconds());
}

/** Local midnight of the day of `ms`, moved by whole calendar days. */
export function dayStart(ms: number, offsetDays = 0): number {
  const d = new Date(ms);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate() + offsetDays, 0, 0, 0, 0).getTime();
}

/** The work day of an instant: the local date, one day earlier before 04:00. */
export function workDayKey(ms: number): string {
  const d = new Date(ms);
  if (d.getHours() >= 4) return localDayKey(ms);
  // Noon of the day before: never inside a daylight-saving gap.
  return localDayKey(new Date(d.getFullYear(), d.getMonth(), d.getDate() - 1, 12).getTime());
}

function keyUtcMs(key: string | null | undefined): number {
  if (typeof key !== 'string') return Number.NaN;
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(key);
  if (!m) return Number.NaN;
  return Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
}

/** Whole days from key A to key B, read as UTC dates; 0 when either does not parse. */
export function daysBetween(a: string | null | undefined, b: string | null | undefined): number {
  const x = keyUtcMs(a);
  const y = keyUtcMs(b);
  if (!Number.isFinite(x) || !Number.isFinite(y)) return 0;
  return Math.round((y - x) / DAY_MS);
}
