// The page's own storage (local and session), the one way in for every
// module: each key the client keeps there, the accessor that survives a
// browser which blocks storage, and reads and writes that never throw. Saved
// cafés and players' choices sit under these keys, so a key and the format
// stored under it never change. Typed by shape, without the DOM library.

/** The parts of the page's Storage the back ends use. */
export interface KeyTextStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

/** A storage that may lack `removeItem` (the small preference stores never remove). */
export type TextStorage = Pick<KeyTextStorage, 'getItem' | 'setItem'> & Partial<Pick<KeyTextStorage, 'removeItem'>>;

/** Every key the client keeps in the page's storage. */
export const PAGE_KEYS = {
  save: 'sorvane.save',
  saveBackup1: 'sorvane.save.bak1',
  saveBackup2: 'sorvane.save.bak2',
  saveBackup3: 'sorvane.save.bak3',
  saveCorrupt: 'sorvane.save.corrupt',
  saveNewer: 'sorvane.save.newer',
  probe: 'sorvane.probe',
  beforeMove: 'sorvane.save.beforeMove',
  /** In session storage: the one-shot note that survives the reload after a move. */
  moveNote: 'sorvane.moveNote',
  /** "1" once the player answered the offer to take the café to its new home. */
  newHomeSeen: 'sorvane.newHomeSeen',
  locale: 'sorvane.locale',
  focusMode: 'sorvane.webFocusMode',
  shopPrefs: 'sorvane.store',
  shopDrawerPos: 'sorvane.shopDrawerPos',
  seenVersion: 'sorvane.seenVersion',
  peekCompact: 'sorvane.peekCompact',
  streamPrefs: 'sorvane.stream.v1',
  /** The music choice, beside the save so that a new save keeps it. */
  music: 'sorvane.music',
  pocketView: 'sorvane.pocketView',
  pocketZoom: 'sorvane.pocketZoom',
} as const;

export type PageKey = (typeof PAGE_KEYS)[keyof typeof PAGE_KEYS];

interface PageScope {
  localStorage?: KeyTextStorage;
  sessionStorage?: KeyTextStorage;
}

/** Runs a storage call; a blocked, full or missing storage answers `otherwise`. */
function quietly<T>(run: () => T, otherwise: T): T {
  try {
    return run();
  } catch {
    return otherwise;
  }
}

/**
 * The page's local (or session) storage, or null where there is none. Reading
 * the property itself throws where the browser blocks storage.
 */
export function pageStorage(area: 'local' | 'session' = 'local'): KeyTextStorage | null {
  const scope = globalThis as PageScope;
  return quietly(() => (area === 'local' ? scope.localStorage : scope.sessionStorage) ?? null, null);
}

/** The text under `key`, or null when absent or unreadable. */
export function readPageText(key: PageKey, storage: TextStorage | null | undefined = pageStorage()): string | null {
  return quietly(() => storage?.getItem(key) ?? null, null);
}

/** Stores `text` under `key`; false when storage is missing or refused it. */
export function writePageText(key: PageKey, text: string, storage: TextStorage | null | undefined = pageStorage()): boolean {
  if (!storage) return false;
  return quietly(() => {
    storage.setItem(key, text);
    return true;
  }, false);
}

/** Removes `key`; false when storage is missing or refused. */
export function removePageText(key: PageKey, storage: TextStorage | null | undefined = pageStorage()): boolean {
  if (!storage?.removeItem) return false;
  const remove = storage.removeItem.bind(storage);
  return quietly(() => {
    remove(key);
    return true;
  }, false);
}

/**
 * Stores `text` and reads it back: true only when storage verifiably holds
 * it. A copy that did not read back is removed, so an older text left under
 * the key is never mistaken for this one.
 */
export function keepPageText(key: PageKey, text: string, storage: TextStorage | null | undefined): boolean {
  if (!storage) return false;
  const kept = writePageText(key, text, storage) && readPageText(key, storage) === text;
  if (!kept) removePageText(key, storage);
  return kept;
}
