// The bean ledger. Each part is cleaned by itself; a save without a ledger object
// gets one rebuilt from the totals so spending history is not silently zeroed.
import {
  isBoolean,
  isCount,
  isDateText,
  isDayText,
  isInt,
  isOneOf,
  isRecord,
  isText,
  keepLast,
  readList,
  sortByText,
} from './values';

export interface HourlyEntry {
  hourIso: string;
  beans: number;
  focusSeconds: number;
}

export interface DailyEntry {
  day: string;
  beans: number;
  focusSeconds: number;
}

export type TxKind = 'buy' | 'sell' | 'outfit' | 'expand' | 'feed' | 'gift' | 'grant';
export const txKinds: readonly TxKind[] = ['buy', 'sell', 'outfit', 'expand', 'feed', 'gift', 'grant'];

export interface TxEntry {
  ts: string;
  kind: TxKind;
  label: string;
  amount: number;
  dev?: boolean;
}

export interface Transactions {
  hourly: HourlyEntry[];
  daily: DailyEntry[];
  entries: TxEntry[];
  lifetimeSpent: number;
  lifetimeRefunded: number;
}

export const txEntryCap = 500;

export function emptyTransactions(): Transactions {
  return { hourly: [], daily: [], entries: [], lifetimeSpent: 0, lifetimeRefunded: 0 };
}

const isTxKind = isOneOf(txKinds);

export function readHourlyEntry(value: unknown): HourlyEntry | undefined {
  if (!isRecord(value)) return undefined;
  const { hourIso, beans, focusSeconds } = value;
  return isDateText(hourIso) && isCount(beans) && isCount(focusSeconds) ? { hourIso, beans, focusSeconds } : undefined;
}

export function readDailyEntry(value: unknown): DailyEntry | undefined {
  if (!isRecord(value)) return undefined;
  const { day, beans, focusSeconds } = value;
  return isDayText(day) && isCount(beans) && isCount(focusSeconds) ? { day, beans, focusSeconds } : undefined;
}

export function readTxEntry(value: unknown): TxEntry | undefined {
  if (!isRecord(value)) return undefined;
  const { ts, kind, label, amount, dev } = value;
  if (!isDateText(ts) || !isTxKind(kind) || !isText(label) || !isInt(amount)) return undefined;
  if (dev !== undefined && !isBoolean(dev)) return undefined;
  const entry: TxEntry = { ts, kind, label, amount };
  if (dev !== undefined) entry.dev = dev;
  return entry;
}

/** The ledger when `value` is an object; undefined when it must be rebuilt. */
export function readTransactions(value: unknown): Transactions | undefined {
  if (!isRecord(value)) return undefined;
  return {
    hourly: sortByText(readList(value.hourly, readHourlyEntry), (e) => e.hourIso),
    daily: sortByText(readList(value.daily, readDailyEntry), (e) => e.day),
    entries: keepLast(readList(value.entries, readTxEntry), txEntryCap),
    lifetimeSpent: isCount(value.lifetimeSpent) ? value.lifetimeSpent : 0,
    lifetimeRefunded: isCount(value.lifetimeRefunded) ? value.lifetimeRefunded : 0,
  };
}

/** What the ledger must have been, from the totals kept outside it. */
export function transactionsFromLegacy(save: {
  beans: number;
  lifetime: { beansEarned: number };
  hourBucket: { hourStartIso: string; beansThisHour: number };
}): Transactions {
  const { hourStartIso, beansThisHour } = save.hourBucket;
  return {
    hourly: beansThisHour > 0 ? [{ hourIso: hourStartIso, beans: beansThisHour, focusSeconds: 0 }] : [],
    daily: [],
    entries: [],
    lifetimeSpent: Math.max(0, save.lifetime.beansEarned - save.beans),
    lifetimeRefunded: 0,
  };
}
