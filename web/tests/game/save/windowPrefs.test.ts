import { describe, expect, it } from 'vitest';
import { defaultWindowPrefs, readWindowPrefs } from '../../../src/game/save/windowPrefs';

const good = { monitorId: 'x', edge: 'left', x: -40, y: 12, scale: 3, locked: true };

describe('readWindowPrefs', () => {
  it.each([
    ['valid, kept whole', good, good],
    ['absent', undefined, defaultWindowPrefs],
    ['scale 5 replaces the whole record', { ...good, scale: 5 }, defaultWindowPrefs],
    ['missing locked', { ...good, locked: undefined }, defaultWindowPrefs],
    ['fractional x', { ...good, x: 1.5 }, defaultWindowPrefs],
    ['unknown edge', { ...good, edge: 'middle' }, defaultWindowPrefs],
    ['unknown key dropped', { ...good, extra: 1 }, good],
  ])('%s', (_name, value, expected) => {
    expect(readWindowPrefs(value)).toEqual(expected);
  });

  it('hands out a copy of the defaults', () => {
    const got = readWindowPrefs(null);
    got.x = 99;
    expect(defaultWindowPrefs.x).toBe(0);
  });
});
