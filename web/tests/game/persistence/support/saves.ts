// Saves for the persistence tests: a new one and a large, well-played one.
import { newSave, type PlacedItem, type SaveData } from '../../../../src/game/save';

export const T0 = Date.parse('2026-03-02T09:15:00.000Z');
const iso = (ms: number): string => new Date(ms).toISOString();
const MIN = 60_000;
const HOUR = 3_600_000;

/** 2,160 hourly entries, 500 ledger entries, 200 placed pieces, and something in every optional record. */
export function largeSave(): SaveData {
  const save = newSave(T0);
  save.lastSeenAt = iso(T0 + 90 * 24 * HOUR);
  save.beans = 12_345;
  save.lifetime = { focusSeconds: 700_000, beansEarned: 40_000, visits: 900, pets: 321 };
  save.hourBucket = { hourStartIso: iso(T0 + 90 * 24 * HOUR - 15 * MIN), beansThisHour: 17 };
  save.window = { monitorId: 'DP-1', edge: 'top', x: 10, y: 0, scale: 3, locked: true };
  save.cafe.size = 16;
  const placed: PlacedItem[] = [];
  const starters = save.cafe.placed;
  placed.push(...starters.slice(0, 8));
  placed.push({ ...starters[8]!, gx: 5 });
  while (placed.length < 200) {
    const n = placed.length;
    const item: PlacedItem = {
      uid: `p-${n}`,
      defId: n % 3 ? 'chair' : 'round_table',
      gx: n % 16,
      gy: (n * 7) % 16,
      flip: n % 2 === 0,
    };
    if (n % 5 === 0) item.facing = ((n / 5) % 4) as 0 | 1 | 2 | 3;
    if (n % 11 === 0) {
      item.wall = n % 22 === 0 ? 'left' : 'right';
      item.mountY = 12;
    }
    if (n % 9 === 0) item.on = `p-${n - 1}`;
    if (n === 150) item.on = 'starter-table';
    placed.push(item);
  }
  save.cafe.placed = placed;
  save.cafe.theme = { wallColor: 'sage', wallpaper: 'stripes', floor: 'tiles', trim: 'oak' };
  save.cafe.featured = ['mochi'];
  save.cafe.away = ['biscuit'];
  save.ownedFurniture = { chair: 3, lamp: 1 };
  save.purchased = { chair: 130 };
  save.ownedThemes = ['floor:tiles'];
  save.ownedOutfits = ['beret', 'scarf'];
  save.cats = {
    mochi: { status: 'resident', visits: 40, bond: 88, outfit: { head: 'beret' }, name: 'Mochi', outfitColors: { beret: 'red' } },
    biscuit: { status: 'seen', visits: 3, bond: 2, outfit: {}, name: 'Biscuit' },
    pepper: { status: 'unknown', visits: 0, bond: 0, outfit: {}, name: 'Sir Pepper' },
    own_x: { status: 'resident', visits: 1, bond: 0, outfit: { face: 'glasses', neck: 'scarf' }, name: 'Own_x' },
  };
  save.settings = { ...save.settings, volume: 0.7, locale: 'de', updateNotify: true, keepPlacing: true };
  save.achievements = ['first_brew', 'ten_hours'];
  save.unlockedAt = { first_brew: iso(T0 + 5 * MIN), ten_hours: iso(T0 + 600 * MIN), hidden_one: iso(T0 + 9 * MIN) };
  save.progress = {
    dayKey: '2026-05-31',
    todayFocusSeconds: 3_600,
    beanCarry: 0.5,
    nextRollAtFocusSeconds: 4_200,
    petsToday: { mochi: 3 },
    firstRunSeen: true,
    ledger: { fromIso: iso(T0), focusSeconds: 50, beans: 4, visitors: ['biscuit'], newCats: [] },
    playToday: { mochi: 1 },
  };
  const hourly = [];
  for (let i = 0; i < 2_160; i++) hourly.push({ hourIso: iso(T0 + i * HOUR), beans: i % 13, focusSeconds: (i * 37) % 3_600 });
  const entries = [];
  for (let i = 0; i < 500; i++) {
    entries.push({ ts: iso(T0 + i * 7 * MIN), kind: 'buy' as const, label: `Chair number ${i}`, amount: -25 });
  }
  save.transactions = {
    hourly,
    daily: [{ day: '2026-03-02', beans: 4, focusSeconds: 100 }],
    entries,
    lifetimeSpent: 27_000,
    lifetimeRefunded: 55,
  };
  save.brewStreak = { seconds: 1_200, lastActiveIso: iso(T0 + 80 * 24 * HOUR), gifts: 2 };
  save.regular = {
    catId: 'biscuit',
    shifts: { biscuit: 12 },
    day: '2026-05-30',
    clockInIso: iso(T0 + 89 * 24 * HOUR),
    clockInCat: 'biscuit',
    lastActiveIso: iso(T0 + 89 * 24 * HOUR + 30 * MIN),
    phase: 'working',
  };
  save.customCats = [
    {
      id: 'own-1',
      name: 'Pudding',
      coat: { pattern: 'calico', color: 'black', white: 'none', eyes: 'gold' },
      createdAt: iso(T0 + 3 * 24 * HOUR),
    },
  ];
  save.errands = {
    out: [
      { catId: 'mochi', place: 'harbour', startIso: iso(T0 + 10 * HOUR), dueFocus: 3_000, dueIso: iso(T0 + 14 * HOUR), seed: 99 },
    ],
    nextAtFocus: 9_000,
    count: 7,
    found: { shell: { at: iso(T0 + 20 * HOUR), by: 'mochi', n: 1 }, stamp: { at: iso(T0 + 30 * HOUR), by: 'biscuit', n: 3 } },
    unseen: [
      { catId: 'mochi', place: 'harbour', souvenir: 'shell', dup: false, beans: 5, atIso: iso(T0 + 20 * HOUR), away: true },
    ],
  };
  save.founding = { sinceIso: iso(T0), seen: true };
  save.gazette = { seen: '2026-05-25', cur: { week: '2026-05-25', residents: ['mochi'], visits: {}, bond: {}, shifts: {} } };
  save.intentionMetDay = '2026-05-31';
  save.seasons = { greeted: ['spring-2026'], kept: ['blossom'] };
  return save;
}

