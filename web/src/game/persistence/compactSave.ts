// The short-key form of a save that café codes carry. It leaves out what a
// move can do without (bean history, the session ledger, window placement, an
// uncollected receipt), writes times as minutes, the starter pieces as their
// position in the starter layout and settings only where they differ.
import type { ReadonlySave } from '../save';
import { defaultSettings, starterLayout, type PlacedItem } from '../save';

type Json = unknown;
type Obj = Record<string, Json>;

/** Unix minute of 2024-01-01T00:00:00Z. */
const EPOCH_MINUTE = 28_401_120;

const isObj = (v: Json): v is Obj => typeof v === 'object' && v !== null && !Array.isArray(v);
const isNum = (v: Json): v is number => typeof v === 'number' && Number.isFinite(v);
const isText = (v: Json): v is string => typeof v === 'string';

/**
 * What a list may end without and a key may be left out for. Zero is data (a
 * wall piece at height 0, a roll due at 0 seconds): the writers mark an absent
 * value with null, never with 0.
 */
export function isEmptyValue(v: Json): boolean {
  if (v === null || v === undefined || v === false) return true;
  if (Array.isArray(v)) return v.length === 0;
  return isObj(v) && Object.keys(v).length === 0;
}

export function trim(list: Json[]): Json[] {
  let end = list.length;
  while (end > 0 && isEmptyValue(list[end - 1])) end--;
  return list.slice(0, end);
}

function put(target: Obj, key: string, value: Json): void {
  if (!isEmptyValue(value)) target[key] = value;
}

function extras(source: Json, known: readonly string[]): Obj | undefined {
  if (!isObj(source)) return undefined;
  const out: Obj = {};
  for (const [k, v] of Object.entries(source)) if (!known.includes(k) && v !== undefined) out[k] = v;
  return Object.keys(out).length > 0 ? out : undefined;
}

/** Whole minutes since 2024-01-01T00:00:00Z, or null for a time that does not parse. */
export function minuteOf(iso: Json): number | null {
  if (!isText(iso)) return null;
  const ms = Date.parse(iso);
  return Number.isFinite(ms) ? Math.floor(ms / 60_000) - EPOCH_MINUTE : null;
}

export function isoOfMinute(m: number): string {
  return new Date((EPOCH_MINUTE + Math.round(m)) * 60_000).toISOString();
}

function relMinute(iso: Json, c: number): number | null {
  const m = minuteOf(iso);
  return m === null ? null : m - c;
}

function relIso(v: Json, c: number): string | undefined {
  return isNum(v) ? isoOfMinute(c + v) : undefined;
}

const capitalized = (id: string): string => id.charAt(0).toUpperCase() + id.slice(1);

const KNOWN_TOP = [
  'version',
  'createdAt',
  'lastSeenAt',
  'beans',
  'lifetime',
  'hourBucket',
  'window',
  'cafe',
  'ownedFurniture',
  'purchased',
  'ownedThemes',
  'ownedOutfits',
  'cats',
  'pendingReceipt',
  'settings',
  'achievements',
  'unlockedAt',
  'progress',
  'transactions',
  'brewStreak',
  'regular',
  'customCats',
  'errands',
  'founding',
  'gazette',
  'intentionMetDay',
  'seasons',
] as const;

const PIECE_FIELDS = ['uid', 'defId', 'gx', 'gy', 'flip', 'facing', 'wall', 'on', 'mountY'] as const;
const CAT_FIELDS = ['status', 'visits', 'bond', 'outfit', 'name', 'outfitColors'];
const CAFE_FIELDS = ['size', 'placed', 'theme', 'featured', 'away'];
const PROGRESS_FIELDS = [
  'dayKey',
  'todayFocusSeconds',
  'beanCarry',
  'nextRollAtFocusSeconds',
  'petsToday',
  'firstRunSeen',
  'ledger',
  'playToday',
];
const REGULAR_FIELDS = ['catId', 'shifts', 'day', 'clockInIso', 'clockInCat', 'lastActiveIso', 'phase'];
const ERRANDS_FIELDS = ['out', 'nextAtFocus', 'count', 'found', 'unseen'];
const STATUSES = ['resident', 'seen', 'unknown'] as const;
const PHASES = ['off', 'working', 'break'] as const;

