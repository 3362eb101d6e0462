import { afterEach, describe, expect, it } from 'vitest';
import { newSave } from '../../../src/game/save/load';
import {
  currentSeason,
  isSeasonallyAvailable,
  keepSeasonalItem,
  pendingSeasonGreeting,
  seasonAt,
  seasonGazetteLines,
  seasonKey,
  seasonKeyStart,
  seasonRows,
  seasonTable,
  setSeasonDate,
  validateSeasons,
} from '../../../src/game/content/seasons';
import { furnitureDef } from '../../../src/game/content/catalog';

const local = (y: number, m: number, d: number, h = 12) => new Date(y, m - 1, d, h);

afterEach(() => setSeasonDate(null));

describe('season calendar', () => {
  it.each([
    [local(2028, 2, 28), 'winter'],
    [local(2028, 2, 29), 'winter'],
    [local(2026, 3, 1, 0), 'spring'],
    [local(2026, 11, 30, 23), 'autumn'],
    [local(2026, 12, 1, 0), 'winter'],
    [local(2026, 7, 4), 'summer'],
  ])('%s is %s', (date, id) => {
    expect(seasonAt(date)?.id).toBe(id);
  });

  it.each([
    ['winter', local(2027, 1, 15), 'winter-2026'],
    ['winter', local(2026, 12, 1, 0), 'winter-2026'],
    ['winter', local(2026, 11, 30), 'winter-2025'],
    ['spring', local(2026, 3, 1, 0), 'spring-2026'],
  ])('%s key on %s is %s', (id, date, key) => {
    expect(
      seasonKey(
        seasonTable.find((s) => s.id === id)!,
        date,
      ),
    ).toBe(key);
  });

  it('seasonKeyStart is local midnight of the window start, NaN when unknown', () => {
    expect(seasonKeyStart('winter-2026')).toBe(local(2026, 12, 1, 0).getTime());
    expect(seasonKeyStart('monsoon-2026')).toBeNaN();
    expect(seasonKeyStart('winter-26')).toBeNaN();
  });
});

describe('season table check', () => {
  const withRow = (id: string, change: object) => seasonRows.map((r) => (r.id === id ? { ...r, ...change } : r));
  it.each([
    ['overlapping windows', withRow('winter', { end: { month: 3, day: 2 } }), 'seasons overlap on 3/1: winter, spring'],
    ['a repeated id', [...seasonRows, seasonRows[1]], 'duplicate season: spring'],
    ['an empty window', withRow('summer', { end: { month: 6, day: 1 } }), 'summer: empty season window'],
    ['a lower-case gazette line', withRow('spring', { gazette: ['hello'] }), 'season spring: gazette.0'],
    ['day 29', withRow('spring', { start: { month: 3, day: 29 } }), 'season spring: start.day'],
    ['no rows', [], 'season table is empty'],
  ])('%s fails', (_name, rows, message) => {
    expect(() => validateSeasons(rows)).toThrow(message);
  });
});

describe('season clock', () => {
  it.each([
    ['a day text puts the game in its season', '2026-07-04', 'summer'],
    ['a date text', '2026-12-24T10:00:00Z', 'winter'],
    ['milliseconds', local(2026, 10, 1).getTime(), 'autumn'],
    ['a text that is not a date clears it', 'not a date', 'spring'],
  ])('%s', (_name, value, id) => {
    setSeasonDate(value);
    expect(currentSeason(local(2026, 4, 1))?.id).toBe(id);
  });
});

describe('greetings and availability', () => {
  it('does not greet a window older than one already greeted', () => {
    const save = newSave(0);
    save.seasons = { greeted: ['winter-2026'], kept: [] };
    expect(pendingSeasonGreeting(save, local(2026, 4, 2))).toBeUndefined();
    expect(pendingSeasonGreeting(save, local(2027, 3, 2))).toBe('spring-2027');
    save.seasons.greeted = [];
    expect(pendingSeasonGreeting(save, local(2026, 4, 2))).toBe('spring-2026');
  });

  it('keeps seasonal items without repeats, newest 200', () => {
    const save = newSave(0);
    expect(keepSeasonalItem(save, 'wreath')).toBe(true);
    expect(keepSeasonalItem(save, 'wreath')).toBe(false);
    for (let i = 0; i < 200; i++) keepSeasonalItem(save, `x${i}`);
    expect(save.seasons!.kept).toHaveLength(200);
    expect(save.seasons!.kept[0]).toBe('x0');
  });

  it.each([
    ['never had one', () => {}, false],
    ['kept', (s: any) => (s.seasons = { greeted: [], kept: ['cocoa_bar'] }), true],
    ['in storage', (s: any) => (s.ownedFurniture.cocoa_bar = 1), true],
    ['purchased', (s: any) => (s.purchased.cocoa_bar = 1), true],
    ['only placed', (s: any) => s.cafe.placed.push({ uid: 'x', defId: 'cocoa_bar', gx: 0, gy: 0, flip: false }), false],
  ])('cocoa_bar in July: %s', (_name, change, available) => {
    const save = newSave(0);
    change(save);
    expect(isSeasonallyAvailable(furnitureDef('cocoa_bar')!, save, local(2026, 7, 4))).toBe(available);
  });

  it.each([
    ['no lines', [], local(2026, 12, 10), 4, []],
    [
      'three lines in winter, seed 4',
      ['a', 'b', 'c'],
      local(2026, 12, 10),
      4,
      ['a', 'FOUND: ONE MITTEN, SLIGHTLY CHEWED. ASK AT THE COUNTER.'],
    ],
    ['one line, negative seed', ['a'], local(2026, 12, 10), -1, ['WEATHER: SNOW OUTSIDE, WARM LAPS INSIDE. NAPS LIKELY.']],
  ])('gazette lines: %s', (_name, lines, now, seed, expected) => {
    expect(seasonGazetteLines(lines, now, seed)).toEqual(expected);
  });
});
