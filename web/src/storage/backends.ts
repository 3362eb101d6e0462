// Where the save lives: the host's file store under the desktop shell, else
// the page's local storage, else IndexedDB, else memory. All four answer the
// same `StorageBackend` calls; the choice is made once at mount.
import { newSave, parseSave, parseSaveText, type SaveData, type SaveLoadResult } from '../game/save';
import type { KeyTextStorage } from '../game/persistence/moving';

export type { KeyTextStorage };

export type BackendKind = 'host' | 'local' | 'idb' | 'memory';

export interface StorageBackend {
  readonly kind: BackendKind;
  load(): Promise<SaveLoadResult>;
  /** Resolves once written; rejects when the write failed. */
  save(save: SaveData): Promise<void>;
  clear(): Promise<void>;
}

export const SAVE_KEY = 'sorvane.save';
export const BACKUP_KEYS = ['sorvane.save.bak1', 'sorvane.save.bak2', 'sorvane.save.bak3'] as const;
export const CORRUPT_KEY = 'sorvane.save.corrupt';
export const NEWER_KEY = 'sorvane.save.newer';
export const PROBE_KEY = 'sorvane.probe';
export const ALL_SAVE_KEYS = [SAVE_KEY, ...BACKUP_KEYS, CORRUPT_KEY, NEWER_KEY] as const;

export type Clock = () => number;

/** An asynchronous key-text store (IndexedDB's "kv" object store). */
export interface KeyValueStore {
  get(key: string): Promise<string | null>;
  set(key: string, text: string): Promise<void>;
  remove(key: string): Promise<void>;
  /**
   * Reads `keys`, then writes what `plan` answers (null removes), all in one
   * transaction, so two overlapping updates cannot interleave.
   */
  update(keys: readonly string[], plan: (values: (string | null)[]) => [string, string | null][]): Promise<void>;
}

export type Logger = (...args: unknown[]) => void;

const describe = (err: unknown): string => (err instanceof Error ? err.message : String(err));

// ---- recovery shared by the local and IndexedDB back ends ----

/**
 * Main copy first; a main copy that does not read is kept under the corrupt
 * (or newer) key and the backups are tried, newest first.
 */
export function loadWithRecovery(
  main: string | null,
  backups: readonly (string | null)[],
  now: number,
  copy: (text: string, key: string) => void,
): SaveLoadResult {
  const result = parseSaveText(main, now);
  if (result.status === 'ok' || result.status === 'migrated') return result;
  if (result.status === 'corrupt' && main !== null && main.trim() !== '') {
    copy(main, result.newer ? NEWER_KEY : CORRUPT_KEY);
  }
  for (let i = 0; i < backups.length; i++) {
    const got = parseSaveText(backups[i], now);
    if (got.status === 'ok' || got.status === 'migrated') {
      return { save: got.save, status: 'migrated', error: `recovered from backup ${i + 1}: ${result.error ?? 'main save missing'}` };
    }
  }
  return result;
}

/** What to write for a new main text: the rotation (when the old main is worth keeping) and the text. */
export function rotationPlan(text: string, values: readonly (string | null)[]): [string, string | null][] {
  const [main, bak1, bak2] = values;
  const writes: [string, string | null][] = [];
  if (main !== null && main !== undefined && main.trim() !== '' && main !== text && parseSaveText(main).status !== 'corrupt') {
    if (bak2 !== null && bak2 !== undefined) writes.push([BACKUP_KEYS[2], bak2]);
    if (bak1 !== null && bak1 !== undefined) writes.push([BACKUP_KEYS[1], bak1]);
    writes.push([BACKUP_KEYS[0], main]);
  }
  writes.push([SAVE_KEY, text]);
  return writes;
}

// ---- local storage ----

export class LocalSaveBackend implements StorageBackend {
  readonly kind = 'local';

  constructor(
    private readonly storage: KeyTextStorage,
    private readonly now: Clock = Date.now,
    private readonly log: Logger = console.warn,
  ) {}

  private read(key: string): string | null {
    try {
      return this.storage.getItem(key);
    } catch {
      return null;
    }
  }

  loadSync(): SaveLoadResult {
    const main = this.read(SAVE_KEY);
    const backups = BACKUP_KEYS.map((k) => this.read(k));
    return loadWithRecovery(main, backups, this.now(), (text, key) => {
      try {
        this.storage.setItem(key, text);
      } catch (err) {
        this.log('[persistence] write failed', err);
        // The next save replaces the main copy: the log is the last place it survives.
        this.log(`[persistence] could not keep the unreadable save under ${key}; its text was`, text);
      }
    });
  }

  /** True when the main key now holds the save. */
  saveSync(save: SaveData): boolean {
    const text = JSON.stringify(save);
    const plan = rotationPlan(text, [this.read(SAVE_KEY), this.read(BACKUP_KEYS[0]), this.read(BACKUP_KEYS[1])]);
    try {
      for (const [key, value] of plan) {
        if (value === null) this.storage.removeItem(key);
        else this.storage.setItem(key, value);
      }
      return true;
    } catch (err) {
      this.log('[persistence] write failed', err);
      return false;
    }
  }

  async load(): Promise<SaveLoadResult> {
    return this.loadSync();
  }

  async save(save: SaveData): Promise<void> {
    if (!this.saveSync(save)) throw new Error('write failed');
  }

  async clear(): Promise<void> {
    for (const key of ALL_SAVE_KEYS) {
      try {
        this.storage.removeItem(key);
      } catch {
        // Clearing is best effort: a key that will not go is simply left.
      }
    }
  }
}

// ---- IndexedDB ----