function sameStarter(item: Obj, starter: PlacedItem): boolean {
  for (const key of Object.keys(item)) {
    if (item[key] !== undefined && !(PIECE_FIELDS as readonly string[]).includes(key)) return false;
  }
  const s = starter as unknown as Obj;
  return PIECE_FIELDS.every((k) => item[k] === s[k]);
}

function writePlaced(placed: Json): Json[] {
  const list = Array.isArray(placed) ? placed : [];
  const starters = starterLayout();
  const positions = new Map<string, number>();
  list.forEach((item, i) => {
    if (isObj(item) && isText(item.uid) && !positions.has(item.uid)) positions.set(item.uid, i + 1);
  });
  return list.map((raw) => {
    const item = isObj(raw) ? raw : {};
    const starterIndex = starters.findIndex((s) => s.uid === item.uid);
    if (starterIndex >= 0 && sameStarter(item, starters[starterIndex]!)) return starterIndex;
    let flags = item.flip === true ? 1 : 0;
    if (item.wall === 'left') flags |= 2;
    if (item.wall === 'right') flags |= 4;
    const f = item.facing;
    if (f === 0 || f === 1 || f === 2 || f === 3) {
      flags |= 32;
      if (f & 2) flags |= 8;
      if (((f & 1) ^ (item.flip === true ? 1 : 0)) === 1) flags |= 16;
    }
    let host: Json = null;
    if (isText(item.on)) host = positions.get(item.on) ?? item.on;
    const uid = isText(item.uid) && item.uid.startsWith('starter-') ? item.uid : null;
    return trim([
      item.defId,
      item.gx,
      item.gy,
      flags || null,
      host,
      isNum(item.mountY) ? item.mountY : null,
      uid,
      extras(item, PIECE_FIELDS),
    ]);
  });
}

function readPlaced(list: Json): Obj[] {
  if (!Array.isArray(list)) return [];
  const starters = starterLayout();
  const uids = list.map((entry, i) => {
    if (isNum(entry) && starters[entry]) return starters[entry]!.uid;
    if (Array.isArray(entry) && isText(entry[6])) return entry[6];
    return `m${i + 1}`;
  });
  const out: Obj[] = [];
  list.forEach((entry, i) => {
    if (isNum(entry)) {
      const starter = starters[entry];
      if (starter) out.push({ ...starter });
      return;
    }
    if (!Array.isArray(entry)) return;
    const [defId, gx, gy, rawFlags, host, mountY, , more] = entry as Json[];
    const flags = isNum(rawFlags) ? rawFlags : 0;
    const item: Obj = { ...(isObj(more) ? more : {}), uid: uids[i], defId, gx: gx ?? 0, gy: gy ?? 0, flip: (flags & 1) === 1 };
    if (flags & 32) item.facing = ((flags & 1) ^ ((flags >> 4) & 1)) + 2 * ((flags >> 3) & 1);
    if (flags & 2) item.wall = 'left';
    else if (flags & 4) item.wall = 'right';
    if (isText(host)) item.on = host;
    else if (isNum(host) && host > 0 && uids[host - 1] !== undefined) item.on = uids[host - 1];
    if (isNum(mountY)) item.mountY = mountY;
    out.push(item);
  });
  return out;
}

