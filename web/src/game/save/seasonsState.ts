// Season greetings and kept seasonal items; both lists keep their newest entries.
import { dedupe, isIdText, isRecord, keepLast, readList } from './values';

export interface SeasonsState {
  greeted: string[];
  kept: string[];
}

export const greetedCap = 16;
export const keptCap = 200;

/** A season id, "-" and a four-digit year. */
export const seasonKeyPattern = /^[a-z][a-z0-9_]*-\d{4}$/;

export function readSeasonsState(value: unknown): SeasonsState | undefined {
  if (!isRecord(value)) return undefined;
  const greeted = readList(value.greeted, (v) => (typeof v === 'string' && seasonKeyPattern.test(v) ? v : undefined));
  const kept = readList(value.kept, (v) => (isIdText(v) ? v : undefined));
  return { greeted: keepLast(dedupe(greeted), greetedCap), kept: keepLast(dedupe(kept), keptCap) };
}
