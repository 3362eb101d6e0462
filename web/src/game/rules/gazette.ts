// The weekly gazette's rules: Monday-to-Sunday weeks, editions and issue
// numbers, the cat snapshots taken at the first tick of each week, and the
// week's numbers the paper prints. A café younger than one full week gets an
// early edition of the week so far.
import { isOwnCatId } from '../content/coats';
import type { DeepReadonly, GazetteWeek, SaveData, TxEntry, ReadonlySave } from '../save';
import { dailyTotals } from './economy';
import { pickRegularCat } from './regular';
import { daysBetween, localDayKey, parseTime, workDayKey } from './time';

export interface WeekWindow {
  startMs: number;
  endMs: number;
  key: string;
}

export type GazetteEditionKind = 'weekly' | 'early';

export interface GazetteDay {
  label: string;
  startMs: number;
  focusSeconds: number;
}

export interface GazetteData {
  issue: number;
  edition: GazetteEditionKind;
  week: WeekWindow;
  days: GazetteDay[];
  focusSeconds: number;
  beans: number;
  catOfWeek: { id: string; name: string; reason: string } | null;
  newCats: { id: string; name: string }[];
  souvenirs: string[];
  furniture: number;
  grewTo: number | null;
  size: number;
  shifts: { id: string; name: string; count: number } | null;
  residents: number;
  visits: number | null;
}

export interface GazetteSources {
  nameOf: (catId: string) => string;
  /** Catalogue cat ids in catalogue order. */
  order: readonly string[];
  souvenirName: (id: string) => string | null;
}

const DAY_LABELS = ['MON', 'TUE', 'WED', 'THU', 'FRI', 'SAT', 'SUN'] as const;

/** Local midnight of the Monday of the week of `ms`, moved by whole weeks. */
export function weekStart(ms: number, offsetWeeks = 0): number {
  const d = new Date(ms);
  const back = (d.getDay() + 6) % 7;
  return new Date(d.getFullYear(), d.getMonth(), d.getDate() - back + 7 * offsetWeeks).getTime();
}

export function weekWindow(ms: number, offsetWeeks = 0): WeekWindow {
  const startMs = weekStart(ms, offsetWeeks);
  const s = new Date(startMs);
  const endMs = new Date(s.getFullYear(), s.getMonth(), s.getDate() + 7).getTime();
  return { startMs, endMs, key: localDayKey(startMs) };
}

export function gazetteIssue(createdMs: number, week: WeekWindow): number {
  const first = Number.isFinite(createdMs) ? weekWindow(createdMs).key : week.key;
  return Math.max(1, Math.floor(daysBetween(first, week.key) / 7) + 1);
}

export function gazetteEdition(createdMs: number, now: number): { week: WeekWindow; edition: GazetteEditionKind } {
  const current = weekWindow(now);
  if (Number.isFinite(createdMs) && createdMs < current.startMs) return { week: weekWindow(now, -1), edition: 'weekly' };
  return { week: current, edition: 'early' };
}

function positive(map: Record<string, number>, id: string, v: number): void {
  if (v > 0) map[id] = v;
}

export function weekSnapshot(save: ReadonlySave, weekKey: string): GazetteWeek {
  const snap: GazetteWeek = { week: weekKey, residents: [], visits: {}, bond: {}, shifts: {} };
  for (const [id, cat] of Object.entries(save.cats)) {
    if (cat.status === 'unknown') continue;
    if (cat.status === 'resident') snap.residents.push(id);
    positive(snap.visits, id, cat.visits);
    positive(snap.bond, id, cat.bond);
  }
  for (const [id, n] of Object.entries(save.regular?.shifts ?? {})) positive(snap.shifts, id, n);
  return snap;
}

/** Takes this week's snapshot at the week's first tick; true when the save changed. */
export function rollGazetteWeeks(save: SaveData, now: number): boolean {
  const g = (save.gazette ??= {});
  const thisWeek = weekWindow(now).key;
  if (g.cur?.week === thisWeek) return false;
  const snap = weekSnapshot(save, thisWeek);
  const lastWeek = weekWindow(now, -1).key;
  if (g.cur) {
    if (g.cur.week === lastWeek) g.prev = g.cur;
    else if (g.cur.week < lastWeek) g.prev = { ...snap, week: lastWeek };
    else delete g.prev;
  }
  g.cur = snap;
  return true;
}