export function toCompactSave(save: ReadonlySave): Obj {
  const s = save as unknown as Obj;
  const c = minuteOf(save.createdAt) ?? 0;
  const out: Obj = { c };
  put(out, 'l', relMinute(save.lastSeenAt, c));
  put(out, 'b', save.beans);
  const lt = save.lifetime;
  put(out, 'L', trim([lt?.focusSeconds, lt?.beansEarned, lt?.visits, lt?.pets]));
  if (save.hourBucket && save.hourBucket.beansThisHour > 0) {
    out.h = [relMinute(save.hourBucket.hourStartIso, c), save.hourBucket.beansThisHour];
  }
  const cafe = (isObj(s.cafe) ? s.cafe : {}) as Obj;
  const f: Obj = {};
  if (cafe.size !== 6) put(f, 's', cafe.size);
  f.p = writePlaced(cafe.placed);
  if (isObj(cafe.theme)) {
    const t = cafe.theme;
    f.t = [t.wallColor, t.wallpaper, t.floor, t.trim];
  }
  put(f, 'f', cafe.featured);
  put(f, 'a', cafe.away);
  put(f, 'x', extras(cafe, CAFE_FIELDS));
  out.f = f;
  put(out, 'o', save.ownedFurniture);
  put(out, 'u', save.purchased);
  put(out, 'T', save.ownedThemes);
  put(out, 'O', save.ownedOutfits);
  out.C = Object.entries(save.cats ?? {}).map(([id, raw]) => {
    const cat = raw as unknown as Obj;
    const status = STATUSES.indexOf(cat.status as (typeof STATUSES)[number]);
    const outfit = isObj(cat.outfit) ? cat.outfit : {};
    return trim([
      id,
      status < 0 ? 0 : status,
      cat.visits,
      cat.bond,
      cat.name === capitalized(id) ? null : cat.name,
      trim([outfit.head || null, outfit.neck || null, outfit.face || null]),
      cat.outfitColors || null,
      extras(cat, CAT_FIELDS),
    ]);
  });
  const S: Obj = {};
  const settings = (save.settings ?? {}) as unknown as Obj;
  const defaults = defaultSettings as unknown as Obj;
  for (const [key, value] of Object.entries(settings)) {
    if (value === undefined) continue;
    if (key === 'updateNotify' || value !== defaults[key]) S[key] = value;
  }
  put(out, 'S', S);
  put(out, 'A', save.achievements);
  const unlocked = save.unlockedAt ?? {};
  if (save.achievements && save.achievements.length > 0) {
    out.U = trim(save.achievements.map((id) => (Object.hasOwn(unlocked, id) ? relMinute(unlocked[id], c) : null)));
  }
  const V: Obj = {};
  for (const [id, at] of Object.entries(unlocked)) if (!save.achievements?.includes(id)) V[id] = relMinute(at, c);
  put(out, 'V', V);
  const p = save.progress as unknown as Obj | undefined;
  if (p) {
    put(
      out,
      'P',
      trim([
        p.dayKey,
        p.todayFocusSeconds,
        p.nextRollAtFocusSeconds,
        p.firstRunSeen === true ? 1 : null,
        p.petsToday,
        p.playToday || null,
        extras(p, PROGRESS_FIELDS),
      ]),
    );
  }
  if (save.transactions) put(out, 'X', trim([save.transactions.lifetimeSpent, save.transactions.lifetimeRefunded]));
  if (save.brewStreak) {
    const b = save.brewStreak;
    out.B = [b.seconds, relMinute(b.lastActiveIso, c), b.gifts];
  }
  if (save.regular) {
    const r = save.regular as unknown as Obj;
    const R: Obj = {};
    const phase = PHASES.indexOf(r.phase as (typeof PHASES)[number]);
    put(R, 'k', r.catId);
    put(R, 's', r.shifts);
    put(R, 'd', r.day);
    put(R, 'i', relMinute(r.clockInIso, c));
    put(R, 'c', r.clockInCat);
    put(R, 'a', relMinute(r.lastActiveIso, c));
    put(R, 'p', phase);
    put(R, 'x', extras(r, REGULAR_FIELDS));
    out.R = R;
  }
  if (save.customCats && save.customCats.length > 0) {
    out.K = save.customCats.map((k) => [
      k.id,
      k.name,
      [k.coat.pattern, k.coat.color, k.coat.white, k.coat.eyes],
      relMinute(k.createdAt, c),
    ]);
  }
  if (save.errands) {
    const e = save.errands;
    const E: Obj = {};
    put(
      E,
      'o',
      e.out.map((o) => [o.catId, o.place, relMinute(o.startIso, c), o.dueFocus, relMinute(o.dueIso, c), o.seed]),
    );
    put(E, 'n', e.nextAtFocus);
    put(E, 'c', e.count);
    put(
      E,
      'f',
      Object.entries(e.found).map(([id, found]) => trim([id, relMinute(found.at, c), found.by, found.n === 1 ? null : found.n])),
    );
    put(E, 'x', extras(e, ERRANDS_FIELDS));
    out.E = E;
  }
  if (save.founding) {
    const rel = relMinute(save.founding.sinceIso, c);
    out.F = save.founding.seen === undefined ? [rel] : [rel, save.founding.seen ? 1 : 0];
  }
  if (save.gazette) {
    const G: Obj = {};
    put(G, 's', save.gazette.seen);
    put(G, 'n', save.gazette.nudged);
    put(G, 'x', extras(save.gazette, ['seen', 'nudged', 'cur', 'prev']));
    out.G = G;
  }
  if (save.intentionMetDay !== undefined) out.I = save.intentionMetDay;
  if (save.seasons) {
    const Z: Obj = {};
    put(Z, 'g', save.seasons.greeted);
    put(Z, 'k', save.seasons.kept);
    put(Z, 'x', extras(save.seasons, ['greeted', 'kept']));
    out.Z = Z;
  }
  put(out, 'x', extras(save, KNOWN_TOP));
  return out;
}

