// The page's IndexedDB, the one way in beside the key store in pageStorage.ts:
// every database the client keeps there, the accessor that survives a browser
// which blocks storage, and the open that creates a database's one object
// store on first use. Saved cafés sit in these databases, so a name, version
// or store never changes.

/** Every database the client keeps in the page's IndexedDB, each with one object store. */
export const PAGE_DATABASES = {
  /** The save back end's texts, under the page keys. */
  save: { name: 'sorvane', version: 1, store: 'kv' },
  /** The phone widget's latest picture of the café (a browser running the phone view). */
  widget: { name: 'sorvane.widget', version: 1, store: 'snapshots' },
} as const;

export type PageDatabase = (typeof PAGE_DATABASES)[keyof typeof PAGE_DATABASES];

/** The page's IndexedDB, or null where there is none or reading it throws (blocked storage). */
export function pageIndexedDB(scope: { indexedDB?: IDBFactory | null } = globalThis): IDBFactory | null {
  try {
    return scope.indexedDB ?? null;
  } catch {
    return null;
  }
}

/**
 * Opens one of the page's databases, creating its object store on first use.
 * Rejects when the open fails or throws; a blocked open waits for the other
 * tab, so a caller that cannot wait keeps its own time limit.
 */
export function openPageDatabase(which: PageDatabase, factory: IDBFactory): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = factory.open(which.name, which.version);
    request.onupgradeneeded = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains(which.store)) db.createObjectStore(which.store);
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error(`${which.name} did not open`));
    request.onblocked = () => undefined;
  });
}
