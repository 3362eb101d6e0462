import { describe, expect, it } from 'vitest';
import { readBrewStreak } from '../../../src/game/save/brewStreak';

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
