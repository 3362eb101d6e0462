// The IndexedDB view the IndexedDB back end uses: the page's save database,
// one object store holding texts under explicit keys.
import { PAGE_DATABASES, openPageDatabase, pageIndexedDB } from '../core/pageDatabase';
import type { KeyValueStore } from './backends';

const IDB_STORE = PAGE_DATABASES.save.store;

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
    if (!factory) {
      finish(null);
      return;
    }
    openPageDatabase(PAGE_DATABASES.save, factory).then(
      (db) => {
        if (settled) db.close();
        else finish(keyValueStoreOver(db));
      },
      () => finish(null),
    );
  });
}
