// The music choice kept in page storage beside the save, so that it survives
// a new save: a fresh café, or one brought in by a code, plays as the player
// last chose on this page.
import { PAGE_KEYS, readPageText, writePageText, type TextStorage } from '../core/pageStorage';

export interface MusicPrefs {
  on: boolean;
  volume: number;
}

/** The stored choice, or null when absent or unreadable (as if nothing were stored). */
export function loadMusicPrefs(storage?: TextStorage | null): MusicPrefs | null {
  const raw = readPageText(PAGE_KEYS.music, storage);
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

/** Stores the choice, the volume to hundredths; a storage that refuses is left be (the save still holds it). */
export function saveMusicPrefs(prefs: MusicPrefs, storage?: TextStorage | null): void {
  writePageText(PAGE_KEYS.music, JSON.stringify({ on: prefs.on, volume: Math.round(prefs.volume * 100) / 100 }), storage);
}
