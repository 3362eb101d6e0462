// The player's own cats in the save: creation, editing and keeping the cats map
// in step with the own-cat list.
import type { CustomCat } from '../save/customCats';
import type { DeepReadonly, ReadonlySave, SaveData } from '../save/saveData';
import { isOwnCatId, normalizeCoat, sanitizeCatName, type Coat } from './coats';
import { messageText } from '../../core/i18n/port';

/** How many own cats the player can create (a save may hold more, up to 8). */
export const ownCatCreateLimit = 3;

export function customCatsOf(save: SaveData): readonly CustomCat[];
export function customCatsOf(save: ReadonlySave): readonly DeepReadonly<CustomCat>[];
export function customCatsOf(save: ReadonlySave): readonly DeepReadonly<CustomCat>[] {
  return save.customCats ?? [];
}

export function customCatById(save: ReadonlySave, id: string): DeepReadonly<CustomCat> | undefined {
  return customCatsOf(save).find((c) => c.id === id);
}

export function canCreateOwnCat(save: ReadonlySave): boolean {
  return customCatsOf(save).length < ownCatCreateLimit;
}

export function nextOwnCatId(save: ReadonlySave): string {
  const used = new Set(customCatsOf(save).map((c) => c.id));
  let n = 1;
  while (used.has(`own-${n}`)) n++;
  return `own-${n}`;
}

export function createOwnCat(save: SaveData, coat: Coat, name: unknown, now: Date | number = Date.now()): CustomCat | undefined {
  const clean = sanitizeCatName(name);
  if (clean === undefined || !canCreateOwnCat(save)) return undefined;
  const cat: CustomCat = {
    id: nextOwnCatId(save),
    name: clean,
    coat: normalizeCoat(coat),
    createdAt: new Date(now).toISOString(),
  };
  save.customCats = [...customCatsOf(save), cat];
  reconcileOwnCats(save);
  return cat;
}

export function editOwnCat(save: SaveData, id: string, change: { name?: unknown; coat?: Coat }): boolean {
  const list = save.customCats;
  const index = list?.findIndex((c) => c.id === id) ?? -1;
  if (!list || index < 0) return false;
  const old = list[index]!;
  const name = change.name === undefined ? old.name : sanitizeCatName(change.name);
  if (name === undefined) return false;
  list[index] = { ...old, name, coat: change.coat ? normalizeCoat(change.coat) : old.coat };
  reconcileOwnCats(save);
  return true;
}

/** Keeps every own cat a resident under its name and drops cats-map entries of own cats that are gone. */
export function reconcileOwnCats(save: SaveData): boolean {
  let changed = false;
  const own = customCatsOf(save);
  const ids = new Set(own.map((c) => c.id));
  for (const c of own) {
    const state = save.cats[c.id];
    if (!state) {
      save.cats[c.id] = { status: 'resident', visits: 0, bond: 0, outfit: {}, name: c.name };
      changed = true;
    } else if (state.status !== 'resident' || state.name !== c.name) {
      state.status = 'resident';
      state.name = c.name;
      changed = true;
    }
  }
  const gone = Object.keys(save.cats).filter((id) => isOwnCatId(id) && !ids.has(id));
  for (const id of gone) {
    delete save.cats[id];
    changed = true;
  }
  const keep = (list: string[]): string[] => list.filter((id) => !(isOwnCatId(id) && !ids.has(id)));
  for (const key of ['featured', 'away'] as const) {
    const kept = keep(save.cafe[key]);
    if (kept.length !== save.cafe[key].length) {
      save.cafe[key] = kept;
      changed = true;
    }
  }
  return changed;
}

export function ownCatArrivalToast(name: string): { head: string; title: string; blurb: string } {
  const t = name.trim() || messageText('customCats.yourCat', 'Your cat');
  return {
    head: messageText('customCats.arrivalHead', 'Your cat moved in'),
    title: t,
    blurb: messageText('customCats.arrivalBlurb', '{cat} found the café. Home now.', { cat: t }),
  };
}