export function gazetteNudgeDue(save: ReadonlySave, now: number): boolean {
  const { week, edition } = gazetteEdition(parseTime(save.createdAt), now);
  if (edition !== 'weekly') return false;
  const g = save.gazette ?? {};
  if (g.seen !== undefined && g.seen >= week.key) return false;
  return g.nudged !== weekWindow(now).key;
}

export function markGazetteNudged(save: SaveData, now: number): void {
  (save.gazette ??= {}).nudged = weekWindow(now).key;
}

export function markGazetteSeen(save: SaveData, week: string): void {
  const g = (save.gazette ??= {});
  if (g.seen === undefined || week > g.seen) g.seen = week;
}

interface Pair {
  from: DeepReadonly<GazetteWeek>;
  to: DeepReadonly<GazetteWeek>;
}

function comparisonPair(save: ReadonlySave, week: WeekWindow, edition: GazetteEditionKind): Pair | null {
  const g = save.gazette ?? {};
  if (edition === 'early') return g.cur?.week === week.key ? { from: g.cur, to: weekSnapshot(save, week.key) } : null;
  const next = weekWindow(week.startMs, 1).key;
  if (g.prev?.week === week.key && g.cur?.week === next) return { from: g.prev, to: g.cur };
  return null;
}

const delta = (to: Record<string, number>, from: Record<string, number>, id: string) =>
  Math.max(0, (to[id] ?? 0) - (from[id] ?? 0));

/** Catalogue cats in order, then own cats, then other ids. */
function catRank(id: string, order: readonly string[]): number {
  const at = order.indexOf(id);
  if (at >= 0) return at;
  return isOwnCatId(id) ? order.length : order.length + 1;
}

function plural(n: number, one: string, many: string): string {
  return `${n} ${n === 1 ? one : many}`;
}

function catReason(d: { visits: number; bond: number; shifts: number }): string {
  if (d.shifts >= 2 && 2 * d.shifts >= d.visits && 2 * d.shifts >= d.bond) return `${d.shifts} SHIFTS WITH YOU`;
  if (d.visits >= d.bond && d.visits > 0) return plural(d.visits, 'VISIT THIS WEEK', 'VISITS THIS WEEK');
  if (d.bond > 0) return `+${d.bond} BOND THIS WEEK`;
  return plural(d.shifts, 'SHIFT WITH YOU', 'SHIFTS WITH YOU');
}

function weekLedger(entries: readonly TxEntry[], week: WeekWindow): { furniture: number; grewTo: number | null; beans: number } {
  let furniture = 0;
  let grewTo: number | null = null;
  let beans = 0;
  for (const e of entries) {
    if (e.dev) continue;
    const at = parseTime(e.ts);
    if (!(at >= week.startMs && at < week.endMs)) continue;
    if (e.kind === 'buy' && e.amount < 0) furniture += 1;
    if (e.kind === 'expand') {
      const size = Number(/(\d+)\s*×/.exec(e.label)?.[1]);
      if (Number.isFinite(size) && size > 0) grewTo = Math.max(grewTo ?? 0, size);
    }
    if ((e.kind === 'gift' || e.kind === 'grant') && e.amount > 0) beans += e.amount;
  }
  return { furniture, grewTo, beans };
}

/** Shifts of the regular without a snapshot pair: worked days of the week with at least ten focused minutes. */
function shiftsWithoutPair(save: ReadonlySave, week: WeekWindow, order: readonly string[]): { id: string; count: number } | null {
  const id = save.regular?.clockInCat ?? pickRegularCat(save.regular, save.cats, order);
  if (!id) return null;
  const total = save.regular?.shifts[id] ?? 0;
  if (total <= 0) return null;
  const days = new Set<string>();
  for (const h of save.transactions.hourly) {
    const at = parseTime(h.hourIso);
    if (at >= week.startMs && at < week.endMs && h.focusSeconds >= 600) days.add(workDayKey(at));
  }
  const count = Math.min(total, days.size);
  return count > 0 ? { id, count } : null;
}

