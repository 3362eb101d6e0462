import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { FURNITURE_DIR, FURNITURE_MODULE, furnitureModule, furniturePngs, twoSided } from '../../../tools/art/furniture';
import { furnitureImageUrls } from '../../src/room/furnitureImages';
import { furnitureManifest } from '../../src/room/manifest';
import { validateFurnitureManifest } from '../../src/room/manifestReader';
import { buildSpriteLibrary } from '../../src/room/sprites';
import { PixelBuffer } from '../../src/stage/pixelBuffer';
import { decodePng } from '../support/png';

/** Decodes a bundled picture's data URL into the pixels the sprite library reads. */
function decodeDataUrl(dataUrl: string): PixelBuffer {
  const { w, h, rgba } = decodePng(Buffer.from(dataUrl.slice(dataUrl.indexOf(',') + 1), 'base64'));
  const out = new PixelBuffer(w, h);
  out.data.set(rgba);
  return out;
}

const { items } = validateFurnitureManifest(furnitureManifest);

describe('furniture art', () => {
  const pngs = furniturePngs();

  it('regenerates every committed picture and the bundled module byte for byte', () => {
    expect(pngs.size).toBe(47);
    for (const [id, png] of pngs) expect([id, readFileSync(resolve(FURNITURE_DIR, `${id}.png`)).equals(png)]).toEqual([id, true]);
    expect(readFileSync(FURNITURE_MODULE, 'utf8')).toBe(furnitureModule(pngs));
  });

  it('draws each piece at its manifest size, with every frame and side, none of them empty', () => {
    for (const def of items) {
      const { w, h, alpha } = decodePng(pngs.get(def.id)!);
      const frames = def.frames * (twoSided(def) ? 2 : 1);
      expect([def.id, w, h]).toEqual([def.id, def.w * frames, def.h]);
      // Count opaque pixels per frame.
      for (let f = 0; f < frames; f++) {
        let opaque = 0;
        for (let y = 0; y < h; y++) for (let x = f * def.w; x < (f + 1) * def.w; x++) if (alpha(x, y) > 0) opaque++;
        expect([def.id, f, opaque > 20]).toEqual([def.id, f, true]);
      }
    }
  });

  it('bundles one data URL per manifest file', () => {
    for (const def of items) expect(furnitureImageUrls[`/assets/iso/${def.file}`]).toMatch(/^data:image\/png;base64,/);
  });

  it('loads every bundled picture into the sprite library with no placeholder and no warning', async () => {
    const lib = await buildSpriteLibrary({ decode: async (src) => decodeDataUrl(src), log: () => {} });
    expect(lib.errors).toEqual([]);
    expect(lib.defs.filter((e) => e.placeholder).map((e) => e.def.id)).toEqual([]);
    expect(lib.defs).toHaveLength(48);
    const tower = lib.byId.get('cat_tower')!;
    expect(tower.orient[2].frames[0]).not.toBe(tower.orient[0].frames[0]);
    expect(tower.height).toBe(68);
  });
});
