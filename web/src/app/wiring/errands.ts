// The errands on screen: a cat that leaves says so and walks out, a cat that
// comes home is cheered and brings a souvenir toast, the wall shelf shows the
// newest souvenirs, and the shelf dialog lists them all. Returns earned while
// the café is hidden wait for it to be visible; each return is shown once.
import { translate } from '../../core/i18n';
import { souvenirCatalog } from '../../game/content';
import {
  awayErrandReturns,
  errandCardLine,
  errandReceiptRow,
  errandReturnToast,
  errandsHudLine,
  errandsDetail,
  foundSouvenirCount,
  recentSouvenirIds,
  souvenirShelfEntries,
  type ErrandReceiptRow,
} from '../../game/rules/errands';
import type { EngineEvents } from '../../game/rules/engineEvents';
import type { ErrandReturn, ReadonlySave } from '../../game/save';
import { souvenirShelfId, souvenirShelfSprite } from '../../room/sprites';
import { souvenirIcon } from '../../room/textures';
import type { PixelBuffer } from '../../stage/pixelBuffer';
import { announcements } from '../../ui/announcer';
import type { Panels } from './panels';
import type { RewardKind } from '../../ui/moments';
import { createSouvenirShelf, createSouvenirToasts } from '../../ui/souvenirShelf';

export const BACK_SOON_MS = 2000;
export const LEAVE_AFTER_MS = 1400;
export const SOUVENIR_SAY_MS = 2600;
export const SOUVENIR_TOAST_MS = 7000;
export const CHEER_LAND_LIMIT_MS = 8000;

export interface ErrandsEngine {
  readonly save: ReadonlySave;
  seeArrivals(filter?: (r: ErrandReturn) => boolean): ErrandReturn[];
  on(name: 'errand', handler: (e: EngineEvents['errand']) => void): () => void;
  on(name: 'change' | 'reset', handler: (save: ReadonlySave) => void): () => void;
}

export interface QueuedToast {
  key: string;
  ms: number;
  show: () => void;
  say: string;
}

export interface ErrandsUiOptions {
  host: HTMLElement;
  engine: ErrandsEngine;
  room: {
    cheerCat(catId: string, hearts: number, onLand: () => void): void;
    repaintFurniture(defId: string, buffer: PixelBuffer): boolean;
  };
  actors: ReadonlyMap<string, { say(text: string, ms?: number): void }>;
  nameOf: (catId: string) => string;
  syncDirector: () => void;
  reward: (cue: RewardKind) => void;
  isSuspended: () => boolean;
  queueToast?: (toast: QueuedToast) => void;
  /** Where the souvenir shelf opens. */
  panels: Panels;
}

export interface ReceiptErrandRow extends ErrandReceiptRow {
  icon: string;
}

export interface ErrandsUi {
  peek(): { text: string; tip: string } | null;
  cardLine(catId: string): string | null;
  codexShelf: { count(): { found: number; total: number }; open(): void };
  receiptRows(): ReceiptErrandRow[];
  collected(): void;
  afterStart(): void;
  destroy(): void;
}

const returnKey = (r: ErrandReturn): string => `${r.catId}|${r.atIso}|${r.souvenir}`;

