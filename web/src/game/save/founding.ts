// The founding gift mark.
import { isBoolean, isDateText, isRecord } from './values';

export interface FoundingMark {
  sinceIso: string;
  seen?: boolean;
}

export function readFounding(value: unknown): FoundingMark | undefined {
  if (!isRecord(value) || !isDateText(value.sinceIso)) return undefined;
  const mark: FoundingMark = { sinceIso: value.sinceIso };
  if (isBoolean(value.seen)) mark.seen = value.seen;
  return mark;
}
