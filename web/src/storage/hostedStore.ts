// A second copy of the save in a hosted-app platform's per-user document
// store, where the page runs inside one.
import { parseSaveText, type SaveLoadResult, type ReadonlySave } from '../game/save';
import { SaveScheduler, type SaveWriter, type SchedulerTimers } from './scheduler';

const TAG = '[hosted save]';

export const FATAL_CODES: ReadonlySet<string> = new Set([
  'invalid_argument',
  'revoked',
  'not_granted',
  'capability_disabled',
  'capability_removed',
  'transform_error',
  'quota_exceeded',
]);

export interface HostedSaveRecord {
  format: 1;
  json: string;
  focusSeconds: number;
  lastSeenAt: string;
  savedAt: string;
}

export interface HostedDocHandle {
  get(): Promise<{ exists: boolean; data(): unknown }>;
  set(record: HostedSaveRecord): Promise<unknown>;
}

interface PlatformGlobal {
  use(name: string): Promise<unknown> | unknown;
}

export function errorCode(err: unknown): string {
  const code = (err as { code?: unknown } | null)?.code;
  return typeof code === 'string' ? code : 'unavailable';
}

/** The platform's global object, as the page sees it; absent outside the platform. */
export function platformGlobal(scope: unknown = globalThis): PlatformGlobal | null {
  const g = (scope as { __HOSTED_APP__?: unknown } | null)?.__HOSTED_APP__;
  return g !== null && typeof g === 'object' && typeof (g as PlatformGlobal).use === 'function' ? (g as PlatformGlobal) : null;
}

export async function openHostedSaveDoc(platform: PlatformGlobal | null = platformGlobal()): Promise<HostedDocHandle | null> {
  if (!platform) return null;
  try {
    const [db, user] = (await Promise.all([platform.use('db'), platform.use('user')])) as [
      { doc?: (path: string) => HostedDocHandle } | null,
      { id?: () => Promise<string> | string } | null,
    ];
    if (!db || !user || typeof db.doc !== 'function' || typeof user.id !== 'function') return null;
    const id = await user.id();
    if (typeof id !== 'string' || id === '') return null;
    return db.doc(`data/users/${id}/sorvane-save`);
  } catch (err) {
    console.warn(TAG, 'unavailable', err);
    return null;
  }
}

/** "remote" when the hosted copy should replace the local one. */
export function pickNewerSave(local: ReadonlySave, remote: ReadonlySave): 'remote' | 'local' {
  const lf = local.lifetime.focusSeconds;
  const rf = remote.lifetime.focusSeconds;
  if (lf !== rf) return rf > lf ? 'remote' : 'local';
  const lt = Date.parse(local.lastSeenAt);
  const rt = Date.parse(remote.lastSeenAt);
  if (!Number.isFinite(rt)) return 'local';
  if (!Number.isFinite(lt)) return 'remote';
  return rt > lt ? 'remote' : 'local';
}

export const HOSTED_SAVE_INTERVAL_MS = 15_000;

/**
 * Writes the save into the hosted document, skipping a text the document
 * already holds. A failed write rejects, so the scheduler keeps the save and
 * tries again; a fatal platform code turns the copy off for good instead.
 */
export class HostedSaveBackend implements SaveWriter {
  private lastJson: string | null = null;
  disabled = false;

  constructor(
    private readonly doc: HostedDocHandle,
    private readonly wallNow: () => number = Date.now,
  ) {}

  async loadRemote(): Promise<SaveLoadResult | null> {
    try {
      const snap = await this.doc.get();
      if (!snap.exists) return null;
      const record = snap.data() as { json?: unknown } | null;
      if (!record || typeof record.json !== 'string') return null;
      const parsed = parseSaveText(record.json, this.wallNow());
      if (parsed.status !== 'ok' && parsed.status !== 'migrated') return null;
      this.lastJson = record.json;
      return parsed;
    } catch (err) {
      console.warn(TAG, 'load failed', err);
      this.disableOnFatal(err);
      return null;
    }
  }

  async save(save: ReadonlySave): Promise<void> {
    if (this.disabled) return;
    const json = JSON.stringify(save);
    if (json === this.lastJson) return;
    const record: HostedSaveRecord = {
      format: 1,
      json,
      focusSeconds: save.lifetime.focusSeconds,
      lastSeenAt: save.lastSeenAt,
      savedAt: new Date(this.wallNow()).toISOString(),
    };
    try {
      await this.doc.set(record);
      this.lastJson = json;
    } catch (err) {
      if (!this.disableOnFatal(err)) throw err;
      console.warn(TAG, `save failed (${errorCode(err)}); the hosted copy stops`, err);
    }
  }

  private disableOnFatal(err: unknown): boolean {
    if (FATAL_CODES.has(errorCode(err))) this.disabled = true;
    return this.disabled;
  }
}

export interface HostedSyncOptions {
  intervalMs?: number;
  /** Monotonic milliseconds, for the write interval. */
  now?: () => number;
  /** Wall-clock milliseconds, for the record's time stamps and migrations. */
  wallNow?: () => number;
  timers?: SchedulerTimers;
}

/**
 * The hosted copy behind the one save scheduler: at most one write per
 * interval, one write at a time in order, a failed one kept and retried, and
 * a write at once when the page goes away (`attachUnload`).
 */
export function hostedSaveScheduler(
  doc: HostedDocHandle,
  options: HostedSyncOptions = {},
): { backend: HostedSaveBackend; scheduler: SaveScheduler } {
  const backend = new HostedSaveBackend(doc, options.wallNow);
  const scheduler = new SaveScheduler(backend, {
    intervalMs: options.intervalMs ?? HOSTED_SAVE_INTERVAL_MS,
    now: options.now,
    timers: options.timers,
    log: (...args: unknown[]) => console.warn(TAG, ...args),
  });
  return { backend, scheduler };
}
