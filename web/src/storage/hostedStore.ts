// A second copy of the save in a hosted-app platform's per-user document
// store, where the page runs inside one; and the note shown when a browser
// can keep nothing at all.
import { translate } from '../core/i18n';
import { parseSaveText, type SaveData, type SaveLoadResult } from '../game/save';
import type { BackendKind } from './backends';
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
export function pickNewerSave(local: SaveData, remote: SaveData): 'remote' | 'local' {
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

  async save(save: SaveData): Promise<void> {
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

const NOTICE_STYLE_ID = 'sv-store-note-style';
const NOTICE_CSS = `
.sv-store-note{position:fixed;top:8px;left:0;right:0;margin:0 auto;z-index:70;box-sizing:border-box;display:flex;align-items:center;gap:8px;width:max-content;max-width:min(560px,calc(100vw - 16px));padding:2px 4px 2px 10px;border:2px solid var(--outline,#2a2024);border-radius:8px;background:var(--surface,#fbf1d3);color:var(--on-surface,#2a2024);font:600 12px/1.3 var(--font-body,sans-serif)}
.sv-store-note-dot{flex:none;width:10px;height:10px;border-radius:50%;background:var(--warning,#e6b450)}
.sv-store-note button{flex:none;min-width:28px;min-height:28px;border:0;background:transparent;color:inherit;font-size:16px;cursor:pointer}
`;

/**
 * The notice's words, naming the way to a copy of the café as the player finds
 * it: More › Move your café › Copy my café code. A page without that menu (the
 * phone overlay) names no way.
 */
export function storageNoticeText(withPath = true): string {
  if (!withPath) return translate('storageNotice.short');
  const path = [translate('buildMenu.tab.more'), translate('settings.moveCafe'), translate('settings.moveCopy')].join(' › ');
  return translate('storageNotice.text', { path });
}

export function showStorageNotice(parent: HTMLElement = document.body, withPath = true): { el: HTMLElement; close(): void } {
  const doc = parent.ownerDocument;
  doc.querySelectorAll('.sv-store-note').forEach((n) => n.remove());
  if (!doc.getElementById(NOTICE_STYLE_ID)) {
    const style = doc.createElement('style');
    style.id = NOTICE_STYLE_ID;
    style.textContent = NOTICE_CSS;
    doc.head.append(style);
  }
  const note = doc.createElement('div');
  note.className = 'sv-store-note';
  note.setAttribute('data-hit-solid', '');
  note.setAttribute('role', 'status');
  const dot = doc.createElement('span');
  dot.className = 'sv-store-note-dot';
  const text = doc.createElement('span');
  text.textContent = storageNoticeText(withPath);
  const x = doc.createElement('button');
  x.type = 'button';
  x.textContent = '×';
  x.setAttribute('aria-label', translate('storageNotice.dismiss'));
  const close = (): void => note.remove();
  x.addEventListener('click', close);
  note.append(dot, text, x);
  parent.append(note);
  return { el: note, close };
}

export interface StorageNoticeWatch {
  backend: { readonly kind: BackendKind };
  scheduler: Pick<SaveScheduler, 'onOutcome'>;
  parent: HTMLElement;
  /** A hosted copy keeps the café even when the browser cannot. */
  hosted: boolean;
  /** Whether the page has the menu the notice names (the phone overlay has not). */
  withPath?: boolean;
}

/**
 * Shows the notice whenever this browser cannot keep the café: at once on the
 * memory back end without a hosted copy, and when the browser's storage
 * refuses a write later on (a full quota). The desktop host's own files never
 * show it. A dismissed notice comes back only with the next refused write.
 */
export function watchStorageNotice(o: StorageNoticeWatch): () => void {
  if (o.backend.kind === 'host') return () => {};
  let shown: HTMLElement | null = null;
  const show = (): void => {
    if (!shown?.isConnected) shown = showStorageNotice(o.parent, o.withPath ?? true).el;
  };
  if (o.backend.kind === 'memory' && !o.hosted) show();
  return o.scheduler.onOutcome((outcome) => {
    if (!outcome.ok) show();
  });
}
