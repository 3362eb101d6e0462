// The music choice kept in page storage beside the save, so it survives a new café.
export const MUSIC_PREFS_KEY = 'sorvane.music';

export interface MusicPrefs {
  on: boolean;
  volume: number;
}

type PrefsStorage = Pick<Storage, 'getItem' | 'setItem'>;

function pageStorage(): PrefsStorage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export function loadMusicPrefs(storage: PrefsStorage | null = pageStorage()): MusicPrefs | null {
  try {
    const raw = storage?.getItem(MUSIC_PREFS_KEY);
    if (raw == null) return null;
    const value: unknown = JSON.parse(raw);
    if (typeof value !== 'object' || value === null) return null;
    const { on, volume } = value as Record<string, unknown>;
    if (typeof on !== 'boolean' || typeof volume !== 'number' || !Number.isFinite(volume)) return null;
    return { on, volume: Math.min(1, Math.max(0, volume)) };
  } catch {
    // Unreadable storage or broken JSON: as if nothing were stored.
    return null;
  }
}

export function saveMusicPrefs(prefs: MusicPrefs, storage: PrefsStorage | null = pageStorage()): void {
  try {
    storage?.setItem(MUSIC_PREFS_KEY, JSON.stringify({ on: prefs.on, volume: Math.round(prefs.volume * 100) / 100 }));
  } catch {
    // A full or blocked storage only loses the copy; the save still holds the choice.
  }
}