/** What a compact code of `save` reads back as (every time in `save` lies on a whole minute). */
export function afterCompact(save: SaveData): SaveData {
  const out = structuredClone(save);
  out.transactions = { ...out.transactions, hourly: [], daily: [], entries: [] };
  out.progress = {
    ...out.progress,
    beanCarry: 0,
    ledger: { fromIso: null, focusSeconds: 0, beans: 0, visitors: [], newCats: [] },
  };
  if (out.errands) out.errands.unseen = [];
  if (out.gazette) {
    delete out.gazette.cur;
    delete out.gazette.prev;
  }
  out.window = { monitorId: 'primary', edge: 'bottom', x: 0, y: 0, scale: 2, locked: false };
  delete out.pendingReceipt;
  if (out.hourBucket.beansThisHour === 0) {
    const h = new Date(out.lastSeenAt);
    h.setUTCMinutes(0, 0, 0);
    out.hourBucket = { hourStartIso: h.toISOString(), beansThisHour: 0 };
  }
  const renamed = new Map<string, string>();
  out.cafe.placed.forEach((item, i) => {
    if (!item.uid.startsWith('starter-')) renamed.set(item.uid, `m${i + 1}`);
  });
  for (const item of out.cafe.placed) {
    item.uid = renamed.get(item.uid) ?? item.uid;
    if (item.on !== undefined) item.on = renamed.get(item.on) ?? item.on;
  }
  return out;
}