const objOr = (v: Json, fallback: Obj = {}): Obj => (isObj(v) ? v : fallback);
const listOr = (v: Json): Json[] => (Array.isArray(v) ? v : []);
const numOr = (v: Json, fallback: number): number => (isNum(v) ? v : fallback);

/** The save-shaped record a compact object stands for; `parseSave` does the checking. */
export function fromCompactSave(value: unknown): Obj {
  if (!isObj(value)) return {};
  const o = value;
  const c = numOr(o.c, 0);
  const createdAt = isoOfMinute(c);
  const lastSeenAt = relIso(o.l, c) ?? createdAt;
  const out: Obj = { ...objOr(o.x) };
  out.version = 2;
  out.createdAt = createdAt;
  out.lastSeenAt = lastSeenAt;
  out.beans = numOr(o.b, 0);
  const L = listOr(o.L);
  out.lifetime = { focusSeconds: L[0] ?? 0, beansEarned: L[1] ?? 0, visits: L[2] ?? 0, pets: L[3] ?? 0 };
  if (Array.isArray(o.h)) {
    const lastHour = new Date(Date.parse(lastSeenAt));
    lastHour.setUTCMinutes(0, 0, 0);
    out.hourBucket = { hourStartIso: relIso(o.h[0], c) ?? lastHour.toISOString(), beansThisHour: o.h[1] ?? 0 };
  } else {
    const lastHour = new Date(Date.parse(lastSeenAt));
    lastHour.setUTCMinutes(0, 0, 0);
    out.hourBucket = { hourStartIso: lastHour.toISOString(), beansThisHour: 0 };
  }
  if (isObj(o.f)) out.cafe = readCafe(o.f);
  out.ownedFurniture = objOr(o.o);
  out.purchased = objOr(o.u);
  out.ownedThemes = listOr(o.T);
  out.ownedOutfits = listOr(o.O);
  if (Array.isArray(o.C)) out.cats = readCats(o.C);
  out.settings = { ...defaultSettings, ...objOr(o.S) };
  const A = listOr(o.A);
  out.achievements = A;
  const unlockedAt: Obj = {};
  const U = listOr(o.U);
  A.forEach((id, i) => {
    const at = relIso(U[i], c);
    if (isText(id) && at !== undefined) unlockedAt[id] = at;
  });
  for (const [id, rel] of Object.entries(objOr(o.V))) {
    const at = relIso(rel, c);
    if (at !== undefined) unlockedAt[id] = at;
  }
  out.unlockedAt = unlockedAt;
  const P = listOr(o.P);
  const progress: Obj = {
    ...objOr(P[6]),
    dayKey: isText(P[0]) ? P[0] : '',
    todayFocusSeconds: P[1] ?? 0,
    nextRollAtFocusSeconds: P[2] ?? 600,
    firstRunSeen: P[3] === 1,
    petsToday: objOr(P[4]),
    beanCarry: 0,
    ledger: { fromIso: null, focusSeconds: 0, beans: 0, visitors: [], newCats: [] },
  };
  if (isObj(P[5])) progress.playToday = P[5];
  out.progress = progress;
  const X = listOr(o.X);
  out.transactions = { hourly: [], daily: [], entries: [], lifetimeSpent: X[0] ?? 0, lifetimeRefunded: X[1] ?? 0 };
  if (Array.isArray(o.B) && o.B.length > 0) {
    out.brewStreak = { seconds: o.B[0] ?? 0, lastActiveIso: relIso(o.B[1], c), gifts: o.B[2] ?? 0 };
  }
  if (isObj(o.R)) out.regular = readRegular(o.R, c);
  if (Array.isArray(o.K)) {
    out.customCats = o.K.filter(Array.isArray).map((k: Json[]) => {
      const coat = listOr(k[2]);
      return {
        id: k[0],
        name: k[1],
        coat: { pattern: coat[0], color: coat[1], white: coat[2], eyes: coat[3] },
        createdAt: relIso(k[3], c),
      };
    });
  }
  if (isObj(o.E)) out.errands = readErrands(o.E, c);
  if (Array.isArray(o.F)) {
    const founding: Obj = { sinceIso: relIso(o.F[0], c) };
    if (o.F.length > 1) founding.seen = o.F[1] === 1;
    out.founding = founding;
  }
  if (isObj(o.G)) {
    const gazette: Obj = { ...objOr(o.G.x) };
    if (o.G.s !== undefined) gazette.seen = o.G.s;
    if (o.G.n !== undefined) gazette.nudged = o.G.n;
    out.gazette = gazette;
  }
  if (isText(o.I)) out.intentionMetDay = o.I;
  if (isObj(o.Z)) {
    out.seasons = { ...objOr(o.Z.x), greeted: listOr(o.Z.g), kept: listOr(o.Z.k) };
  }
  return out;
}

