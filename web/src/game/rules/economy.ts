// Beans: the per-second accrual under the multiplier, streak bonus and
// hourly cap; the day and hour rollovers; the per-hour history with its
// folding into days; the ledger and the figures drawn from it.
import type { ContentCatalog, DeepReadonly, SaveData, Transactions, TxEntry, TxKind } from './types';
import { DAY_MS, HOUR_MS, dayStart, hourStartMs, isoOf, localDayKey, parseTime } from './time';
import { isOwnCatId } from './ids';
import { emptyTransactions, pushCapped, txEntryCap } from '../save';

export { emptyTransactions };

export const BASE_SECONDS_PER_BEAN = 30;
export const MAX_MULTIPLIER = 1.5;
export const LURE_TAG_BONUS = 0.1;
export const RESIDENT_BONUS = 0.05;
export const BASE_HOURLY_CAP = 150;
export const HISTORY_DAYS = 90;
const CARRY_LIMIT = 0.999999;
const TOLERANCE = 1e-9;

function clamp(v: number, lo: number, hi: number): number {
  return Math.min(hi, Math.max(lo, v));
}

/** The most beans one clock hour can brew at a streak bonus. */
export function hourlyCap(streakBonus = 0): number {
  const bonus = Number.isFinite(streakBonus) ? clamp(streakBonus, 0, 1) : 0;
  return Math.round(BASE_HOURLY_CAP * (1 + bonus));
}

export function beanMultiplier(save: SaveData, content: ContentCatalog): number {
  const byId = new Map(content.furniture.map((f) => [f.id, f]));
  const tags = new Set<string>();
  for (const item of save.cafe.placed) {
    const def = byId.get(item.defId);
    if (!def || def.starter) continue;
    for (const tag of def.lureTags) tags.add(tag);
  }
  const starters = new Set(content.cats.filter((c) => c.starter).map((c) => c.id));
  let residents = 0;
  for (const [id, cat] of Object.entries(save.cats)) {
    if (cat.status === 'resident' && !starters.has(id) && !isOwnCatId(id)) residents++;
  }
  return Math.min(MAX_MULTIPLIER, 1 + LURE_TAG_BONUS * tags.size + RESIDENT_BONUS * residents);
}

export function rollHourBucket(save: SaveData, ms: number): void {
  const start = parseTime(save.hourBucket.hourStartIso);
  if (!Number.isFinite(start) || ms >= start + HOUR_MS) {
    save.hourBucket = { hourStartIso: isoOf(hourStartMs(ms)), beansThisHour: 0 };
  } else if (ms < start) {
    // The clock went back: move the start but keep the count, so the cap
    // cannot be refilled by setting the clock back.
    save.hourBucket.hourStartIso = isoOf(hourStartMs(ms));
  }
}

export function rollDay(save: SaveData, ms: number): void {
  const key = localDayKey(ms);
  if (save.progress.dayKey !== key) {
    save.progress.dayKey = key;
    save.progress.todayFocusSeconds = 0;
    save.progress.petsToday = {};
    delete save.progress.playToday;
  }
}

export interface Accrual {
  beans: number;
  capped: boolean;
}

export function accrueFocus(save: SaveData, seconds: number, ms: number, multiplier: number, streakBonus = 0): Accrual {
  const n = Number.isFinite(seconds) ? clamp(Math.floor(seconds), 0, 2) : 0;
  rollDay(save, ms);
  rollHourBucket(save, ms);
  if (n === 0) return { beans: 0, capped: false };
  const p = save.progress;
  save.lifetime.focusSeconds += n;
  p.todayFocusSeconds += n;
  p.ledger.focusSeconds += n;
  if (p.ledger.fromIso === null) p.ledger.fromIso = isoOf(ms);
  const bonus = Number.isFinite(streakBonus) ? clamp(streakBonus, 0, 1) : 0;
  const mult = Number.isFinite(multiplier) ? clamp(multiplier, 1, MAX_MULTIPLIER) : 1;
  const rate = mult * (1 + bonus);
  const total = p.beanCarry + (n * rate) / BASE_SECONDS_PER_BEAN;
  const whole = Math.floor(total + TOLERANCE);
  p.beanCarry = clamp(total - whole, 0, CARRY_LIMIT);
  const room = Math.max(0, hourlyCap(bonus) - save.hourBucket.beansThisHour);
  const paid = Math.min(whole, room);
  save.beans += paid;
  save.lifetime.beansEarned += paid;
  save.hourBucket.beansThisHour += paid;
  p.ledger.beans += paid;
  return { beans: paid, capped: paid < whole };
}

