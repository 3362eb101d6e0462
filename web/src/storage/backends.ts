// Where the save lives: the host's file store under the desktop shell, else
// the page's local storage, else IndexedDB, else memory. All four answer the
// same `StorageBackend` calls; the choice is made once at mount.
import { newSave, parseSave, parseSaveText, type SaveLoadResult, type ReadonlySave } from '../game/save';
import { type KeptAside, type ProtectingBackend, type ProtectReason, type SaveProtection } from '../game/persistence/protection';
import { PAGE_KEYS, type KeyTextStorage } from '../core/pageStorage';

export type BackendKind = 'host' | 'local' | 'idb' | 'memory';

export interface StorageBackend {
  readonly kind: BackendKind;
  load(): Promise<SaveLoadResult>;
  /** Resolves once written; rejects when the write failed. */
  save(save: ReadonlySave): Promise<void>;
  clear(): Promise<void>;
}

export const SAVE_KEY = PAGE_KEYS.save;
export const BACKUP_KEYS = [PAGE_KEYS.saveBackup1, PAGE_KEYS.saveBackup2, PAGE_KEYS.saveBackup3] as const;
export const CORRUPT_KEY = PAGE_KEYS.saveCorrupt;
export const NEWER_KEY = PAGE_KEYS.saveNewer;
export const PROBE_KEY = PAGE_KEYS.probe;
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

/**
 * Why a back end holds back from writing over the stored save: it could not
 * be read, this build rejected it, or a newer build wrote it.
 */
const protectionLog: Readonly<Record<ProtectReason, string>> = {
  unreadable: '[persistence] the stored save could not be loaded; not overwriting it',
  rejected: '[persistence] the stored save is unusable; not overwriting it',
  newer: '[persistence] save.json is from a newer build; not overwriting it',
};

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
  return recoverFromBackups(result, backups, now);
}

/**
 * The newest backup that reads, standing in for a main copy that did not
 * (status "migrated", with why in the error text); the main result itself
 * when none does.
 */
