// The IndexedDB view the IndexedDB back end uses: database "sorvane",
// version 1, one object store "kv" holding texts under explicit keys.
import type { KeyValueStore } from './backends';

export const IDB_NAME = 'sorvane';
export const IDB_STORE = 'kv';

/** The page's IndexedDB, or null where there is none or reading it throws (blocked storage). */
export function pageIndexedDB(scope: { indexedDB?: IDBFactory | null } = globalThis): IDBFactory | null {
  try {
    return scope.indexedDB ?? null;
  } catch {
    return null;
  }
}

function done(tx: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error ?? new Error('transaction failed'));
    tx.onabort = () => reject(tx.error ?? new Error('transaction aborted'));
  });
}

export function keyValueStoreOver(db: IDBDatabase): KeyValueStore {
  return {
    async get(key) {
      const tx = db.transaction(IDB_STORE, 'readonly');
      const request = tx.objectStore(IDB_STORE).get(key);
      await done(tx);
      return typeof request.result === 'string' ? request.result : null;
    },
    set(key, text) {
      const tx = db.transaction(IDB_STORE, 'readwrite');
      tx.objectStore(IDB_STORE).put(text, key);
      return done(tx);
    },
    remove(key) {
      const tx = db.transaction(IDB_STORE, 'readwrite');
      tx.objectStore(IDB_STORE).delete(key);
      return done(tx);
    },
    update(keys, plan) {
      const tx = db.transaction(IDB_STORE, 'readwrite');
      const store = tx.objectStore(IDB_STORE);
      const values: (string | null)[] = new Array(keys.length).fill(null);
      let left = keys.length;
      const write = (): void => {
        try {
          for (const [key, value] of plan(values)) {
            if (value === null) store.delete(key);
            else store.put(value, key);
          }
        } catch {
          tx.abort();
        }
      };
      // Requests are chained from their callbacks so the transaction stays
      // active from the first read to the last write.
      keys.forEach((key, i) => {
        const request = store.get(key);
        request.onsuccess = () => {
          values[i] = typeof request.result === 'string' ? request.result : null;
          if (--left === 0) write();
        };
      });
      if (keys.length === 0) write();
      return done(tx);
    },
  };
}

/** Opens the store; null when the page has none, it fails, or 2 s pass first. Never rejects. */
export function openIdbStore(timeoutMs = 2_000, factory: IDBFactory | null = pageIndexedDB()): Promise<KeyValueStore | null> {
  return new Promise((resolve) => {
    let settled = false;
    const finish = (store: KeyValueStore | null): void => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      resolve(store);
    };
    const timer = setTimeout(() => finish(null), timeoutMs);
    try {
      if (!factory) {
        finish(null);
        return;
      }
      const request = factory.open(IDB_NAME, 1);
      request.onupgradeneeded = () => {
        const db = request.result;
        if (!db.objectStoreNames.contains(IDB_STORE)) db.createObjectStore(IDB_STORE);
      };
      request.onsuccess = () => {
        if (settled) request.result.close();
        else finish(keyValueStoreOver(request.result));
      };
      request.onerror = () => finish(null);
      request.onblocked = () => undefined;
    } catch {
      finish(null);
    }
  });
}