function readCafe(f: Obj): Obj {
  const cafe: Obj = { ...objOr(f.x) };
  cafe.size = f.s ?? 6;
  cafe.placed = readPlaced(f.p);
  if (Array.isArray(f.t) && f.t.length > 0) {
    cafe.theme = { wallColor: f.t[0], wallpaper: f.t[1], floor: f.t[2], trim: f.t[3] };
  }
  cafe.featured = listOr(f.f);
  cafe.away = listOr(f.a);
  return cafe;
}

function readCats(list: Json[]): Obj {
  const cats: Obj = {};
  for (const entry of list) {
    if (!Array.isArray(entry) || !isText(entry[0])) continue;
    const [id, status, visits, bond, name, outfit, colours, more] = entry as [string, ...Json[]];
    const cat: Obj = { ...objOr(more) };
    cat.status = isNum(status) ? (STATUSES[status] ?? 'seen') : 'resident';
    cat.visits = visits ?? 0;
    cat.bond = bond ?? 0;
    cat.name = isText(name) ? name : capitalized(id);
    const worn: Obj = {};
    const slots = listOr(outfit);
    (['head', 'neck', 'face'] as const).forEach((slot, i) => {
      if (isText(slots[i])) worn[slot] = slots[i];
    });
    cat.outfit = worn;
    if (isObj(colours)) cat.outfitColors = colours;
    cats[id] = cat;
  }
  return cats;
}

function readRegular(R: Obj, c: number): Obj {
  const regular: Obj = { ...objOr(R.x) };
  if (R.k !== undefined) regular.catId = R.k;
  regular.shifts = objOr(R.s);
  if (R.d !== undefined) regular.day = R.d;
  const clockIn = relIso(R.i, c);
  if (clockIn !== undefined) regular.clockInIso = clockIn;
  if (R.c !== undefined) regular.clockInCat = R.c;
  const lastActive = relIso(R.a, c);
  if (lastActive !== undefined) regular.lastActiveIso = lastActive;
  regular.phase = isNum(R.p) ? (PHASES[R.p] ?? 'off') : 'off';
  return regular;
}

function readErrands(E: Obj, c: number): Obj {
  const found: Obj = {};
  for (const entry of listOr(E.f)) {
    if (!Array.isArray(entry) || !isText(entry[0])) continue;
    found[entry[0]] = { at: relIso(entry[1], c), by: entry[2], n: isNum(entry[3]) && entry[3] !== 0 ? entry[3] : 1 };
  }
  return {
    ...objOr(E.x),
    out: listOr(E.o)
      .filter(Array.isArray)
      .map((e: Json[]) => ({
        catId: e[0],
        place: e[1],
        startIso: relIso(e[2], c),
        dueFocus: e[3] ?? 0,
        dueIso: relIso(e[4], c),
        seed: e[5] ?? 0,
      })),
    nextAtFocus: E.n ?? 0,
    count: E.c ?? 0,
    found,
    unseen: [],
  };
}
