import { describe, expect, it } from 'vitest';
import {
  coatKey,
  coatRecipe,
  describeCoat,
  normalizeCoat,
  parseCoat,
  recolourPixels,
  resolveCoatRecipe,
  sanitizeCatName,
  type Coat,
} from '../../../src/game/content/coats';
import { hexColour, spritePalette } from '../../../src/stage/palette';

const coat = (pattern: string, color: string, white = 'none', eyes = 'green') => ({ pattern, color, white, eyes }) as Coat;

describe('coat model', () => {
  it.each([
    [coat('calico', 'white', 'lots', 'blue'), coat('calico', 'black', 'none', 'blue')],
    [coat('solid', 'white', 'some', 'gold'), coat('solid', 'white', 'none', 'gold')],
    [coat('tabby', 'silver', 'lots', 'amber'), coat('tabby', 'silver', 'lots', 'amber')],
    [coat('tuxedo', 'silver', 'some'), coat('tuxedo', 'black', 'none')],
  ])('normalizeCoat %o', (input, expected) => {
    expect(normalizeCoat(input)).toEqual(expected);
  });

  it.each([
    ['white absent reads none', { pattern: 'tabby', color: 'ginger', eyes: 'green' }, coat('tabby', 'ginger')],
    ['red eyes', { pattern: 'tabby', color: 'ginger', eyes: 'red' }, undefined],
    ['half white', { pattern: 'tabby', color: 'ginger', white: 'half', eyes: 'green' }, undefined],
    ['a list', ['tabby'], undefined],
  ])('parseCoat: %s', (_name, value, expected) => {
    expect(parseCoat(value)).toEqual(expected);
  });

  it.each([
    [coat('tuxedo', 'black'), 'tuxedo'],
    [coat('tuxedo', 'ginger'), 'ginger and white tuxedo'],
    [coat('colourpoint', 'silver'), 'lilac point'],
    [coat('tabby', 'brown', 'lots'), 'brown tabby with a white chest and socks'],
    [coat('solid', 'cream', 'some'), 'cream cat with a white chest'],
    [coat('calico', 'black'), 'calico'],
    [coat('calico', 'brown'), 'calico (brown & ginger)'],
  ])('describeCoat %o', (c, text) => {
    expect(describeCoat(c)).toBe(text);
  });

  it('keys the normalised coat', () => {
    expect(coatKey(coat('tabby', 'ginger'))).toBe('tabby.ginger.none.green');
    expect(coatKey(coat('calico', 'white', 'lots'))).toBe('calico.black.none.green');
  });
});

describe('sanitizeCatName', () => {
  it.each([
    ['spaces, zero-width and a line break', '  Tom\u200B  Kat\n', 'Tom Kat'],
    ['20 letters keep 16', 'abcdefghijklmnopqrst', 'abcdefghijklmnop'],
    ['16 code points, not UTF-16 units', '🐱'.repeat(20), '🐱'.repeat(16)],
    ['no-break and ideographic spaces', 'Tom\u00A0\u3000Kat', 'Tom Kat'],
    ['direction marks', '\u202EtaK', 'taK'],
    ['trailing space after the cut', 'abcdefghijklmno pq', 'abcdefghijklmno'],
    ['only zero-width characters', '\u200B\u200C\uFEFF', undefined],
    ['not a text', 42, undefined],
  ])('%s', (_name, value, expected) => {
    expect(sanitizeCatName(value)).toBe(expected);
  });
});

describe('recolouring', () => {
  const palette = new Map(spritePalette.map((e) => [e.name.replace(/^sprite-/, ''), hexColour(e.hex)]));

  it('names a missing palette colour', () => {
    expect(() => resolveCoatRecipe(coatRecipe(coat('tabby', 'ginger')), new Map())).toThrow('coat: no palette colour "grey"');
  });

  it('swaps colours and gives white socks only near the bottom of a frame, at most two pixels high', () => {
    // One 3 × 8 frame, three columns: fur down to the last row, fur ending 6 rows up, and no fur.
    const w = 3;
    const h = 8;
    const rgba = new Uint8Array(w * h * 4);
    const put = (x: number, y: number, rgb: number) => rgba.set([rgb >> 16, (rgb >> 8) & 255, rgb & 255, 255], (y * w + x) * 4);
    const grey = palette.get('grey')!;
    for (let y = 0; y < h; y++) put(0, y, grey);
    for (let y = 0; y < 2; y++) put(1, y, grey);
    put(2, 7, palette.get('eye-green')!);
    const resolved = resolveCoatRecipe(coatRecipe(coat('tabby', 'ginger', 'lots', 'blue')), palette);
    const out = recolourPixels(rgba, w, h, w, h, resolved);
    const at = (x: number, y: number) =>
      (out[(y * w + x) * 4]! << 16) | (out[(y * w + x) * 4 + 1]! << 8) | out[(y * w + x) * 4 + 2]!;
    const white = palette.get('white')!;
    expect([at(0, 7), at(0, 6), at(0, 5)]).toEqual([white, white, palette.get('ginger')!]);
    expect(at(1, 1)).toBe(palette.get('ginger')!);
    expect(at(2, 7)).toBe(palette.get('glass')!);
    expect(rgba[0]).toBe(grey >> 16);
  });
});
