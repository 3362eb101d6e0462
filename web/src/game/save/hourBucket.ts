// The hour being counted for the hourly bean cap; core, like the lifetime totals.
import { requireKey, requireRecord } from './fields';
import { isCount, isDateText, type Problems } from './values';

export interface HourBucket {
  /** Start of the local hour being counted, written as UTC. */
  hourStartIso: string;
  beansThisHour: number;
}

export function readHourBucket(value: unknown, path: string, problems: Problems): HourBucket | undefined {
  const record = requireRecord(value, path, problems);
  if (!record) return undefined;
  const hourStartIso = requireKey(record, 'hourStartIso', isDateText, path, problems, 'a date text');
  const beansThisHour = requireKey(record, 'beansThisHour', isCount, path, problems, 'a count');
  if (hourStartIso === undefined || beansThisHour === undefined) return undefined;
  return { hourStartIso, beansThisHour };
}
