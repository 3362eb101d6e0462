// Bonds between the player and the cats: treats for the cats present, pets
// (the first few a day bond) and play (a few a day). Each rule edits the save
// and says what happened; the engine logs and announces it.
import { messageText as t } from '../../core/i18n/port';
import { rollDay, spendBeans } from './economy';
import type { CatState, DeepReadonly, SaveData, ReadonlySave } from './types';

export const FEED_COST = 5;
export const FEED_BOND = 3;
export const PET_BOND_LIMIT = 20;
export const PLAY_LIMIT = 3;

/** The cat's own entry; ids such as "constructor" name no cat. */
export function catEntry(save: SaveData, id: string): CatState | undefined;
export function catEntry(save: ReadonlySave, id: string): DeepReadonly<CatState> | undefined;
export function catEntry(save: ReadonlySave, id: string): DeepReadonly<CatState> | undefined {
  return Object.hasOwn(save.cats, id) ? save.cats[id] : undefined;
}

function catName(save: ReadonlySave, id: string): string {
  return catEntry(save, id)?.name || id;
}

/** Treats for the cats present: the ledger label, or null when there is no one to feed or no beans. */
export function feedCats(save: SaveData, catIds: readonly string[]): string | null {
  if (catIds.length === 0 || save.beans < FEED_COST) return null;
  spendBeans(save, FEED_COST);
  for (const id of catIds) {
    const cat = catEntry(save, id);
    if (cat) cat.bond = Math.min(100, cat.bond + FEED_BOND);
  }
  const names = catIds.map((id) => catName(save, id));
  if (names.length === 0) return t('coreGame.feedAll', 'Treats for the cats');
  if (names.length === 1) return t('coreGame.feedOne', 'Treats for {cat}', { cat: names[0]! });
  if (names.length === 2) return t('coreGame.feedTwo', 'Treats for {a} & {b}', { a: names[0]!, b: names[1]! });
  return t('coreGame.feedMany', 'Treats for {cat} +{more}', { cat: names[0]!, more: names.length - 1 });
}

/** A pet: null when the id names no cat, else whether it bonded. */
export function petCat(save: SaveData, catId: string, at: number): boolean | null {
  const cat = catEntry(save, catId);
  if (!cat) return null;
  rollDay(save, at);
  const pets = save.progress.petsToday;
  const before = Object.hasOwn(pets, catId) ? pets[catId]! : 0;
  save.lifetime.pets += 1;
  pets[catId] = before + 1;
  const bonded = before < PET_BOND_LIMIT && cat.bond < 100;
  if (bonded) cat.bond += 1;
  return bonded;
}

/** Play with a toy: true when it bonded (a few times a day, up to full bond). */
export function playWithCat(save: SaveData, catId: string, at: number): boolean {
  const cat = catEntry(save, catId);
  if (!cat) return false;
  rollDay(save, at);
  const plays = (save.progress.playToday ??= {});
  const before = Object.hasOwn(plays, catId) ? plays[catId]! : 0;
  if (before >= PLAY_LIMIT || cat.bond >= 100) return false;
  plays[catId] = before + 1;
  cat.bond = Math.min(100, cat.bond + 1);
  return true;
}
