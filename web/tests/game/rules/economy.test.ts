import { describe, expect, it } from 'vitest';
import {
  accrueFocus,
  addTransaction,
  axisMax,
  beanMultiplier,
  beanStats,
  compactHistory,
  emptyTransactions,
  formatHoursMinutes,
  hourlyCap,
  ledgerNewestFirst,
  recordHourly,
  rollHourBucket,
  spendBeans,
} from '../../../src/game/rules/economy';
import { hourStartMs, isoOf } from '../../../src/game/rules/time';
import { freshSave, T0, testContent } from './fixtures';

const HOUR = 3_600_000;

function accrue(save = freshSave(), n: number, multiplier: number, bonus = 0, from = T0) {
  let beans = 0;
  for (let i = 0; i < n; i++) beans += accrueFocus(save, 1, from + i * 1000, multiplier, bonus).beans;
  return { save, beans };
}

describe('accrual', () => {
  it.each([
    ['30 ticks at 1 pay one bean', 30, 1, 0, 1],
    ['29 ticks at 1 pay nothing', 29, 1, 0, 0],
    ['25 ticks at 1.2 pay one bean', 25, 1.2, 0, 1],
    ['24 ticks at 1.2 pay nothing', 24, 1.2, 0, 0],
    ['an hour at the base rate pays 120', 3600, 1, 0, 120],
    ['the multiplier is clamped to 1.5', 20, 9, 0, 1],
    ['a multiplier below 1 counts as 1', 29, 0.5, 0, 0],
  ])('%s', (_name, n, mult, bonus, want) => {
    expect(accrue(undefined, n, mult, bonus).beans).toBe(want);
  });

  it('caps an hour at 150 beans; the beans over the cap are lost while the carry keeps counting', () => {
    const save = freshSave();
    save.hourBucket = { hourStartIso: isoOf(hourStartMs(T0)), beansThisHour: 149 };
    const results = [];
    for (let i = 0; i < 75; i++) results.push(accrueFocus(save, 1, T0 + i * 1000, 1, 0));
    // Second 30 pays the 150th bean; second 60 earns one more, which the cap withholds.
    expect(results[29]).toEqual({ beans: 1, capped: false });
    expect(results[59]).toEqual({ beans: 0, capped: true });
    expect(results.filter((r) => r.capped)).toHaveLength(1);
    expect(save.beans).toBe(1);
    expect(save.hourBucket.beansThisHour).toBe(150);
    expect(save.progress.beanCarry).toBeCloseTo(0.5, 6);
    expect(save.lifetime.focusSeconds).toBe(75);
  });

  it('the streak bonus raises the cap: bonus 0.5 allows 225 in an hour', () => {
    const save = freshSave();
    save.hourBucket = { hourStartIso: isoOf(hourStartMs(T0)), beansThisHour: 224 };
    save.progress.beanCarry = 0.99;
    expect(accrueFocus(save, 1, T0, 1, 0.5)).toEqual({ beans: 1, capped: false });
    save.progress.beanCarry = 0.99;
    expect(accrueFocus(save, 1, T0 + 1000, 1, 0.5)).toEqual({ beans: 0, capped: true });
  });

  it.each([
    [0, 150],
    [0.5, 225],
    [0.1, 165],
    [1, 300],
    [3, 300],
    [-1, 150],
  ])('hourlyCap(%s) = %s', (bonus, cap) => {
    expect(hourlyCap(bonus)).toBe(cap);
  });

  it('a new clock hour refills the cap; setting the clock back keeps the count', () => {
    const save = freshSave();
    save.hourBucket = { hourStartIso: isoOf(hourStartMs(T0)), beansThisHour: 150 };
    rollHourBucket(save, T0 - 2 * HOUR);
    expect(save.hourBucket).toEqual({ hourStartIso: isoOf(hourStartMs(T0 - 2 * HOUR)), beansThisHour: 150 });
    rollHourBucket(save, T0 - 2 * HOUR + 10 * 60_000);
    expect(save.hourBucket.beansThisHour).toBe(150);
    rollHourBucket(save, T0 - HOUR);
    expect(save.hourBucket.beansThisHour).toBe(0);
  });

  it('an unparseable bucket starts over instead of throwing', () => {
    const save = freshSave();
    save.hourBucket = { hourStartIso: 'nope', beansThisHour: 99 };
    expect(accrueFocus(save, 1, T0, 1).beans).toBe(0);
    expect(save.hourBucket.beansThisHour).toBe(0);
  });

  it('the first focus second opens the running ledger', () => {
    const save = freshSave();
    accrue(save, 30, 1);
    expect(save.progress.ledger).toMatchObject({ fromIso: isoOf(T0), focusSeconds: 30, beans: 1 });
  });
});

