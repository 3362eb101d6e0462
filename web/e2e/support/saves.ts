// Saves the strip tests start from.
import { newSave, type SaveData } from '../../src/game/save';

/**
 * A café founded 15 days ago, past its first run, that Latte and Boots
 * visited while the player was away: it opens on a welcome-back receipt
 * (2 h 5 min brewed, 240 beans, Latte new).
 */
export function saveWithReceipt(now: number): SaveData {
  const save = newSave(now - 15 * 86_400_000);
  save.progress.firstRunSeen = true;
  save.cats.latte = { status: 'seen', visits: 1, bond: 0, outfit: {}, name: 'Latte' };
  save.cats.boots = { status: 'seen', visits: 3, bond: 2, outfit: {}, name: 'Boots' };
  save.pendingReceipt = {
    fromIso: new Date(now - 3 * 3_600_000).toISOString(),
    toIso: new Date(now - 60_000).toISOString(),
    focusSeconds: 7500,
    beans: 240,
    visitors: ['boots', 'latte'],
    newCats: ['latte'],
    gifts: [],
  };
  return save;
}

/**
 * A café founded `days` days before `now`, past its first run and seen at
 * `now`: it opens on no welcome-back receipt and no founding toast.
 */
export function cafeSeenNow(days: number, now = Date.now()): SaveData {
  const save = newSave(now - days * 86_400_000);
  save.progress.firstRunSeen = true;
  save.lastSeenAt = new Date(now).toISOString();
  if (save.founding) save.founding.seen = true;
  return save;
}