export function spendBeans(save: SaveData, amount: number): boolean {
  if (!(amount >= 0) || save.beans < amount) return false;
  save.beans -= amount;
  return true;
}

function byText<T>(key: (v: T) => string): (a: T, b: T) => number {
  return (a, b) => {
    const x = key(a);
    const y = key(b);
    return x < y ? -1 : x > y ? 1 : 0;
  };
}

/** Beans given rather than brewed (a streak gift, the cats' gift): counted as earned and written in the history. */
export function grantBeans(save: SaveData, ms: number, entry: TxInput): void {
  save.beans += entry.amount;
  save.lifetime.beansEarned += entry.amount;
  addTransaction((save.transactions ??= emptyTransactions()), ms, entry);
}

export function recordHourly(tx: Transactions, ms: number, beans: number, focusSeconds: number): void {
  const b = Math.max(0, Math.floor(beans) || 0);
  const f = Math.max(0, Math.floor(focusSeconds) || 0);
  if (b === 0 && f === 0) return;
  const key = isoOf(hourStartMs(ms));
  for (let i = tx.hourly.length - 1; i >= 0; i--) {
    const e = tx.hourly[i]!;
    if (e.hourIso === key) {
      e.beans += b;
      e.focusSeconds += f;
      return;
    }
  }
  const last = tx.hourly[tx.hourly.length - 1];
  tx.hourly.push({ hourIso: key, beans: b, focusSeconds: f });
  if (last && !(last.hourIso < key)) tx.hourly.sort(byText((e) => e.hourIso));
  compactHistory(tx, ms);
}

export function compactHistory(tx: Transactions, ms: number): void {
  const cutoff = ms - HISTORY_DAYS * DAY_MS;
  const staying = [];
  let folded = false;
  const daily = new Map(tx.daily.map((d) => [d.day, d]));
  for (const e of tx.hourly) {
    const at = parseTime(e.hourIso);
    if (Number.isFinite(at) && at >= cutoff) {
      staying.push(e);
      continue;
    }
    folded = true;
    const day = localDayKey(Number.isFinite(at) ? at : 0);
    const d = daily.get(day);
    if (d) {
      d.beans += e.beans;
      d.focusSeconds += e.focusSeconds;
    } else {
      const fresh = { day, beans: e.beans, focusSeconds: e.focusSeconds };
      daily.set(day, fresh);
      tx.daily.push(fresh);
    }
  }
  if (folded) {
    tx.hourly = staying;
    tx.daily = [...tx.daily].sort(byText((d) => d.day));
  }
  pushCapped(tx.entries, txEntryCap);
}

export interface TxInput {
  kind: TxKind;
  label: string;
  amount: number;
  dev?: boolean;
}

export function addTransaction(tx: Transactions, ms: number, input: TxInput): TxEntry {
  const amount = Math.trunc(input.amount) || 0;
  const entry: TxEntry = { ts: isoOf(ms), kind: input.kind, label: input.label, amount };
  if (input.dev) entry.dev = true;
  if (amount < 0) tx.lifetimeSpent += -amount;
  if (input.kind === 'sell' && amount > 0) tx.lifetimeRefunded += amount;
  pushCapped(tx.entries, txEntryCap, entry);
  return entry;
}

export interface DayTotal {
  beans: number;
  focusSeconds: number;
}

export function dailyTotals(tx: DeepReadonly<Transactions>): Map<string, DayTotal> {
  const out = new Map<string, DayTotal>();
  const add = (day: string, beans: number, focusSeconds: number) => {
    const d = out.get(day);
    if (d) {
      d.beans += beans;
      d.focusSeconds += focusSeconds;
    } else {
      out.set(day, { beans, focusSeconds });
    }
  };
  for (const d of tx.daily) add(d.day, d.beans, d.focusSeconds);
  for (const h of tx.hourly) {
    const at = parseTime(h.hourIso);
    if (Number.isFinite(at)) add(localDayKey(at), h.beans, h.focusSeconds);
  }
  return out;
}

function countsAsEarned(e: TxEntry): boolean {
  return e.amount > 0 && !e.dev && (e.kind === 'gift' || e.kind === 'grant');
}

function earnedOver(tx: DeepReadonly<Transactions>, totals: Map<string, DayTotal>, days: number, now: number): number {
  const from = dayStart(now, -(days - 1));
  const to = dayStart(now, 1);
  let sum = 0;
  for (let day = from; day < to; day = dayStart(day, 1)) sum += totals.get(localDayKey(day))?.beans ?? 0;
  for (const e of tx.entries) {
    if (!countsAsEarned(e)) continue;
    const at = parseTime(e.ts);
    if (at >= from && at < to) sum += e.amount;
  }
  return sum;
}

