// Required-key helper for the records whose damage makes the whole save unreadable.
import { isRecord, joinPath, type JsonRecord, type Problems } from './values';

/** Reads `record[key]` with a guard; a missing or failing value adds a problem at the key's path. */
export function requireKey<T>(
  record: JsonRecord,
  key: string,
  guard: (value: unknown) => value is T,
  path: string,
  problems: Problems,
  expected: string,
): T | undefined {
  const value = record[key];
  if (guard(value)) return value;
  problems.push({ path: joinPath(path, key), message: key in record ? `expected ${expected}` : 'missing' });
  return undefined;
}

/** A record that must be an object; a problem at `path` otherwise. */
export function requireRecord(value: unknown, path: string, problems: Problems): JsonRecord | undefined {
  if (isRecord(value)) return value;
  problems.push({ path, message: value === undefined ? 'missing' : 'expected an object' });
  return undefined;
}
