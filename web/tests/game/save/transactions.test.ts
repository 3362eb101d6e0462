import { describe, expect, it } from 'vitest';
import { readTransactions, transactionsFromLegacy } from '../../../src/game/save/transactions';

const tx = (n: number) => ({ ts: '2026-01-05T10:00:00.000Z', kind: 'buy', label: `line ${n}`, amount: -n });

describe('readTransactions', () => {
  it('is undefined (rebuilt later) when not an object', () => {
    expect(readTransactions(undefined)).toBeUndefined();
    expect(readTransactions([])).toBeUndefined();
  });

  it.each([
    [
      '600 entries keep the last 500',
      { entries: Array.from({ length: 600 }, (_, i) => tx(i)) },
      (t: any) => [t.entries.length, t.entries[0].label],
      [500, 'line 100'],
    ],
    [
      'hourly sorted by text, equal keys in order',
      {
        hourly: [
          { hourIso: '2026-01-05T11:00:00.000Z', beans: 1, focusSeconds: 0 },
          { hourIso: '2026-01-05T10:00:00.000Z', beans: 2, focusSeconds: 0 },
          { hourIso: '2026-01-05T10:00:00.000Z', beans: 3, focusSeconds: 0 },
        ],
      },
      (t: any) => t.hourly.map((h: any) => h.beans),
      [2, 3, 1],
    ],
    [
      'daily with a bad day dropped',
      {
        daily: [
          { day: '5 Jan', beans: 1, focusSeconds: 0 },
          { day: '2026-01-04', beans: 1, focusSeconds: 2 },
        ],
      },
      (t: any) => t.daily.length,
      1,
    ],
    [
      'entry with dev text dropped',
      {
        entries: [
          { ...tx(1), dev: 'yes' },
          { ...tx(2), dev: true },
        ],
      },
      (t: any) => t.entries.map((e: any) => e.dev),
      [true],
    ],
    ['entry with unknown kind dropped', { entries: [{ ...tx(1), kind: 'steal' }] }, (t: any) => t.entries.length, 0],
    [
      'bad totals fall back to 0',
      { lifetimeSpent: -5, lifetimeRefunded: 'x' },
      (t: any) => [t.lifetimeSpent, t.lifetimeRefunded],
      [0, 0],
    ],
  ])('%s', (_name, value, pick, expected) => {
    expect(pick(readTransactions(value))).toEqual(expected);
  });
});

describe('transactionsFromLegacy', () => {
  it.each([
    ['nothing this hour', 0, []],
    ['beans this hour', 7, [{ hourIso: '2026-01-05T11:00:00.000Z', beans: 7, focusSeconds: 0 }]],
  ])('%s', (_name, beansThisHour, hourly) => {
    const got = transactionsFromLegacy({
      beans: 120,
      lifetime: { beansEarned: 500 },
      hourBucket: { hourStartIso: '2026-01-05T11:00:00.000Z', beansThisHour },
    });
    expect(got).toEqual({ hourly, daily: [], entries: [], lifetimeSpent: 380, lifetimeRefunded: 0 });
  });

  it('never spends below zero', () => {
    const got = transactionsFromLegacy({
      beans: 900,
      lifetime: { beansEarned: 500 },
      hourBucket: { hourStartIso: '2026-01-05T11:00:00.000Z', beansThisHour: 0 },
    });
    expect(got.lifetimeSpent).toBe(0);
  });
});