describe('multiplier', () => {
  const place = (defId: string, i: number) => ({ uid: `u${i}`, defId, gx: i, gy: 0, flip: false });
  it.each([
    ['starter tags add nothing', ['coffee_machine', 'potted_plant', 'cat_bed'], [], 1],
    ['three bought tags add 0.3', ['rug', 'floor_lamp', 'bookshelf'], [], 1.3],
    ['repeated tags count once', ['rug', 'rug'], [], 1.1],
    ['ten tags cap at 1.5', ['rug', 'floor_lamp', 'bookshelf', 'yarn_basket', 'cushion', 'radio'], [], 1.5],
    ['other residents add 0.05 each; the starter and own cats add nothing', [], ['mochi', 'smoke', 'own-1', 'marmalade'], 1.1],
  ])('%s', (_name, pieces, residents, want) => {
    const save = freshSave();
    save.cafe.placed = pieces.map(place);
    for (const id of residents) save.cats[id] = { status: 'resident', visits: 1, bond: 0, outfit: {}, name: id };
    expect(beanMultiplier(save, testContent)).toBeCloseTo(want, 10);
  });
});

describe('history and ledger', () => {
  it('adds to the current hour and folds hours older than 90 days into days', () => {
    const tx = emptyTransactions();
    const old = T0 - 91 * 86_400_000;
    recordHourly(tx, old, 5, 100);
    recordHourly(tx, old + 60_000, 1, 10);
    expect(tx.hourly).toEqual([{ hourIso: isoOf(hourStartMs(old)), beans: 6, focusSeconds: 110 }]);
    recordHourly(tx, T0, 2, 30);
    expect(tx.hourly).toHaveLength(1);
    expect(tx.hourly[0]!.hourIso).toBe(isoOf(hourStartMs(T0)));
    expect(tx.daily).toHaveLength(1);
    expect(tx.daily[0]).toMatchObject({ beans: 6, focusSeconds: 110 });
  });

  it('keeps hours sorted when the clock went back, and skips empty records', () => {
    const tx = emptyTransactions();
    recordHourly(tx, T0, 1, 1);
    recordHourly(tx, T0 - 3 * HOUR, 1, 1);
    recordHourly(tx, T0 - 5 * HOUR, 0, 0);
    expect(tx.hourly.map((h) => h.hourIso)).toEqual([isoOf(hourStartMs(T0 - 3 * HOUR)), isoOf(hourStartMs(T0))]);
  });

  it('folds an hourly entry with a bad time into the epoch day', () => {
    const tx = emptyTransactions();
    tx.hourly.push({ hourIso: 'garbage', beans: 3, focusSeconds: 4 });
    compactHistory(tx, T0);
    expect(tx.hourly).toEqual([]);
    expect(tx.daily[0]).toMatchObject({ beans: 3, focusSeconds: 4 });
  });

  it('the 501st entry drops the oldest; spending and refunds are totalled', () => {
    const tx = emptyTransactions();
    for (let i = 0; i < 501; i++) addTransaction(tx, T0 + i, { kind: 'buy', label: `x${i}`, amount: -1.7 });
    expect(tx.entries).toHaveLength(500);
    expect(tx.entries[0]!.label).toBe('x1');
    expect(tx.lifetimeSpent).toBe(501);
    addTransaction(tx, T0, { kind: 'sell', label: 's', amount: 40 });
    expect(tx.lifetimeRefunded).toBe(40);
  });

  it('beanStats counts gifts and brewed beans, not developer grants or refunds', () => {
    const tx = emptyTransactions();
    recordHourly(tx, T0, 10, 300);
    addTransaction(tx, T0, { kind: 'gift', label: 'streak', amount: 25 });
    addTransaction(tx, T0, { kind: 'gift', label: 'tip', amount: 25 });
    addTransaction(tx, T0, { kind: 'grant', label: 'Dev beans', amount: 500, dev: true });
    addTransaction(tx, T0, { kind: 'sell', label: 'rug', amount: 90 });
    addTransaction(tx, T0 - 3 * 86_400_000, { kind: 'gift', label: 'spare', amount: 8 });
    addTransaction(tx, T0, { kind: 'buy', label: 'rug', amount: -200 });
    const stats = beanStats(tx, 60, T0);
    expect(stats).toEqual({ today: 60, week: 68, lifetimeEarned: 60, lifetimeSpent: 110, lifetimeRefunded: 90 });
  });

  it('orders the ledger newest first, later-added first within one time', () => {
    const tx = emptyTransactions();
    addTransaction(tx, T0, { kind: 'feed', label: 'a', amount: -5 });
    addTransaction(tx, T0 + 1, { kind: 'feed', label: 'b', amount: -5 });
    addTransaction(tx, T0, { kind: 'feed', label: 'c', amount: -5 });
    expect(ledgerNewestFirst(tx).map((e) => e.label)).toEqual(['b', 'c', 'a']);
  });

  it('spendBeans refuses negative amounts and overdrafts', () => {
    const save = freshSave();
    save.beans = 10;
    expect(spendBeans(save, -1)).toBe(false);
    expect(spendBeans(save, 11)).toBe(false);
    expect(spendBeans(save, 10)).toBe(true);
    expect(save.beans).toBe(0);
  });

  it.each([
    [0, 5],
    [5, 5],
    [7, 10],
    [12, 20],
    [300, 500],
    [1000, 1000],
  ])('axisMax(%s) = %s', (v, want) => {
    expect(axisMax(v)).toBe(want);
  });

  it.each([
    [3660, '1h 1m'],
    [59, '0m'],
    [7200, '2h 0m'],
  ])('formatHoursMinutes(%s) = %s', (s, want) => {
    expect(formatHoursMinutes(s)).toBe(want);
  });
});