export class IdbSaveBackend implements StorageBackend {
  readonly kind = 'idb';

  constructor(
    private readonly store: KeyValueStore,
    private readonly now: Clock = Date.now,
    private readonly log: Logger = console.warn,
  ) {}

  private async read(key: string): Promise<string | null> {
    try {
      return await this.store.get(key);
    } catch {
      return null;
    }
  }

  async load(): Promise<SaveLoadResult> {
    const main = await this.read(SAVE_KEY);
    const backups: (string | null)[] = [];
    for (const key of BACKUP_KEYS) backups.push(await this.read(key));
    const copies: [string, string][] = [];
    const result = loadWithRecovery(main, backups, this.now(), (text, key) => {
      copies.push([key, text]);
    });
    for (const [key, text] of copies) {
      await this.store.set(key, text).catch((err: unknown) => {
        this.log(`[persistence] could not keep the unreadable save under ${key}; its text was`, text, err);
      });
    }
    return result;
  }

  async save(save: SaveData): Promise<void> {
    const text = JSON.stringify(save);
    await this.store.update([SAVE_KEY, BACKUP_KEYS[0], BACKUP_KEYS[1]], (values) => rotationPlan(text, values));
  }

  async clear(): Promise<void> {
    for (const key of ALL_SAVE_KEYS) await this.store.remove(key).catch(() => undefined);
  }
}

// ---- memory ----

export class MemorySaveBackend implements StorageBackend {
  readonly kind = 'memory';
  private text: string | null = null;

  constructor(private readonly now: Clock = Date.now) {}

  async load(): Promise<SaveLoadResult> {
    return parseSaveText(this.text, this.now());
  }

  async save(save: SaveData): Promise<void> {
    this.text = JSON.stringify(save);
  }

  async clear(): Promise<void> {
    this.text = null;
  }
}

// ---- the host's file store ----

/** The part of the desktop shell's page interface the host back end uses. */
export interface HostInvoker {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
}

export interface HostBackendOptions {
  now?: Clock;
  log?: Logger;
  /**
   * Keeps the text of a stored save this build cannot read, before anything
   * is written over it; answers whether it was kept.
   */
  keepAside?: (text: string) => boolean;
}

/** Local storage's corrupt key, where the page has one. */
export function keepAsideInLocalStorage(text: string): boolean {
  try {
    const storage = globalThis.localStorage;
    if (!storage) return false;
    storage.setItem(CORRUPT_KEY, text);
    return storage.getItem(CORRUPT_KEY) === text;
  } catch {
    return false;
  }
}

export class HostSaveBackend implements StorageBackend {
  readonly kind = 'host';
  /** Set by `load`: the page writes nothing to the host for its whole life. */
  protectingNewer = false;
  private protectReason: 'newer' | 'unreadable' | null = null;
  private readonly now: Clock;
  private readonly log: Logger;
  private readonly keepAside: (text: string) => boolean;

  constructor(
    private readonly shell: HostInvoker,
    options: HostBackendOptions = {},
  ) {
    this.now = options.now ?? Date.now;
    this.log = options.log ?? console.warn;
    this.keepAside = options.keepAside ?? keepAsideInLocalStorage;
  }

  async load(): Promise<SaveLoadResult> {
    let reply: unknown;
    try {
      reply = await this.shell.invoke('load_game');
    } catch (err) {
      // We do not know what is stored: a fresh café must not be written over it.
      this.protectingNewer = true;
      this.protectReason = 'unreadable';
      this.log('[persistence] load_game failed', err);
      return { save: newSave(this.now()), status: 'corrupt', error: `load_game failed: ${describe(err)}` };
    }
    const result = typeof reply === 'string' ? parseSaveText(reply, this.now()) : parseSave(reply, this.now());
    if (result.newer) {
      this.protectingNewer = true;
      this.protectReason = 'newer';
    } else if (result.status === 'corrupt') {
      // The host rotates its backups on every save; keep the unreadable copy
      // ourselves so the fresh café's saves cannot push it out.
      const text = typeof reply === 'string' ? reply : JSON.stringify(reply);
      const kept = this.keepAside(text);
      if (kept) this.log(`[persistence] save.json is unreadable (${result.error ?? 'unknown'}); a copy is kept under ${CORRUPT_KEY}`);
      else this.log(`[persistence] save.json is unreadable (${result.error ?? 'unknown'}); its text was`, text);
    }
    return result;
  }

  async save(save: SaveData): Promise<void> {
    if (this.protectingNewer) {
      this.log(
        this.protectReason === 'unreadable'
          ? '[persistence] save.json could not be loaded; not overwriting it'
          : '[persistence] save.json is from a newer build; not overwriting it',
      );
      return;
    }
    await this.shell.invoke('save_game', { save });
  }

  async clear(): Promise<void> {
    // The host keeps its own files and backups; nothing to clear from here.
  }
}

// ---- probes and the choice ----

export function probeLocalStorage(storage: KeyTextStorage, now: Clock = Date.now): boolean {
  try {
    const value = `p${now()}`;
    storage.setItem(PROBE_KEY, value);
    const back = storage.getItem(PROBE_KEY);
    storage.removeItem(PROBE_KEY);
    return back === value;
  } catch {
    return false;
  }
}

export async function probeKeyValueStore(store: KeyValueStore, now: Clock = Date.now): Promise<boolean> {
  try {
    const value = `p${now()}`;
    await store.set(PROBE_KEY, value);
    const back = await store.get(PROBE_KEY);
    await store.remove(PROBE_KEY);
    return back === value;
  } catch {
    return false;
  }
}
