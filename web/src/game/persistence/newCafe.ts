// Starting over: a fresh café that keeps the player's settings, with the
// replaced café kept for one undo.
import { keyText as translate } from '../../core/i18n/port';
import { contentCatalog } from '../content';
import { copyRecord, copySave, newSave, type SaveData, type ReadonlySave, type Settings, type WindowPrefs } from '../save';
import type { CafeSummary } from './cafeCode';

export function freshCafeFrom(save: ReadonlySave, now: number): SaveData {
  const fresh = newSave(now);
  fresh.settings = copyRecord<Settings>(save.settings);
  fresh.window = copyRecord<WindowPrefs>(save.window);
  if (save.founding) fresh.founding = { sinceIso: save.founding.sinceIso, seen: true };
  return fresh;
}

export interface NewCafeLossCounts {
  size: number;
  cats: number;
  beans: number;
  pieces: number;
  ownCats: number;
  outfits: number;
  souvenirs: number;
}

export function newCafeLossCounts(save: ReadonlySave, summary: CafeSummary): NewCafeLossCounts {
  const starters = new Set(contentCatalog.cats.filter((c) => c.starter).map((c) => c.id));
  const cats = Object.entries(save.cats).filter(([id, c]) => c.status === 'resident' && !starters.has(id)).length;
  const placed = save.cafe.placed.filter((p) => !p.uid.startsWith('starter-')).length;
  const stored = Object.values(save.ownedFurniture).reduce((sum, n) => sum + (n > 0 ? n : 0), 0);
  return {
    size: summary.size,
    cats,
    beans: summary.beans,
    pieces: placed + stored,
    ownCats: save.customCats?.length ?? 0,
    outfits: summary.outfits,
    souvenirs: summary.souvenirs,
  };
}

export function newCafeLosses(counts: NewCafeLossCounts): string[] {
  const lines: string[] = [];
  if (counts.cats > 0) lines.push(translate(counts.ownCats > 0 ? 'coreNewCafe.catsOwn' : 'coreNewCafe.cats', { n: counts.cats }));
  if (counts.beans > 0) lines.push(translate('coreNewCafe.beans', { n: counts.beans }));
  if (counts.pieces > 0) {
    lines.push(
      counts.size > 6
        ? translate('coreNewCafe.piecesSize', { n: counts.pieces, size: counts.size })
        : translate('coreNewCafe.pieces', { n: counts.pieces }),
    );
  }
  if (counts.outfits > 0) lines.push(translate('coreNewCafe.outfits', { n: counts.outfits }));
  if (counts.souvenirs > 0) lines.push(translate('coreNewCafe.souvenirs', { n: counts.souvenirs }));
  lines.push(translate('coreNewCafe.always'));
  return lines;
}

/** Where the replaced café is kept for one undo (page storage, with a copy in memory). */
export interface CafeBackup {
  /** True only when storage verifiably holds the copy. */
  keep(save: ReadonlySave): boolean;
  read(now?: number): SaveData | null;
  clear(): void;
}

export interface NewCafeContext {
  engine: { readonly save: ReadonlySave };
  backup: CafeBackup;
  adopt: (save: SaveData) => void;
  /** Flushes the save scheduler and the hosted copy. */
  writeNow: () => Promise<void>;
  /** Puts a backup back with the "undone" note; reloads when it can. */
  restore: (save: SaveData) => Promise<'done' | 'reload'>;
  openMove: () => void;
  uiChanged?: () => void;
  now?: () => number;
}

export const NO_BACKUP = 'no backup';

export async function startNewCafe(ctx: NewCafeContext): Promise<SaveData> {
  const old = ctx.engine.save;
  // Where page storage refuses the copy, memory keeps it: the undo then lasts
  // as long as the page (the undo does not reload it away).
  ctx.backup.keep(old);
  const fresh = freshCafeFrom(old, (ctx.now ?? Date.now)());
  ctx.adopt(fresh);
  try {
    await ctx.writeNow();
  } catch (err) {
    // The dialog says nothing changed: make it true.
    ctx.adopt(copySave(old));
    throw err;
  }
  return fresh;
}

export async function undoNewCafe(ctx: NewCafeContext): Promise<'done' | 'reload'> {
  const previous = ctx.backup.read((ctx.now ?? Date.now)());
  if (!previous) throw new Error(NO_BACKUP);
  return ctx.restore(previous);
}