export function wireErrandsUi(o: ErrandsUiOptions): ErrandsUi {
  const { engine } = o;
  const { panels } = o;
  const toasts = createSouvenirToasts({ host: o.host, durationMs: SOUVENIR_TOAST_MS });
  const catName = (id: string): string => engine.save.cats[id]?.name || o.nameOf(id);
  const timers = new Set<ReturnType<typeof setTimeout>>();
  const later = (fn: () => void, ms: number): void => {
    const t = setTimeout(() => {
      timers.delete(t);
      fn();
    }, ms);
    timers.add(t);
  };

  // ---- the wall shelf ----
  let shelfKey: string | null = null;
  const repaintWallShelf = (): void => {
    const ids = recentSouvenirIds(engine.save, 3);
    const key = ids.join(',');
    if (key === shelfKey) return;
    shelfKey = key;
    o.room.repaintFurniture(souvenirShelfId, souvenirShelfSprite(ids));
  };

  // ---- the shelf dialog ----
  provideSouvenirShelf(o, catName);
  const shelf = { refresh: () => panels.current('souvenirs')?.refresh?.(), close: () => panels.close('souvenirs') };

  // ---- returns ----
  const shown = new Set<string>();
  let waiting: ErrandReturn[] = [];
  const showReturn = (r: ErrandReturn, live: boolean): void => {
    const key = returnKey(r);
    if (shown.has(key)) return;
    shown.add(key);
    let ran = false;
    const rest = (): void => {
      if (ran) return;
      ran = true;
      o.reward('souvenir');
      const name = catName(r.catId);
      const texts = errandReturnToast(r, name);
      const icon = souvenirIcon(r.souvenir, { scale: 2 });
      const show = (): void => void toasts.show(texts, icon);
      const toastKey = `souvenir:${r.catId}:${r.souvenir}`;
      if (o.queueToast)
        o.queueToast({ key: toastKey, ms: SOUVENIR_TOAST_MS, show, say: announcements.souvenir(name, texts.title) });
      else show();
      o.actors.get(r.catId)?.say(translate(r.dup ? 'errandsUi.sayAnother' : 'errandsUi.sayForYou'), SOUVENIR_SAY_MS);
      engine.seeArrivals((x) => x.catId === r.catId && x.atIso === r.atIso && x.souvenir === r.souvenir);
      shelf.refresh();
    };
    if (live && o.actors.has(r.catId)) {
      o.room.cheerCat(r.catId, 2, rest);
      // A cheer another one replaced never lands: the return still shows.
      later(rest, CHEER_LAND_LIMIT_MS);
    } else rest();
  };
  // Live returns all come home at once while the game is seen: every cat is cheered now, and
  // each toast follows its own cheer (the moments queue keeps the toasts apart).
  const flushWaiting = (): void => {
    if (waiting.length === 0 || o.isSuspended()) return;
    const now = waiting;
    waiting = [];
    for (const r of now) showReturn(r, true);
  };

  const offs = [
    engine.on('errand', ({ departed, returned, live }) => {
      if (departed.length > 0) {
        const leaving = departed.filter((e) => o.actors.has(e.catId));
        if (leaving.length > 0 && !o.isSuspended()) {
          for (const e of leaving) o.actors.get(e.catId)?.say(translate('errandsUi.sayBackSoon'), BACK_SOON_MS);
          later(o.syncDirector, LEAVE_AFTER_MS);
        } else o.syncDirector();
      }
      if (returned.length === 0) return;
      o.syncDirector();
      repaintWallShelf();
      if (live) {
        waiting.push(...returned);
        flushWaiting();
      } else {
        queueMicrotask(() => {
          if (engine.save.pendingReceipt) return;
          for (const r of returned) showReturn(r, false);
        });
      }
      shelf.refresh();
    }),
    engine.on('change', flushWaiting),
    engine.on('reset', () => {
      waiting = [];
      shown.clear();
      shelfKey = null;
      repaintWallShelf();
    }),
    // Another dialog over the shelf closes it.
    panels.modals.onChange(() => {
      if (panels.isOpen('souvenirs') && panels.modals.top()?.id !== 'souvenirs') shelf.close();
    }),
  ];
  repaintWallShelf();

  return {
    peek() {
      const text = errandsHudLine(engine.save, o.nameOf);
      return text ? { text, tip: errandsDetail(engine.save, o.nameOf) } : null;
    },
    cardLine: (catId) => errandCardLine(engine.save, catId),
    codexShelf: {
      count: () => ({ found: foundSouvenirCount(engine.save), total: souvenirCatalog.souvenirs.length }),
      open: () => void panels.open('souvenirs'),
    },
    receiptRows: () =>
      awayErrandReturns(engine.save).map((r) => ({
        ...errandReceiptRow(r, catName(r.catId)),
        icon: souvenirIcon(r.souvenir, { scale: 1 }),
      })),
    collected() {
      engine.seeArrivals((r) => r.away);
    },
    afterStart() {
      if (engine.save.pendingReceipt) return;
      for (const r of [...(engine.save.errands?.unseen ?? [])]) showReturn(r, false);
    },
    destroy() {
      for (const off of offs) off();
      for (const t of timers) clearTimeout(t);
      shelf.close();
      toasts.destroy();
    },
  };
}

/** The souvenir shelf, opened from the codex. */
function provideSouvenirShelf(o: ErrandsUiOptions, catName: (id: string) => string): void {
  const { engine } = o;
  const residents = (): number => Object.values(engine.save.cats).filter((c) => c.status === 'resident').length;
  o.panels.provide('souvenirs', ({ onClose }) => {
    const shelf = createSouvenirShelf({
      host: o.host,
      entries: () => souvenirShelfEntries(engine.save),
      nameOf: catName,
      status: () => errandsHudLine(engine.save, o.nameOf),
      intro: () => translate(residents() < 2 ? 'errandsUi.introFewCats' : 'errandsUi.intro'),
      icon: (id, scale) => souvenirIcon(id, { scale }),
      onClose: () => {
        shelf.close();
        onClose();
      },
    });
    return shelf;
  });
}