export function recoverFromBackups(main: SaveLoadResult, backups: readonly (string | null)[], now: number): SaveLoadResult {
  for (let i = 0; i < backups.length; i++) {
    const got = parseSaveText(backups[i], now);
    if (got.status === 'ok' || got.status === 'migrated') {
      return {
        save: got.save,
        status: 'migrated',
        error: `recovered from backup ${i + 1}: ${main.error ?? 'main save missing'}`,
      };
    }
  }
  return main;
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

// ---- protection shared by the back ends ----

/** Holds what a load found out: whether writes must wait, and what was kept aside. */
class SaveGuard {
  protection: SaveProtection | null = null;
  keptAside: KeptAside | null = null;
  private told = false;

  constructor(private readonly log: Logger) {}

  /** True while writes are held back; says so in the log once. */
  blocks(): boolean {
    if (this.protection === null) return false;
    if (!this.told) this.log(protectionLog[this.protection.reason]);
    this.told = true;
    return true;
  }

  /**
   * After a browser load: a newer build's main copy may be written over only
   * once it is safely kept under the newer key and a backup stands in for it;
   * otherwise it stays where it is (the page runs fresh and writes nothing).
   */
  afterBrowserLoad(result: SaveLoadResult, newerKept: boolean | null): void {
    if (newerKept === null) return;
    if (newerKept && result.status !== 'corrupt') {
      this.keptAside = { keptAs: NEWER_KEY, newer: true };
      return;
    }
    this.protect('newer', result.error);
  }

  protect(reason: ProtectReason, error?: string): void {
    this.protection = error === undefined ? { reason } : { reason, error };
  }

  release(): void {
    this.protection = null;
    this.told = false;
  }
}

/** The protection every persistent back end offers, over its guard. */
abstract class GuardedBackend implements ProtectingBackend {
  protected readonly guard: SaveGuard;

  constructor(log: Logger) {
    this.guard = new SaveGuard(log);
  }

  get protection(): SaveProtection | null {
    return this.guard.protection;
  }

  get keptAside(): KeptAside | null {
    return this.guard.keptAside;
  }

  /** Set while the stored save must not be written over: this page writes nothing. */
  get protectingNewer(): boolean {
    return this.guard.protection !== null;
  }

  abstract startFresh(): Promise<KeptAside | null>;

  /**
   * Browser storage: makes sure the newer key holds the kept main text (the
   * load's copy may have failed), then lets saves through.
   */
  protected async keepMainThenRelease(
    read: (key: string) => Promise<string | null> | string | null,
    write: (key: string, text: string) => Promise<void> | void,
  ): Promise<KeptAside | null> {
    if (this.guard.protection === null) return null;
    const main = await read(SAVE_KEY);
    if (main !== null && (await read(NEWER_KEY)) !== main) {
      await write(NEWER_KEY, main);
      if ((await read(NEWER_KEY)) !== main) throw new Error(`could not keep the stored save under ${NEWER_KEY}`);
    }
    this.guard.release();
    return { keptAs: NEWER_KEY };
  }
}

// ---- local storage ----

export class LocalSaveBackend extends GuardedBackend implements StorageBackend {
  readonly kind = 'local';

  constructor(
    private readonly storage: KeyTextStorage,
    private readonly now: Clock = Date.now,
    private readonly log: Logger = console.warn,
  ) {
    super(log);
  }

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
    let newerKept: boolean | null = null;
    const result = loadWithRecovery(main, backups, this.now(), (text, key) => {
      const kept = this.keepCopy(key, text);
      if (key === NEWER_KEY) newerKept = kept;
    });
    this.guard.afterBrowserLoad(result, newerKept);
    return result;
  }

  /** Keeps a main copy this build cannot use under `key`; true when it reads back. */
  private keepCopy(key: string, text: string): boolean {
    try {
      this.storage.setItem(key, text);
      if (this.read(key) !== text) throw new Error(`${key} did not read back`);
      this.guard.keptAside = { keptAs: key };
      return true;
    } catch (err) {
      this.log('[persistence] write failed', err);
      // The next save replaces the main copy: the log is the last place it survives.
      this.log(`[persistence] could not keep the unreadable save under ${key}; its text was`, text);
      return false;
    }
  }

  startFresh(): Promise<KeptAside | null> {
    return this.keepMainThenRelease(
      (key) => this.read(key),
      (key, text) => {
        try {
          this.storage.setItem(key, text);
        } catch (err) {
          this.log('[persistence] write failed', err);
        }
      },
    );
  }

  /** True when the main key now holds the save (or holds back on purpose). */
  saveSync(save: ReadonlySave): boolean {
    if (this.guard.blocks()) return true;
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

  async save(save: ReadonlySave): Promise<void> {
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

export class IdbSaveBackend extends GuardedBackend implements StorageBackend {
  readonly kind = 'idb';

  constructor(
    private readonly store: KeyValueStore,
    private readonly now: Clock = Date.now,
    private readonly log: Logger = console.warn,
  ) {
    super(log);
  }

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
    let newerKept: boolean | null = null;
    for (const [key, text] of copies) {
      const kept = await this.keepCopy(key, text);
      if (key === NEWER_KEY) newerKept = kept;
    }
    this.guard.afterBrowserLoad(result, newerKept);
    return result;
  }

  /** Keeps a main copy this build cannot use under `key`; true when it reads back. */
  private async keepCopy(key: string, text: string): Promise<boolean> {
    try {
      await this.store.set(key, text);
      if ((await this.store.get(key)) !== text) throw new Error(`${key} did not read back`);
      this.guard.keptAside = { keptAs: key };
      return true;
    } catch (err) {
      this.log(`[persistence] could not keep the unreadable save under ${key}; its text was`, text, err);
      return false;
    }
  }

  startFresh(): Promise<KeptAside | null> {
    return this.keepMainThenRelease(
      (key) => this.read(key),
      (key, text) => this.store.set(key, text).catch((err: unknown) => this.log('[persistence] write failed', err)),
    );
  }

  async save(save: ReadonlySave): Promise<void> {
    if (this.guard.blocks()) return;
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

  async save(save: ReadonlySave): Promise<void> {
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
}

/** A kept-aside answer of "take_save_notice", "set_aside_save" or "keep_saves_aside", or null. */
function keptAsideOf(reply: unknown): KeptAside | null {
  if (typeof reply !== 'object' || reply === null) return null;
  const { keptAs, folder } = reply as Record<string, unknown>;
  if (typeof keptAs !== 'string' || keptAs === '') return null;
  return typeof folder === 'string' ? { keptAs, folder } : { keptAs };
}

export class HostSaveBackend extends GuardedBackend implements StorageBackend {
  readonly kind = 'host';
  private readonly now: Clock;
  private readonly log: Logger;

  constructor(
    private readonly shell: HostInvoker,
    options: HostBackendOptions = {},
  ) {
    const log = options.log ?? console.warn;
    super(log);
    this.now = options.now ?? Date.now;
    this.log = log;
  }

  async load(): Promise<SaveLoadResult> {
    let reply: unknown;
    try {
      reply = await this.shell.invoke('load_game');
    } catch (err) {
      // We do not know what is stored: a fresh café must not be written over it.
      this.guard.protect('unreadable', describe(err));
      this.log('[persistence] load_game failed', err);
      return { save: newSave(this.now()), status: 'corrupt', error: `load_game failed: ${describe(err)}` };
    }
    const main = typeof reply === 'string' ? parseSaveText(reply, this.now()) : parseSave(reply, this.now());
    this.guard.keptAside = await this.takeNotice();
    if (main.newer) {
      this.guard.protect('newer', main.error);
      return main;
    }
    if (main.status !== 'corrupt') return main;
    // save.json reads as JSON but not as a café this build can use: its
    // backups may, as in the browser back ends.
    const result = recoverFromBackups(main, await this.backupTexts(), this.now());
    if (result.status === 'corrupt') {
      // Writing the fresh café would rotate the good generations away.
      // Nothing is written until the player chooses to start fresh, which
      // first keeps every generation aside.
      this.guard.protect('rejected', result.error);
      this.log(`[persistence] save.json is unusable (${result.error ?? 'unknown'}); not overwriting it`);
      return result;
    }
    await this.setMainAside();
    return result;
  }

  /** The host's backup texts, newest first; none when the host cannot give them. */
  private async backupTexts(): Promise<(string | null)[]> {
    try {
      const reply = await this.shell.invoke('load_backups');
      return Array.isArray(reply) ? reply.map((t) => (typeof t === 'string' ? t : null)) : [];
    } catch (err) {
      this.log('[persistence] load_backups failed', err);
      return [];
    }
  }

  /**
   * A backup stands in: the refused save.json goes to a corrupt copy, so the
   * next save neither rotates it into the backups nor pushes one out. When
   * that fails the save rotates it in, which costs the oldest backup only.
   */
  private async setMainAside(): Promise<void> {
    try {
      this.guard.keptAside = keptAsideOf(await this.shell.invoke('set_aside_save')) ?? this.guard.keptAside;
    } catch (err) {
      this.log('[persistence] set_aside_save failed', err);
    }
  }

  /** Whether this start's load kept a damaged file aside (answered once per run). */
  private async takeNotice(): Promise<KeptAside | null> {
    try {
      return keptAsideOf(await this.shell.invoke('take_save_notice'));
    } catch (err) {
      this.log('[persistence] take_save_notice failed', err);
      return null;
    }
  }

  /**
   * Has the host move save.json and every backup into a folder of their own,
   * then lets saves through: the fresh café's saves rotate none of them away.
   * Rejects with the host's text.
   */
  async startFresh(): Promise<KeptAside | null> {
    if (this.guard.protection === null) return null;
    const kept = keptAsideOf(await this.shell.invoke('keep_saves_aside'));
    this.guard.release();
    return kept;
  }

  async save(save: ReadonlySave): Promise<void> {
    if (this.guard.blocks()) return;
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
