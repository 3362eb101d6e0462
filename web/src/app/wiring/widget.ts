// The phone home-screen widget's picture of the café: a JSON record and a PNG
// of the room at base size, made on the back of save writes, at most one per
// five minutes and never two at once. The phone host takes it through its
// bridge; a plain browser running the phone view keeps it in IndexedDB.
import { formatFocusTime } from '../../game/rules/economy';
import { errandsHudLine } from '../../game/rules/errands';
import type { ReadonlySave } from '../../game/save';
import { PAGE_DATABASES, openPageDatabase, pageIndexedDB } from '../../core/pageDatabase';

export const WIDGET_SCHEMA = 'sorvane.widget/1';
export const WIDGET_MIN_INTERVAL_MS = 300_000;
const WIDGET_STORE = PAGE_DATABASES.widget.store;
export const WIDGET_KEY = 'latest';

export interface WidgetImage {
  width: number;
  height: number;
  updatedAt: string;
}

export interface WidgetSnapshot {
  schema: string;
  generatedAt: string;
  lastSeenAt: string;
  beans: number;
  residentCount: number;
  residentNames: string[];
  todayFocusSeconds: number;
  todayFocusLabel: string;
  lifetimeFocusSeconds: number;
  cafeSize: number;
  paused: boolean;
  receiptPending: boolean;
  errand: string | null;
  image: WidgetImage | null;
}

export interface WidgetContent {
  cats: readonly { id: string; name: string; starter?: boolean }[];
}

function savedName(save: ReadonlySave, id: string): string {
  const cat = Object.hasOwn(save.cats, id) ? save.cats[id] : undefined;
  return cat?.name?.trim() ? cat.name : '';
}

/** Residents in widget order: content starters, other content cats, then the player's own. */
export function residentNames(save: ReadonlySave, content: WidgetContent): string[] {
  const isResident = (id: string) => Object.hasOwn(save.cats, id) && save.cats[id]!.status === 'resident';
  const contentIds = new Set(content.cats.map((c) => c.id));
  const ordered = [...content.cats.filter((c) => c.starter), ...content.cats.filter((c) => !c.starter)];
  const names = ordered.filter((c) => isResident(c.id)).map((c) => savedName(save, c.id) || c.name);
  for (const id of Object.keys(save.cats)) {
    if (!contentIds.has(id) && isResident(id)) names.push(savedName(save, id) || id);
  }
  return names;
}

export function buildWidgetSnapshot(
  save: ReadonlySave,
  content: WidgetContent,
  now: number = Date.now(),
  image: { width: number; height: number } | null = null,
): WidgetSnapshot {
  const names = residentNames(save, content);
  const byId = new Map(content.cats.map((c) => [c.id, c.name]));
  const generatedAt = new Date(now).toISOString();
  return {
    schema: WIDGET_SCHEMA,
    generatedAt,
    lastSeenAt: save.lastSeenAt,
    beans: save.beans,
    residentCount: names.length,
    residentNames: names.slice(0, 3),
    todayFocusSeconds: save.progress.todayFocusSeconds,
    todayFocusLabel: formatFocusTime(save.progress.todayFocusSeconds),
    lifetimeFocusSeconds: save.lifetime.focusSeconds,
    cafeSize: save.cafe.size,
    paused: !save.settings.trackingEnabled,
    receiptPending: save.pendingReceipt !== undefined,
    errand: errandsHudLine(save, (id) => savedName(save, id) || byId.get(id) || id),
    image: image ? { width: image.width, height: image.height, updatedAt: generatedAt } : null,
  };
}

export type WidgetSink = (snapshot: WidgetSnapshot, png: Blob | null) => Promise<void>;

/** Standard base64 of bytes, converted a slice at a time so large pictures do not overflow the call stack. */
export function bytesToBase64(bytes: Uint8Array): string {
  let text = '';
  for (let i = 0; i < bytes.length; i += 32_768) text += String.fromCharCode(...bytes.subarray(i, i + 32_768));
  return btoa(text);
}

export function bridgeSink(bridge: { writeWidgetSnapshot: (json: string, png: string) => unknown }): WidgetSink {
  return async (snapshot, png) => {
    const b64 = png ? bytesToBase64(new Uint8Array(await png.arrayBuffer())) : '';
    await bridge.writeWidgetSnapshot(JSON.stringify(snapshot), b64);
  };
}

export function idbSink(idb: IDBFactory): WidgetSink {
  let db: Promise<IDBDatabase> | null = null;
  const open = (): Promise<IDBDatabase> =>
    (db ??= openPageDatabase(PAGE_DATABASES.widget, idb).catch((err: unknown) => {
      db = null;
      throw err;
    }));
  return async (snapshot, png) => {
    const base = await open();
    await new Promise<void>((ok, fail) => {
      const tx = base.transaction(WIDGET_STORE, 'readwrite');
      tx.objectStore(WIDGET_STORE).put({ json: snapshot, png }, WIDGET_KEY);
      tx.oncomplete = () => ok();
      tx.onerror = () => fail(tx.error ?? new Error('widget snapshot not stored'));
      tx.onabort = () => fail(tx.error ?? new Error('widget snapshot not stored'));
    });
  };
}

/** The sink for this page: the phone bridge, else IndexedDB, else none. */
export function pickWidgetSink(win: Window & { SorvaneAndroid?: unknown } = window): WidgetSink | null {
  const bridge = win.SorvaneAndroid as { writeWidgetSnapshot?: unknown } | undefined;
  if (bridge && typeof bridge.writeWidgetSnapshot === 'function') {
    return bridgeSink(bridge as { writeWidgetSnapshot: (json: string, png: string) => unknown });
  }
  const idb = pageIndexedDB(win);
  if (idb) return idbSink(idb);
  return null;
}

export interface SnapshotCanvas {
  width: number;
  height: number;
  toBlob(callback: (blob: Blob | null) => void, type?: string): void;
}

export interface SnapshotWriterOptions {
  content: WidgetContent;
  render: () => SnapshotCanvas | null;
  sink: WidgetSink;
  minIntervalMs?: number;
  now?: () => number;
  wall?: () => number;
  warn?: (...args: unknown[]) => void;
}

/** A listener for the save scheduler's writes. */
export function createSnapshotWriter(o: SnapshotWriterOptions): (save: ReadonlySave) => Promise<void> {
  const min = o.minIntervalMs ?? WIDGET_MIN_INTERVAL_MS;
  const now = o.now ?? (() => performance.now());
  const wall = o.wall ?? Date.now;
  const warn = o.warn ?? console.warn;
  let inFlight = false;
  let lastStart = -Infinity;
  return async (save) => {
    if (inFlight || now() - lastStart < min) return;
    lastStart = now();
    let canvas: SnapshotCanvas | null = null;
    try {
      canvas = o.render();
    } catch (err) {
      warn('[widget] snapshot render failed', err);
    }
    inFlight = true;
    try {
      let png: Blob | null = null;
      if (canvas) {
        const c = canvas;
        png = await new Promise<Blob | null>((ok) => c.toBlob(ok, 'image/png'));
      }
      const snapshot = buildWidgetSnapshot(save, o.content, wall(), png && canvas ? canvas : null);
      await o.sink(snapshot, png);
    } catch (err) {
      warn('[widget] snapshot store failed', err);
    } finally {
      inFlight = false;
    }
  };
}
