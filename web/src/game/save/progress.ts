// Today's counters and the session ledger. They only make sense together, so one
// bad key resets the whole record rather than leaving counters from different days.
import {
  isBoolean,
  isCount,
  isDateText,
  isNonEmptyText,
  isNumberIn,
  isRecord,
  isText,
  nonEmptyKey,
  readStrictList,
  readStrictMap,
} from './values';

export interface SessionLedger {
  /** Start of the period; null until the first active second. */
  fromIso: string | null;
  focusSeconds: number;
  beans: number;
  visitors: string[];
  newCats: string[];
}

export interface Progress {
  dayKey: string;
  todayFocusSeconds: number;
  beanCarry: number;
  nextRollAtFocusSeconds: number;
  petsToday: Record<string, number>;
  firstRunSeen: boolean;
  ledger: SessionLedger;
  playToday?: Record<string, number>;
}

export function emptyLedger(): SessionLedger {
  return { fromIso: null, focusSeconds: 0, beans: 0, visitors: [], newCats: [] };
}

export function emptyProgress(): Progress {
  return {
    dayKey: '',
    todayFocusSeconds: 0,
    beanCarry: 0,
    nextRollAtFocusSeconds: 600,
    petsToday: {},
    firstRunSeen: false,
    ledger: emptyLedger(),
  };
}

const nonEmpty = (v: unknown): string | undefined => (isNonEmptyText(v) ? v : undefined);
const count = (v: unknown): number | undefined => (isCount(v) ? v : undefined);

export function readLedger(value: unknown): SessionLedger | undefined {
  if (!isRecord(value)) return undefined;
  const { fromIso, focusSeconds, beans } = value;
  if (!(fromIso === null || isDateText(fromIso)) || !isCount(focusSeconds) || !isCount(beans)) return undefined;
  const visitors = readStrictList(value.visitors, nonEmpty);
  const newCats = readStrictList(value.newCats, nonEmpty);
  if (!visitors || !newCats) return undefined;
  return { fromIso, focusSeconds, beans, visitors, newCats };
}

export function readProgress(value: unknown): Progress {
  if (!isRecord(value)) return emptyProgress();
  const { dayKey, todayFocusSeconds, beanCarry, nextRollAtFocusSeconds, firstRunSeen } = value;
  const petsToday = readStrictMap(value.petsToday, nonEmptyKey, count);
  const ledger = readLedger(value.ledger);
  if (
    !isText(dayKey) ||
    !isCount(todayFocusSeconds) ||
    !isNumberIn(beanCarry, 0, 1) ||
    !isCount(nextRollAtFocusSeconds) ||
    !petsToday ||
    !isBoolean(firstRunSeen) ||
    !ledger
  ) {
    return emptyProgress();
  }
  const progress: Progress = { dayKey, todayFocusSeconds, beanCarry, nextRollAtFocusSeconds, petsToday, firstRunSeen, ledger };
  const playToday = readStrictMap(value.playToday, nonEmptyKey, count);
  if (playToday) progress.playToday = playToday;
  return progress;
}
