// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { LruCache, RECOLOUR_CACHE_SIZE, spritePaletteMap } from '../../src/stage/ownCatSheets';
import { coatRecipe, resolveCoatRecipe, coatPatterns, coatColoursByPattern, eyeColours } from '../../src/game/content';

describe('own-cat sheet caches', () => {
  it('with 33 pairs drawn, the first one not used since is drawn again; a hit keeps its entry', () => {
    const cache = new LruCache<string, number>(RECOLOUR_CACHE_SIZE);
    let draws = 0;
    const get = (k: string) => cache.get(k) ?? (cache.set(k, ++draws), draws);
    for (let i = 0; i < 33; i++) get(`mochi|${i}`);
    expect(cache.size).toBe(32);
    expect(draws).toBe(33);
    get('mochi|1');
    expect(draws).toBe(33);
    get('mochi|0');
    expect(draws).toBe(34);
    get('mochi|1');
    expect(draws).toBe(34);
  });

  it('every coat resolves against the sprite palette', () => {
    for (const pattern of coatPatterns)
      for (const color of coatColoursByPattern[pattern])
        for (const eyes of eyeColours)
          for (const white of ['none', 'some', 'lots'] as const)
            expect(() => resolveCoatRecipe(coatRecipe({ pattern, color, white, eyes }), spritePaletteMap)).not.toThrow();
  });
});