export function gazetteData(save: ReadonlySave, src: GazetteSources, now: number): GazetteData {
  const created = parseTime(save.createdAt);
  const { week, edition } = gazetteEdition(created, now);
  const totals = dailyTotals(save.transactions);
  const days = DAY_LABELS.map((label, i) => {
    const s = new Date(week.startMs);
    const startMs = new Date(s.getFullYear(), s.getMonth(), s.getDate() + i).getTime();
    return { label, startMs, focusSeconds: totals.get(localDayKey(startMs))?.focusSeconds ?? 0 };
  });
  const dayBeans = days.reduce((sum, d) => sum + (totals.get(localDayKey(d.startMs))?.beans ?? 0), 0);
  const ledger = weekLedger(save.transactions.entries, week);
  const souvenirs = Object.entries(save.errands?.found ?? {})
    .map(([id, f]) => ({ id, at: parseTime(f.at) }))
    .filter((f) => f.at >= week.startMs && f.at < week.endMs)
    .sort((a, b) => a.at - b.at)
    .map((f) => src.souvenirName(f.id))
    .filter((n): n is string => n !== null);
  const residentIds = Object.keys(save.cats).filter((id) => save.cats[id]!.status === 'resident');
  const named = (id: string) => ({ id, name: src.nameOf(id) });

  const pair = comparisonPair(save, week, edition);
  let newCats: { id: string; name: string }[];
  let visits: number | null = null;
  let shifts: GazetteData['shifts'] = null;
  const candidates: { id: string; visits: number; bond: number; shifts: number }[] = [];
  if (pair) {
    newCats = pair.to.residents.filter((id) => !pair.from.residents.includes(id)).map(named);
    visits = 0;
    const ids = new Set([...Object.keys(pair.to.visits), ...Object.keys(pair.to.bond), ...Object.keys(pair.to.shifts)]);
    for (const id of ids) {
      const d = {
        id,
        visits: delta(pair.to.visits, pair.from.visits, id),
        bond: delta(pair.to.bond, pair.from.bond, id),
        shifts: delta(pair.to.shifts, pair.from.shifts, id),
      };
      visits += d.visits;
      if ((d.visits > 0 || d.bond > 0 || d.shifts > 0) && save.cats[id]) candidates.push(d);
    }
    const most = candidates
      .filter((c) => c.shifts > 0)
      .sort((a, b) => b.shifts - a.shifts || catRank(a.id, src.order) - catRank(b.id, src.order))[0];
    if (most) shifts = { ...named(most.id), count: most.shifts };
  } else {
    newCats = (save.customCats ?? [])
      .filter((c) => {
        const at = parseTime(c.createdAt);
        return at >= week.startMs && at < week.endMs;
      })
      .map((c) => named(c.id));
    const worked = shiftsWithoutPair(save, week, src.order);
    if (worked) shifts = { ...named(worked.id), count: worked.count };
  }

  const score = (c: (typeof candidates)[number]) => c.visits + 2 * c.shifts + c.bond;
  const best = candidates
    .filter((c) => score(c) > 0)
    .sort((a, b) => score(b) - score(a) || catRank(a.id, src.order) - catRank(b.id, src.order))[0];
  let catOfWeek: GazetteData['catOfWeek'] = null;
  if (best) catOfWeek = { ...named(best.id), reason: catReason(best) };
  else if (newCats[0]) catOfWeek = { ...newCats[0], reason: 'NEWEST FACE IN THE CAFÉ' };
  else if (shifts)
    catOfWeek = { id: shifts.id, name: shifts.name, reason: plural(shifts.count, 'SHIFT WITH YOU', 'SHIFTS WITH YOU') };
  else {
    const regular = pickRegularCat(save.regular, save.cats, src.order);
    if (regular) catOfWeek = { ...named(regular), reason: 'KEPT THE CUSHIONS WARM' };
  }

  return {
    issue: gazetteIssue(created, week),
    edition,
    week,
    days,
    focusSeconds: days.reduce((sum, d) => sum + d.focusSeconds, 0),
    beans: dayBeans + ledger.beans,
    catOfWeek,
    newCats,
    souvenirs,
    furniture: ledger.furniture,
    grewTo: ledger.grewTo,
    size: save.cafe.size,
    shifts,
    residents: residentIds.length,
    visits,
  };
}
