// The brew streak; any damage drops it (a new streak starts).
import { clamp, isCount, isDateText, isNumber, isRecord, roundHalfUp } from './values';

export interface BrewStreak {
  seconds: number;
  lastActiveIso: string;
  /** Streak gifts already paid, whole 0..3. */
  gifts: number;
}

export function readBrewStreak(value: unknown): BrewStreak | undefined {
  if (!isRecord(value)) return undefined;
  const { seconds, lastActiveIso, gifts } = value;
  if (!isCount(seconds) || !isDateText(lastActiveIso) || !isNumber(gifts)) return undefined;
  return { seconds, lastActiveIso, gifts: clamp(roundHalfUp(gifts), 0, 3) };
}