export interface BeanStats {
  today: number;
  week: number;
  lifetimeEarned: number;
  lifetimeSpent: number;
  lifetimeRefunded: number;
}

export function beanStats(tx: DeepReadonly<Transactions>, lifetimeBeansEarned: number, now: number): BeanStats {
  const totals = dailyTotals(tx);
  return {
    today: earnedOver(tx, totals, 1, now),
    week: earnedOver(tx, totals, 7, now),
    lifetimeEarned: lifetimeBeansEarned,
    lifetimeSpent: Math.max(0, tx.lifetimeSpent - tx.lifetimeRefunded),
    lifetimeRefunded: tx.lifetimeRefunded,
  };
}

export interface HistoryBar {
  startMs: number;
  label: string;
  title: string;
  beans: number;
  focusSeconds: number;
}

export interface DateFormatter {
  /** Short weekday name of a day in the current locale. */
  weekday(ms: number): string;
  /** Short month name. */
  month(ms: number): string;
}

const intlDates: DateFormatter = {
  weekday: (ms) => new Intl.DateTimeFormat(undefined, { weekday: 'short' }).format(ms),
  month: (ms) => new Intl.DateTimeFormat(undefined, { month: 'short' }).format(ms),
};

export function historySeries(
  tx: DeepReadonly<Transactions>,
  range: 'day' | 'week' | 'month',
  now: number,
  dates: DateFormatter = intlDates,
  translate: (key: string, english: string, params: Record<string, string | number>) => string = defaultDayTitle,
): HistoryBar[] {
  if (range === 'day') {
    const base = new Date(dayStart(now));
    const byStart = new Map<number, { beans: number; focusSeconds: number }>();
    for (const h of tx.hourly) {
      const at = parseTime(h.hourIso);
      if (Number.isFinite(at)) byStart.set(at, h);
    }
    const bars: HistoryBar[] = [];
    for (let h = 0; h < 24; h++) {
      const startMs = new Date(base.getFullYear(), base.getMonth(), base.getDate(), h).getTime();
      const entry = byStart.get(startMs);
      const two = (n: number) => String(n).padStart(2, '0');
      bars.push({
        startMs,
        label: String(h),
        title: `${two(h)}:00\u2013${two((h + 1) % 24)}:00`,
        beans: entry?.beans ?? 0,
        focusSeconds: entry?.focusSeconds ?? 0,
      });
    }
    return bars;
  }
  const count = range === 'week' ? 7 : 30;
  const totals = dailyTotals(tx);
  const bars: HistoryBar[] = [];
  for (let k = count - 1; k >= 0; k--) {
    const startMs = dayStart(now, -k);
    const d = new Date(startMs);
    const total = totals.get(localDayKey(startMs));
    bars.push({
      startMs,
      label: range === 'week' ? dates.weekday(startMs) : String(d.getDate()),
      title: translate('coreHistory.dayTitle', '{weekday} {day} {month}', {
        weekday: dates.weekday(startMs),
        day: d.getDate(),
        month: dates.month(startMs),
      }),
      beans: total?.beans ?? 0,
      focusSeconds: total?.focusSeconds ?? 0,
    });
  }
  return bars;
}

function defaultDayTitle(_key: string, _english: string, p: Record<string, string | number>): string {
  return `${p.weekday} ${p.day} ${p.month}`;
}

export function ledgerNewestFirst(tx: DeepReadonly<Transactions>): DeepReadonly<TxEntry>[] {
  return tx.entries
    .map((e, i) => ({ e, i }))
    .sort((a, b) => (a.e.ts < b.e.ts ? 1 : a.e.ts > b.e.ts ? -1 : b.i - a.i))
    .map((x) => x.e);
}

export function axisMax(v: number): number {
  if (!(v > 5)) return 5;
  const p = 10 ** Math.floor(Math.log10(v));
  for (const m of [1, 2, 5, 10]) if (m * p >= v) return m * p;
  return 10 * p;
}

/** Whole hours and minutes for pictures; never translated. */
export function formatHoursMinutes(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds) || 0);
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  return h > 0 ? `${h}h ${m}m` : `${m}m`;
}

/** The duration text of the interface: minutes below an hour, else hours and minutes. */
export function formatFocusTime(seconds: number): string {
  return formatHoursMinutes(seconds);
}
