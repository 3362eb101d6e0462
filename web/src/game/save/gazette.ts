// Weekly gazette bookkeeping: the week snapshots grow with the cats met, so each
// map is capped.
import { isDayText, isIdText, isIntIn, isRecord, putEntry, readIdListFirst } from './values';

export interface GazetteWeek {
  week: string;
  residents: string[];
  visits: Record<string, number>;
  bond: Record<string, number>;
  shifts: Record<string, number>;
}

export interface GazetteState {
  seen?: string;
  nudged?: string;
  cur?: GazetteWeek;
  prev?: GazetteWeek;
}

export const gazetteListCap = 64;

/** Entries read in ascending key order; reading stops once the cap have passed. */
function readCappedCounts(value: unknown): Record<string, number> {
  const out: Record<string, number> = {};
  if (!isRecord(value)) return out;
  let taken = 0;
  for (const key of Object.keys(value).sort()) {
    if (taken >= gazetteListCap) break;
    const v = value[key];
    if (isIdText(key) && isIntIn(v, 0, 1_000_000_000)) {
      putEntry(out, key, v);
      taken++;
    }
  }
  return out;
}

export function readGazetteWeek(value: unknown): GazetteWeek | undefined {
  if (!isRecord(value) || !isDayText(value.week)) return undefined;
  return {
    week: value.week,
    residents: readIdListFirst(value.residents, gazetteListCap),
    visits: readCappedCounts(value.visits),
    bond: readCappedCounts(value.bond),
    shifts: readCappedCounts(value.shifts),
  };
}

export function readGazette(value: unknown): GazetteState | undefined {
  if (!isRecord(value)) return undefined;
  const out: GazetteState = {};
  if (isDayText(value.seen)) out.seen = value.seen;
  if (isDayText(value.nudged)) out.nudged = value.nudged;
  const cur = readGazetteWeek(value.cur);
  if (cur) out.cur = cur;
  const prev = readGazetteWeek(value.prev);
  if (prev) out.prev = prev;
  return out;
}
