// The music choice older builds kept in page storage beside the save. The
// save's settings hold it now; a page that still has the old copy reads it
// once into the settings, and it is dropped once the save holds it.
import { PAGE_KEYS, readPageText, removePageText, type TextStorage } from '../core/pageStorage';

export interface MusicPrefs {
  on: boolean;
  volume: number;
}

/** The old stored choice, or null when absent or unreadable (as if nothing were stored). */
export function loadMusicPrefs(storage?: TextStorage | null): MusicPrefs | null {
  const raw = readPageText(PAGE_KEYS.legacyMusic, storage);
  if (raw === null) return null;
  let value: unknown;
  try {
    value = JSON.parse(raw);
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null) return null;
  const { on, volume } = value as Record<string, unknown>;
  if (typeof on !== 'boolean' || typeof volume !== 'number' || !Number.isFinite(volume)) return null;
  return { on, volume: Math.min(1, Math.max(0, volume)) };
}

/** Drops the old copy; one that cannot be removed is read again at the next start. */
export function forgetMusicPrefs(storage?: TextStorage | null): void {
  removePageText(PAGE_KEYS.legacyMusic, storage);
}
