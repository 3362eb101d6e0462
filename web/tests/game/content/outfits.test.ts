import { describe, expect, it } from 'vitest';
import {
  outfitAnchorPoint,
  outfitById,
  outfitCatalog,
  outfitKey,
  outfitVariantFile,
  outfitVariantOrDefault,
  parseOutfitKey,
  validateOutfits,
} from '../../../src/game/content/outfits';

const beret = outfitById('beret')!;
const collar = outfitById('tag_collar')!;

describe('outfit catalogue', () => {
  it('holds 25 outfits and 99 variants', () => {
    expect(outfitCatalog).toHaveLength(25);
    expect(outfitCatalog.reduce((n, o) => n + o.variants.length, 0)).toBe(99);
    expect(collar.variants[0]).toEqual({ id: 'rose', name: 'Red', swatch: '#E07A7A' });
    expect(outfitById('chef_toque')!.name).toBe('Chef’s Toque');
    expect(outfitById('round_glasses')!.anchor).toEqual({ x: 3, y: -1 });
  });

  it.each([
    ['a repeated id', [...outfitCatalog, outfitCatalog[0]], 'duplicate outfit id: rose_hat'],
    ['an unknown season', [...outfitCatalog, { ...outfitCatalog[0]!, id: 'x', season: 'monsoon' }], 'outfit x: unknown season'],
    ['a ":" in an id', [{ ...outfitCatalog[0]!, id: 'a:b' }], 'outfit a:b: id'],
    ['a bad swatch', [{ ...beret, variants: [{ id: 'x', name: 'X', swatch: 'red' }] }], 'outfit beret: variants.0.swatch'],
  ])('%s fails the start-up check', (_name, rows, message) => {
    expect(() => validateOutfits(rows)).toThrow(message);
  });

  it('defaults missing variants to none', () => {
    const [row] = validateOutfits([{ ...beret, variants: undefined }]);
    expect(row!.variants).toEqual([]);
    expect(outfitVariantOrDefault(row!, 'sky')).toBeUndefined();
    expect(outfitVariantFile(row!, 'sky')).toBe('beret.png');
  });
});

describe('outfit lookups', () => {
  it.each([
    ['tag collar, unknown colour', () => outfitVariantOrDefault(collar, 'plaid'), 'rose'],
    ['tag collar, sky', () => outfitVariantOrDefault(collar, 'sky'), 'sky'],
    ['beret charcoal file', () => outfitVariantFile(beret, 'charcoal'), 'beret--charcoal.png'],
    ['beret default file', () => outfitVariantFile(beret, 'rose'), 'beret.png'],
    ['beret unknown colour file', () => outfitVariantFile(beret, 'plaid'), 'beret.png'],
    ['upper-case extension', () => outfitVariantFile({ ...beret, file: 'Beret.PNG' }, 'sky'), 'Beret--sky.png'],
    ['key', () => outfitKey('beret', 'sky'), 'beret:sky'],
    ['key without variant', () => outfitKey('beret'), 'beret'],
  ])('%s', (_name, look, expected) => {
    expect(look()).toBe(expected);
  });

  it.each([
    ['beret:sky', { id: 'beret', variant: 'sky' }],
    ['beret:', { id: 'beret' }],
    ['beret', { id: 'beret' }],
    ['a:b:c', { id: 'a', variant: 'b:c' }],
  ])('parseOutfitKey(%s)', (key, expected) => {
    expect(parseOutfitKey(key)).toEqual(expected);
  });

  it.each([
    [1, { x: 10, y: 4, flip: 1 }],
    [-1, { x: 22, y: 4, flip: -1 }],
  ] as const)('anchor point facing %s', (facing, expected) => {
    expect(outfitAnchorPoint({ head: { x: 10, y: 4 } }, 'head', 32, facing)).toEqual(expected);
  });

  it('a frame without the point hides the piece', () => {
    expect(outfitAnchorPoint({ neck: { x: 1, y: 1 } }, 'head', 32, 1)).toBeUndefined();
  });
});
