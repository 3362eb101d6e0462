// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { outfitCatalog } from '../../src/game/content/outfits';
import { outfitImageUrl } from '../../src/stage/outfitLayer';
import { outfitSpriteKeys } from '../../src/game/content/outfitKeys';
import { bundledOutfitImages, registerBundledOutfitImages } from '../../src/stage/outfitPictures';

describe('bundled outfit pictures', () => {
  it('every variant of every outfit has its picture as PNG data once registered', () => {
    registerBundledOutfitImages();
    const missing: string[] = [];
    for (const def of outfitCatalog)
      for (const v of def.variants)
        if (!outfitImageUrl(def, v.id).startsWith('data:image/png;base64,')) missing.push(`${def.id}:${v.id}`);
    expect(missing).toEqual([]);
    expect(Object.keys(bundledOutfitImages)).toHaveLength(outfitCatalog.reduce((n, d) => n + d.variants.length, 0));
    const beret = outfitCatalog.find((d) => d.id === 'beret')!;
    expect(outfitImageUrl(beret, 'sky')).not.toBe(outfitImageUrl(beret, 'sage'));
  });
});

describe('outfitSpriteKeys', () => {
  it.each([
    { worn: {}, colours: undefined, spec: {} },
    { worn: { head: 'beret', neck: 'bell_collar' }, colours: undefined, spec: { head: 'beret', neck: 'bell_collar' } },
    {
      worn: { head: 'beret', face: 'sunglasses' },
      colours: { beret: 'sky', scarf: 'rose' },
      spec: { head: 'beret:sky', face: 'sunglasses' },
    },
    { worn: { neck: 'scarf' }, colours: { toString: 'x' } as Record<string, string>, spec: { neck: 'scarf' } },
  ])('$worn with $colours → $spec', ({ worn, colours, spec }) => {
    expect(outfitSpriteKeys(worn, colours)).toEqual(spec);
  });
});
