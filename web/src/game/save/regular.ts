// The regular cat's bookkeeping: each key falls back by itself.
import { idKey, isDateText, isDayText, isIdText, isIntIn, isOneOf, isRecord, readMap } from './values';

export type RegularPhase = 'off' | 'working' | 'break';

export interface RegularState {
  catId?: string;
  shifts: Record<string, number>;
  day?: string;
  clockInIso?: string;
  clockInCat?: string;
  lastActiveIso?: string;
  phase: RegularPhase;
}

export function emptyRegular(): RegularState {
  return { shifts: {}, phase: 'off' };
}

const isPhase = isOneOf(['off', 'working', 'break'] as const);

export function readRegular(value: unknown): RegularState | undefined {
  if (!isRecord(value)) return undefined;
  const out: RegularState = {
    shifts: readMap(value.shifts, idKey, (v) => (isIntIn(v, 0, 1_000_000) ? v : undefined)),
    phase: isPhase(value.phase) ? value.phase : 'off',
  };
  if (isIdText(value.catId)) out.catId = value.catId;
  if (isDayText(value.day)) out.day = value.day;
  if (isDateText(value.clockInIso)) out.clockInIso = value.clockInIso;
  if (isIdText(value.clockInCat)) out.clockInCat = value.clockInCat;
  if (isDateText(value.lastActiveIso)) out.lastActiveIso = value.lastActiveIso;
  return out;
}
