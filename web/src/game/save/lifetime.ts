// Lifetime totals: every key is core, so damage here makes the save unreadable.
import { requireKey, requireRecord } from './fields';
import { isCount, type Problems } from './values';

export interface LifetimeStats {
  focusSeconds: number;
  beansEarned: number;
  visits: number;
  pets: number;
}

const KEYS = ['focusSeconds', 'beansEarned', 'visits', 'pets'] as const;

export function emptyLifetime(): LifetimeStats {
  return { focusSeconds: 0, beansEarned: 0, visits: 0, pets: 0 };
}

export function readLifetime(value: unknown, path: string, problems: Problems): LifetimeStats | undefined {
  const record = requireRecord(value, path, problems);
  if (!record) return undefined;
  const before = problems.length;
  const out = emptyLifetime();
  for (const key of KEYS) {
    const got = requireKey(record, key, isCount, path, problems, 'a count');
    if (got !== undefined) out[key] = got;
  }
  return problems.length === before ? out : undefined;
}
