// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { TextureSource } from 'pixi.js';
import { catSheetDocs, loadCatSheetsFrom, spriteImageUrls } from '../../src/stage/catSheets';

// Reads the size from the PNG header of a data URL, standing in for decoding.
const loader = vi.fn(async (url: string) => {
  const bytes = Buffer.from(url.slice(url.indexOf(',') + 1), 'base64');
  if (bytes.length < 24) throw new Error('broken image');
  return new TextureSource({ width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) });
});

const mochiDoc = catSheetDocs['/assets/sprites/mochi/mochi.json'] as { meta: Record<string, unknown> };
const mochiPng = spriteImageUrls['/assets/sprites/mochi/mochi.png']!;

describe('loadCatSheetsFrom', () => {
  afterEach(() => vi.restoreAllMocks());

  it('loads all fifteen embedded sheets in path order without errors', async () => {
    const { sheets, errors } = await loadCatSheetsFrom(catSheetDocs, spriteImageUrls, loader);
    expect(errors).toEqual([]);
    expect(sheets).toHaveLength(15);
    expect(sheets[0]!.name).toBe('benji');
    expect(sheets.at(-1)!.name).toBe('smoke');
    const mochi = sheets.find((s) => s.name === 'mochi')!;
    expect(mochi.clips.get('walk')!.textures[1]!.label).toBe('mochi#160,0');
    // Each frame has one texture shared by every clip that shows it.
    expect(new Set([...mochi.clips.values()].flatMap((c) => c.textures)).size).toBe(24);
  });

  it('reports failing sheets by name and still loads the others', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const docs = {
      '/s/a/a.json': { ...mochiDoc, meta: { ...mochiDoc.meta, image: 'other.png' } },
      '/s/b/b.json': { ...mochiDoc, meta: { ...mochiDoc.meta, image: 'sub\\dir/b.png' } },
      '/s/c/c.json': mochiDoc,
      '/s/d/d.json': { frames: {}, meta: mochiDoc.meta },
      '/s/e/e.json': mochiDoc,
      '/s/f/f.json': mochiDoc,
    };
    const images = {
      '/s/a/a-sheet.png': mochiPng,
      '/s/b/b.png': mochiPng,
      '/s/e/e.png': 'data:image/png;base64,AAAA',
      // A 32 × 32 picture cannot hold mochi's 24 frames.
      '/s/f/f.png': `data:image/png;base64,${Buffer.from(tinyPng()).toString('base64')}`,
    };
    const { sheets, errors } = await loadCatSheetsFrom(docs, images, loader);
    expect(sheets.map((s) => s.name)).toEqual(['a', 'b']);
    expect(errors[0]).toBe('c: no PNG next to /s/c/c.json');
    expect(errors[1]).toMatch(/^d: /);
    expect(errors[2]).toBe('e: broken image');
    expect(errors[3]).toMatch(/^f: Frame \d+ .* outside the 32 × 32 image/);
    expect(console.error).toHaveBeenCalledWith('[sheets] failed to load /s/c/c.json', expect.any(Error));
  });
});

function tinyPng(): Uint8Array {
  const b = Buffer.alloc(24);
  b.writeUInt32BE(32, 16);
  b.writeUInt32BE(32, 20);
  return b;
}
