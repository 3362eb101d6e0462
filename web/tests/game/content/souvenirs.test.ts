import { describe, expect, it } from 'vitest';
import { spritePalette } from '../../../src/stage/palette';
import {
  cafeSizes,
  maxCafeSize,
  souvenirCatalog,
  souvenirIconArt,
  souvenirIconLetters,
  souvenirLine,
  souvenirsAtPlace,
  validateSouvenirCatalog,
} from '../../../src/game/content/souvenirs';

const { places, souvenirs } = souvenirCatalog;

describe('souvenir catalogue', () => {
  it('holds 12 places and 25 souvenirs', () => {
    expect(places).toHaveLength(12);
    expect(souvenirs).toHaveLength(25);
    expect(souvenirsAtPlace('yarn_shop').map((s) => s.id)).toEqual(['button', 'spool', 'mitten']);
    expect(souvenirs.find((s) => s.id === 'postcard')!.line).toBe('{cat} brought back a postcard. It says “Wish you were here.”');
  });

  it.each([
    [
      'a souvenir and a place share an id',
      places,
      [...souvenirs, { ...souvenirs[0]!, id: 'park' }],
      'duplicate souvenir content id: park',
    ],
    ['a line without {cat}', places, [{ ...souvenirs[0]!, line: 'A bone.' }, ...souvenirs.slice(1)], 'souvenir fish_bone: line'],
    ['an unknown place', places, [...souvenirs, { ...souvenirs[0]!, id: 'x', place: 'moon' }], 'x: unknown place moon'],
    [
      'a place without souvenirs',
      [...places, { id: 'moon', name: 'the moon', doing: 'is on the moon' }],
      souvenirs,
      'moon: no souvenirs',
    ],
    ['an unknown season', places, [...souvenirs, { ...souvenirs[0]!, id: 'x', season: 'monsoon' }], 'souvenir x: season'],
    ['no souvenirs', places, [], 'no souvenirs'],
  ])('%s fails the start-up check', (_name, p, s, message) => {
    expect(() => validateSouvenirCatalog(p, s)).toThrow(message);
  });

  it.each([
    ['a plain name', 'Mochi', 'Mochi brought back a daisy'],
    ['a name with $ patterns', '$&$1$$', '$&$1$$ brought back a daisy'],
    ['a name holding the token', '{cat}', '{cat} brought back a daisy'],
  ])('line with %s', (_name, cat, start) => {
    expect(souvenirLine(souvenirs.find((s) => s.id === 'daisy')!.line, cat).startsWith(start)).toBe(true);
  });

  it('café sizes top out at 16', () => {
    expect(cafeSizes).toEqual([6, 8, 10, 12, 14, 16]);
    expect(maxCafeSize).toBe(16);
  });
});

describe('souvenir icons', () => {
  const paletteNames = new Set(spritePalette.map((e) => e.name));

  it('every letter names a palette colour', () => {
    for (const [letter, name] of Object.entries(souvenirIconLetters)) expect(paletteNames.has(name), letter).toBe(true);
  });

  it.each(souvenirs.map((s) => s.id))('%s is a 16 × 16 grid of two to seven known letters, no outline', (id) => {
    const grid = souvenirIconArt[id]!;
    expect(grid).toHaveLength(16);
    for (const row of grid) expect(row).toHaveLength(16);
    const letters = new Set(grid.join('').replaceAll('.', ''));
    expect(letters.size).toBeGreaterThanOrEqual(2);
    expect(letters.size).toBeLessThanOrEqual(7);
    expect(letters.has('o')).toBe(false);
    for (const l of letters) expect(souvenirIconLetters[l], l).toBeDefined();
  });

  it('has an icon for exactly the catalogue souvenirs', () => {
    expect(Object.keys(souvenirIconArt).sort()).toEqual(souvenirs.map((s) => s.id).sort());
  });
});
