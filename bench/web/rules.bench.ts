// Game rules under load, against a trivial loop measured in the same run:
// a steady focus tick with the full tables and the achievement check, a ten
// hour catch-up in one batch, a tick that owes 1,000 discovery rolls, and a
// resume after two weeks away.
import { bench, describe } from 'vitest';
import { GameEngine } from '../../web/src/game/rules/engine';
import { mulberry32 } from '../../web/src/game/rules/random';
import { contentCatalog } from '../../web/src/game/content';
import { newSave, type SaveData } from '../../web/src/game/save';

const T0 = Date.UTC(2026, 4, 4, 9);
const HOUR = 3_600_000;

/** A lived-in café: 90 days of history, a full room, most cats met, errands going. */
function livedInSave(): SaveData {
  const save = newSave(T0 - 90 * 24 * HOUR);
  save.settings.trackingEnabled = true;
  save.progress.firstRunSeen = true;
  save.lifetime.focusSeconds = 200 * 3600;
  save.progress.nextRollAtFocusSeconds = save.lifetime.focusSeconds + 600;
  save.beans = 5000;
  for (const [i, cat] of contentCatalog.cats.entries()) {
    if (cat.season) continue;
    save.cats[cat.id] = { status: i % 3 === 0 ? 'resident' : 'seen', visits: 3, bond: 40 + i, outfit: {}, name: cat.name };
  }
  const pieces = contentCatalog.furniture.filter((f) => !f.starter && !f.season).slice(0, 20);
  pieces.forEach((f, i) => save.cafe.placed.push({ uid: `p${i}`, defId: f.id, gx: i % 6, gy: Math.floor(i / 6), flip: false }));
  for (let d = 89; d >= 1; d--) {
    for (let h = 9; h < 17; h++) {
      const at = T0 - d * 24 * HOUR + (h - 9) * HOUR;
      save.transactions.hourly.push({ hourIso: new Date(at).toISOString(), beans: 90, focusSeconds: 2700 });
    }
  }
  for (let i = 0; i < 500; i++) {
    save.transactions.entries.push({ ts: new Date(T0 - (500 - i) * HOUR).toISOString(), kind: 'buy', label: 'Rug', amount: -90 });
  }
  save.brewStreak = { seconds: 2000, lastActiveIso: new Date(T0 - 1000).toISOString(), gifts: 0 };
  save.errands = { out: [], nextAtFocus: save.lifetime.focusSeconds + 300, count: 3, found: {}, unseen: [] };
  return save;
}

function engineOver(save: SaveData, now = T0): GameEngine {
  const engine = new GameEngine({ save, rng: mulberry32(7), now: () => now });
  // A change listener, as the page always has one.
  engine.on('change', () => {});
  return engine;
}

const template = livedInSave();
const clone = () => structuredClone(template);

describe('game rules', () => {
  let sink = 0;
  bench('baseline: sum of 1,000 numbers', () => {
    let s = 0;
    for (let i = 0; i < 1000; i++) s += i;
    sink += s;
  });

  const steady = engineOver(clone());
  let wall = T0;
  bench('one tick (full tables, achievement check)', () => {
    wall += 1000;
    steady.tick(true, wall);
  });

  bench(
    'advance(36,000): ten hours of ticks in one batch',
    () => {
      const engine = engineOver(clone());
      engine.beginBatch();
      let t = T0;
      for (let i = 0; i < 36_000; i++, t += 1000) engine.tick(true, t);
      engine.endBatch();
    },
    { time: 2000 },
  );

  // The next two reset only the fields their operation uses up, so each
  // iteration does the full work without paying for a copy of the save.
  const owingSave = clone();
  const owing = engineOver(owingSave);
  const owingCats = structuredClone(owingSave.cats);
  bench('first tick of a save owing 1,000 visit rolls', () => {
    owingSave.progress.nextRollAtFocusSeconds = owingSave.lifetime.focusSeconds + 2 - 600 * 1000;
    for (const [id, cat] of Object.entries(owingCats)) Object.assign(owingSave.cats[id]!, cat);
    owing.tick(true, T0);
    if (owingSave.progress.nextRollAtFocusSeconds <= owingSave.lifetime.focusSeconds) throw new Error('rolls left over');
  });

  const awaySave = clone();
  const away = engineOver(awaySave);
  const awayCats = structuredClone(awaySave.cats);
  const lastSeen = new Date(T0 - 14 * 24 * HOUR).toISOString();
  bench('resume after 14 days', () => {
    awaySave.lastSeenAt = lastSeen;
    awaySave.progress.ledger = { fromIso: lastSeen, focusSeconds: 100, beans: 3, visitors: [], newCats: [] };
    delete awaySave.pendingReceipt;
    awaySave.errands!.out = [
      {
        catId: 'mochi',
        place: 'library',
        startIso: lastSeen,
        dueFocus: 1e12,
        dueIso: new Date(T0 - 13 * 24 * HOUR).toISOString(),
        seed: 5,
      },
    ];
    awaySave.errands!.unseen = [];
    away.offlineVisitors = [];
    for (const [id, cat] of Object.entries(awayCats)) Object.assign(awaySave.cats[id]!, cat);
    if (!away.resume(1_209_600)) throw new Error('no receipt');
  });

  if (sink === -1) console.log(sink);
});
