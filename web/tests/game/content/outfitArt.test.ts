// The committed outfit pictures are exactly what the generator draws.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { outfitCatalog, outfitPictureSizes, outfitVariantFile } from '../../../src/game/content/outfits';
import { outfitPictures, outfitsDir } from '../../../../tools/art/outfits';

const pictures = outfitPictures();

describe('outfit pictures', () => {
  it('one committed file per variant, and nothing else', () => {
    const expected = outfitCatalog.flatMap((o) => o.variants.map((v) => outfitVariantFile(o, v.id))).sort();
    expect(expected).toHaveLength(99);
    expect([...pictures.keys()].sort()).toEqual(expected);
    expect(readdirSync(outfitsDir).sort()).toEqual(expected);
  });

  it.each([...pictures.keys()])('%s matches the generator byte for byte and has its outfit size', (file) => {
    const committed = readFileSync(join(outfitsDir, file));
    expect(committed.equals(pictures.get(file)!)).toBe(true);
    const id = file.replace(/(--.*)?\.png$/, '');
    expect([committed.readUInt32BE(16), committed.readUInt32BE(20)]).toEqual([
      outfitPictureSizes[id]!.w,
      outfitPictureSizes[id]!.h,
    ]);
  });
});