describe('history series', () => {
  it('day bars pick the hour entry whose start matches; week and month bars come from daily totals', async () => {
    const { historySeries } = await import('../../../src/game/rules/economy');
    const tx = emptyTransactions();
    const nine = new Date(2026, 4, 4, 9).getTime();
    recordHourly(tx, nine + 5 * 60_000, 12, 600);
    tx.daily.push({ day: '2026-05-01', beans: 40, focusSeconds: 1200 });
    const day = historySeries(tx, 'day', nine);
    expect(day).toHaveLength(24);
    expect(day[9]).toMatchObject({ startMs: nine, label: '9', title: '09:00\u201310:00', beans: 12, focusSeconds: 600 });
    expect(day[23]!.title).toBe('23:00\u201300:00');
    const dates = { weekday: () => 'Mon', month: () => 'May' };
    const week = historySeries(tx, 'week', nine, dates, (_k, _e, p) => `${p.weekday} ${p.day} ${p.month}`);
    expect(week).toHaveLength(7);
    expect(week.at(-1)).toMatchObject({ beans: 12, title: 'Mon 4 May' });
    expect(week.at(-4)).toMatchObject({ beans: 40, focusSeconds: 1200 });
    const month = historySeries(tx, 'month', nine, dates);
    expect(month).toHaveLength(30);
    expect(month.at(-1)!.label).toBe('4');
  });
});
