// Records that are dropped or rebuilt on damage and never make the save unreadable.
import { describe, expect, it } from 'vitest';
import { readBrewStreak } from '../../../src/game/save/brewStreak';
import { readFounding } from '../../../src/game/save/founding';
import { readPendingReceipt } from '../../../src/game/save/pendingReceipt';
import { emptyRegular, readRegular } from '../../../src/game/save/regular';

const receipt = {
  fromIso: '2026-01-05T10:00:00.000Z',
  toIso: '2026-01-05T12:00:00.000Z',
  focusSeconds: 10,
  beans: 3,
  visitors: ['smoke'],
  newCats: [],
  gifts: [{ kind: 'decor', id: 'rug' }, { kind: 'beans', amount: 5 }],
};

describe('readPendingReceipt', () => {
  it.each([
    ['valid', receipt, receipt],
    ['a gift with a numeric id drops the receipt', { ...receipt, gifts: [{ kind: 'decor', id: 5 }] }, undefined],
    ['a gift of unknown kind', { ...receipt, gifts: [{ kind: 'hug' }] }, undefined],
    ['an empty visitor', { ...receipt, visitors: [''] }, undefined],
    ['bad toIso', { ...receipt, toIso: 'later' }, undefined],
    ['not an object', 'receipt', undefined],
  ])('%s', (_name, value, expected) => {
    expect(readPendingReceipt(value)).toEqual(expected);
  });
});

describe('readBrewStreak', () => {
  const streak = { seconds: 100, lastActiveIso: '2026-01-05T10:00:00.000Z', gifts: 1 };
  it.each([
    ['valid', streak, streak],
    ['gifts 2.5 rounds to 3', { ...streak, gifts: 2.5 }, { ...streak, gifts: 3 }],
    ['gifts 9 clamps to 3', { ...streak, gifts: 9 }, { ...streak, gifts: 3 }],
    ['gifts -1 clamps to 0', { ...streak, gifts: -1 }, { ...streak, gifts: 0 }],
    ['bad seconds drops it', { ...streak, seconds: -1 }, undefined],
    ['missing gifts drops it', { ...streak, gifts: undefined }, undefined],
  ])('%s', (_name, value, expected) => {
    expect(readBrewStreak(value)).toEqual(expected);
  });
});

describe('readRegular', () => {
  it.each([
    ['not an object is absent', 'x', undefined],
    ['an empty object gives the fresh record', {}, emptyRegular()],
    [
      'each key falls back by itself',
      { catId: 'smoke', shifts: { smoke: 3, bad: -1, big: 1_000_001 }, day: 'monday', phase: 'lunch', clockInIso: '2026-01-05T10:00:00Z' },
      { catId: 'smoke', shifts: { smoke: 3 }, phase: 'off', clockInIso: '2026-01-05T10:00:00Z' },
    ],
  ])('%s', (_name, value, expected) => {
    expect(readRegular(value)).toEqual(expected);
  });
});

describe('readFounding', () => {
  it.each([
    ['valid', { sinceIso: '2026-01-05T10:00:00Z', seen: true }, { sinceIso: '2026-01-05T10:00:00Z', seen: true }],
    ['bad seen is dropped alone', { sinceIso: '2026-01-05T10:00:00Z', seen: 1 }, { sinceIso: '2026-01-05T10:00:00Z' }],
    ['no since', { seen: true }, undefined],
  ])('%s', (_name, value, expected) => {
    expect(readFounding(value)).toEqual(expected);
  });
});
