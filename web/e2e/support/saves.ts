// Saves the strip tests start from.
import { catCatalog, furnitureCatalog } from '../../src/game/content/catalog';
import { souvenirCatalog } from '../../src/game/content/souvenirs';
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

/**
 * A grown café for the text checks, seen at `now` with a welcome-back receipt
 * waiting: every catalogue cat met (half of them living here), a 16 × 16
 * room, pieces to buy, pieces short of beans, pieces in storage that sell
 * back and one that cannot, five-figure totals in the ledger and a shelf of souvenirs.
 */
export function grownCafe(now = Date.now()): SaveData {
  const save = cafeSeenNow(60, now);
  save.beans = 120;
  save.cafe.size = 16;
  catCatalog.forEach((cat, i) => {
    save.cats[cat.id] = { status: i % 2 === 0 ? 'resident' : 'seen', visits: 40 + i, bond: 3, outfit: {}, name: cat.name };
  });
  const paid = furnitureCatalog.filter((f) => f.price > 0);
  for (const piece of paid.slice(0, 4)) {
    save.ownedFurniture[piece.id] = 2;
    save.purchased[piece.id] = 1;
  }
  // Never bought (a starter piece put away): stored, but not sold back.
  save.ownedFurniture[paid[4]!.id] = 1;
  save.lifetime = { focusSeconds: 1_250_000, beansEarned: 48_000, visits: 310, pets: 1_204 };
  save.transactions.lifetimeSpent = 32_851;
  save.transactions.daily = [{ day: new Date(now).toISOString().slice(0, 10), beans: 15_149, focusSeconds: 21_000 }];
  save.transactions.entries = furnitureCatalog.slice(0, 24).map((f, i) => ({
    ts: new Date(now - (i + 1) * 3_600_000).toISOString(),
    kind: 'buy' as const,
    label: f.name,
    amount: -(f.price + 1_000 * i),
  }));
  save.errands = {
    out: [],
    nextAtFocus: 0,
    count: 6,
    found: Object.fromEntries(
      souvenirCatalog.souvenirs
        .slice(0, 6)
        .map((s, i) => [s.id, { at: new Date(now).toISOString(), by: catCatalog[i]!.id, n: 1 }]),
    ),
    unseen: [],
  };
  save.pendingReceipt = {
    fromIso: new Date(now - 3 * 3_600_000).toISOString(),
    toIso: new Date(now - 60_000).toISOString(),
    focusSeconds: 9_000,
    beans: 1_510,
    visitors: catCatalog.slice(0, 3).map((c) => c.id),
    newCats: [],
    gifts: [],
  };
  return save;
}

/**
 * Page script (in an async body, the café's beans as its first argument):
 * puts a change in the page's café that its hide writes, from a page busy
 * for 1.5 s before that save leaves, as a loaded machine serialising a big
 * café is. Only a quit that waits for the page's own word keeps it.
 */
export const BUSY_PAGE_SAVE = `
    const h = window.__sorvaneStrip.handle;
    h.engine.update((s) => { s.beans = arguments[0] - 1; });
    await h.scheduler.flush(); // the last write was just now: the next change waits
    const backend = h.scheduler.backend;
    const save = backend.save.bind(backend);
    backend.save = async (s) => {
      await new Promise((ok) => setTimeout(ok, 0));
      const until = performance.now() + 1_500;
      while (performance.now() < until);
      return save(s);
    };
    h.engine.update((s) => { s.beans = arguments[0]; });`;
