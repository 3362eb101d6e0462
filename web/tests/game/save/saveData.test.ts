import { describe, expect, it } from 'vitest';
import { parseSaveText } from '../../../src/game/save/load';
import { emptyProgress } from '../../../src/game/save/progress';
import { validateSave } from '../../../src/game/save/saveData';
import { defaultWindowPrefs } from '../../../src/game/save/windowPrefs';
import { gradedFixture, validSave } from './fixtures';

describe('the graded-load fixture', () => {
  const now = Date.parse('2026-02-01T00:00:00Z');
  const result = parseSaveText(gradedFixture, now);
  const save = result.save;

  it('loads as ok with every local repair', () => {
    expect(result.status).toBe('ok');
    expect(result.error).toBeUndefined();
    expect(save.cafe.size).toBe(6);
    expect(save.cafe.placed.map((p) => p.uid)).toEqual(['a', 'c']);
    expect(save.cafe.placed[0]!.mountY).toBe(13);
    expect('facing' in save.cafe.placed[1]!).toBe(false);
    expect(save.ownedFurniture).toEqual({ rug: 1, window: 1 });
    expect(save.cafe.featured).toEqual(['a', 'b']);
    expect('outfitColors' in save.cats.mochi!).toBe(false);
    expect(save.settings.muted).toBe(true);
    expect(save.settings.volume).toBe(0.4);
    expect(save.settings.trackingEnabled).toBe(false);
    expect(save.window).toEqual(defaultWindowPrefs);
    expect(save.transactions.lifetimeSpent).toBe(380);
    expect(save.transactions.hourly).toEqual([]);
    expect(save.progress).toEqual(emptyProgress());
    expect('junk' in save).toBe(false);
  });

  it('is stable: a loaded save reloads to itself', () => {
    expect(parseSaveText(JSON.stringify(save), now)).toEqual({ save, status: 'ok' });
  });
});

type Damage = (s: Record<string, any>) => void;

describe('fatal versus local damage', () => {
  it.each<[string, Damage, string]>([
    ['cafe.size null', (s) => (s.cafe.size = null), 'cafe.size'],
    ['cafe.size 7', (s) => (s.cafe.size = 7), 'cafe.size'],
    ['cafe.size "8"', (s) => (s.cafe.size = '8'), 'cafe.size'],
    ['bond 101', (s) => (s.cats.mochi.bond = 101), 'cats.mochi.bond'],
    ['outfit {head: null}', (s) => (s.cats.mochi.outfit = { head: null }), 'cats.mochi.outfit.head'],
    ['a cat without name', (s) => delete s.cats.mochi.name, 'cats.mochi.name'],
    ['beans 1.5', (s) => (s.beans = 1.5), 'beans'],
    ['no cafe', (s) => delete s.cafe, 'cafe'],
    ['cats a list', (s) => (s.cats = []), 'cats'],
    ['createdAt not ISO', (s) => (s.createdAt = 'Jan 5 2026'), 'createdAt'],
    ['lifetime.pets negative', (s) => (s.lifetime.pets = -1), 'lifetime.pets'],
    ['hourBucket missing', (s) => delete s.hourBucket, 'hourBucket'],
    // Both would reach the host as "a\uFFFD" and one of the two cats would vanish.
    [
      'two cat ids differing in lone surrogates',
      (s) => ((s.cats['a\uD800'] = { ...s.cats.mochi }), (s.cats['a\uDC00'] = { ...s.cats.mochi })),
      'cats',
    ],
  ])('%s is corrupt', (_name, damage, path) => {
    const value = validSave();
    damage(value);
    const result = parseSaveText(JSON.stringify(value), 0);
    expect(result.status).toBe('corrupt');
    expect(result.error).toContain(`${path}: `);
    expect(result.save.cafe.placed).toHaveLength(10);
  });

  it.each<[string, Damage, (s: any) => unknown, unknown]>([
    ['bad progress.petsToday resets progress', (s) => (s.progress.petsToday = { mochi: -1 }), (s) => s.progress, emptyProgress()],
    [
      'bad playToday drops only it',
      (s) => (s.progress.playToday = { mochi: -1 }),
      (s) => [s.progress.firstRunSeen, 'playToday' in s.progress],
      [true, false],
    ],
    [
      'bad outfit colour drops only it',
      (s) => (s.cats.mochi.outfitColors = { beret: '', bow_tie: 'sky' }),
      (s) => s.cats.mochi.outfitColors,
      { bow_tie: 'sky' },
    ],
    ['settings a text', (s) => (s.settings = 'x'), (s) => s.settings.volume, 0.4],
    ['customCats all bad', (s) => (s.customCats = [{ id: 'own-0' }]), (s) => 'customCats' in s, false],
    [
      'a featured id with a lone surrogate drops only it',
      (s) => (s.cafe.featured = ['mochi', 'x\uDFFF', 'y\uD83D\uDE00']),
      (s) => s.cafe.featured,
      ['mochi', 'y\uD83D\uDE00'],
    ],
    [
      'unknown nested keys',
      (s) => (s.lifetime.extra = 1),
      (s) => Object.keys(s.lifetime).sort(),
      ['beansEarned', 'focusSeconds', 'pets', 'visits'],
    ],
  ])('%s is ok', (_name, damage, pick, expected) => {
    const value = validSave();
    damage(value);
    const result = parseSaveText(JSON.stringify(value), 0);
    expect(result.status).toBe('ok');
    expect(pick(result.save)).toEqual(expected);
  });

  it('collects every fatal problem, joined with "; "', () => {
    const value = validSave();
    value.beans = -1;
    value.cafe.size = 7;
    expect(parseSaveText(JSON.stringify(value), 0).error).toMatch(/^beans: .+; cafe\.size: .+$/);
  });

  it('never changes its input', () => {
    const value = validSave();
    value.cafe.placed = [
      { uid: 'a', defId: 'rug', gx: 0, gy: 0, flip: false },
      { uid: 'a', defId: 'rug', gx: 1, gy: 0, flip: false },
    ];
    const before = structuredClone(value);
    validateSave(value);
    expect(value).toEqual(before);
  });

  it('adds strays to existing storage counts', () => {
    const value = validSave();
    value.ownedFurniture = { rug: 2 };
    value.cafe.placed = [{ uid: 'a', defId: 'rug', gx: 0, gy: 0, flip: false, wall: 'up' }];
    const checked = validateSave(value);
    expect(checked.ok && checked.save.ownedFurniture).toEqual({ rug: 3 });
  });
});

describe('map keys from stored data', () => {
  it('keeps a "__proto__" key as an entry instead of a prototype', () => {
    const text = JSON.stringify(validSave())
      .replace('"cafe":{', '"ownedFurniture":{"__proto__":2},"cafe":{')
      .replace('"placed":[]', '"placed":[{"uid":"x","defId":"__proto__","gx":0,"gy":0,"flip":false,"wall":"up"}]');
    const { save, status } = parseSaveText(text, 0);
    expect(status).toBe('ok');
    expect(Object.getPrototypeOf(save.ownedFurniture)).toBe(Object.prototype);
    expect(Object.entries(save.ownedFurniture)).toEqual([['__proto__', 3]]);
  });
});
