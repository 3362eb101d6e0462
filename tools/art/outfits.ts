// Draws the outfit pictures, one PNG per outfit colour, from one template per
// outfit with the variant's colours, at the sizes the catalogue gives.
// Usage (from web/): npx tsx ../tools/art/outfits.ts [--sheet out.png]
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { outfitCatalog, outfitPictureSizes, outfitVariantFile, type OutfitDef } from '../../web/src/game/content/outfits';
import { encodePng } from '../lib/png';
import { outfitTemplates } from './outfitsTemplates';

export const outfitsDir = join(dirname(fileURLToPath(import.meta.url)), '../../assets/outfits');

type Rgba = [number, number, number, number];

const hexRgb = (hex: string): [number, number, number] => {
  const n = Number.parseInt(hex.slice(1), 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
};
const scale = (c: [number, number, number], f: number): [number, number, number] =>
  c.map((v) => Math.min(255, Math.round(v * f))) as [number, number, number];
const mix = (c: [number, number, number], to: [number, number, number], t: number): [number, number, number] =>
  c.map((v, i) => Math.round(v + (to[i]! - v) * t)) as [number, number, number];

const WHITE = hexRgb('#F2F1F4');

const fixed: Record<string, Rgba> = {
  w: [...WHITE, 255],
  W: [...hexRgb('#C9C7D1'), 255],
  k: [...hexRgb('#26222A'), 255],
  o: [...hexRgb('#1E1A1E'), 255],
  y: [...hexRgb('#E6CF5A'), 255],
  Y: [...hexRgb('#B0993A'), 255],
  c: [...hexRgb('#F2C9A0'), 255],
  n: [...hexRgb('#D9A774'), 255],
  g: [...hexRgb('#5FAE4E'), 255],
  G: [...hexRgb('#3F7044'), 255],
  p: [...hexRgb('#F2A3B8'), 255],
  r: [...hexRgb('#C0394B'), 255],
  x: [...hexRgb('#9DBAC4'), 110],
  B: [...hexRgb('#4F3424'), 255],
};

function variantColours(swatch: string): Record<string, Rgba> {
  const main = hexRgb(swatch);
  // Dark colours get a stronger lift so their highlight still reads.
  const bright = main[0] * 0.3 + main[1] * 0.59 + main[2] * 0.11;
  return {
    m: [...main, 255],
    l: [...mix(main, WHITE, bright < 110 ? 0.35 : 0.45), 255],
    d: [...(bright > 200 ? scale(main, 0.78) : scale(main, 0.68)), 255],
  };
}

export function outfitTemplate(outfit: OutfitDef): string[] {
  const size = outfitPictureSizes[outfit.id];
  if (!size) throw new Error(`outfit ${outfit.id}: no picture size`);
  const rows = [...(outfitTemplates[outfit.id] ?? [])];
  if (rows.length !== size.h || rows.some((r) => r.length !== size.w)) {
    throw new Error(`outfit ${outfit.id}: template is not ${size.w} × ${size.h}`);
  }
  return rows;
}

export function drawOutfit(outfit: OutfitDef, swatch: string): { width: number; height: number; rgba: Uint8Array } {
  const rows = outfitTemplate(outfit);
  const width = rows[0]!.length;
  const height = rows.length;
  const colours = { ...fixed, ...variantColours(swatch) };
  const rgba = new Uint8Array(width * height * 4);
  rows.forEach((row, y) => {
    [...row].forEach((ch, x) => {
      if (ch === '.') return;
      const c = colours[ch];
      if (!c) throw new Error(`outfit ${outfit.id}: unknown letter ${ch}`);
      rgba.set(c, (y * width + x) * 4);
    });
  });
  return { width, height, rgba };
}

/** Every picture by file name, in catalogue order. */
export function outfitPictures(): Map<string, Buffer> {
  const out = new Map<string, Buffer>();
  for (const outfit of outfitCatalog) {
    for (const variant of outfit.variants) {
      const pic = drawOutfit(outfit, variant.swatch);
      out.set(outfitVariantFile(outfit, variant.id), encodePng(pic.width, pic.height, pic.rgba));
    }
  }
  return out;
}

/** All variants of all outfits on one sheet, scaled up, on a café-wall background. */
export function outfitContactSheet(): { width: number; height: number; rgba: Uint8Array } {
  const S = 6;
  const cellW = 21;
  const cellH = 13;
  const width = 4 * cellW * S;
  const height = outfitCatalog.length * cellH * S;
  const rgba = new Uint8Array(width * height * 4);
  for (let i = 0; i < width * height; i++) rgba.set([0xf4, 0xe6, 0xcc, 255], i * 4);
  outfitCatalog.forEach((outfit, row) => {
    outfit.variants.forEach((variant, col) => {
      const pic = drawOutfit(outfit, variant.swatch);
      for (let y = 0; y < pic.height; y++) {
        for (let x = 0; x < pic.width; x++) {
          const a = pic.rgba[(y * pic.width + x) * 4 + 3]!;
          if (a === 0) continue;
          const isAnchor = x === outfit.anchor.x && y === outfit.anchor.y;
          for (let sy = 0; sy < S; sy++) {
            for (let sx = 0; sx < S; sx++) {
              const px = (col * cellW + 1 + x) * S + sx;
              const py = (row * cellH + 1 + y) * S + sy;
              const i = (py * width + px) * 4;
              const t = a / 255;
              for (let ch = 0; ch < 3; ch++) {
                const v = pic.rgba[(y * pic.width + x) * 4 + ch]!;
                rgba[i + ch] = Math.round(v * t + rgba[i + ch]! * (1 - t));
              }
              if (isAnchor && sx === S >> 1 && sy === S >> 1) rgba.set([255, 0, 255, 255], i);
            }
          }
        }
      }
    });
  });
  return { width, height, rgba };
}

if (process.argv[1]?.endsWith('outfits.ts')) {
  const sheetAt = process.argv.indexOf('--sheet');
  if (sheetAt > 0) {
    const out = process.argv[sheetAt + 1] ?? '/tmp/outfits.png';
    const sheet = outfitContactSheet();
    writeFileSync(out, encodePng(sheet.width, sheet.height, sheet.rgba));
    console.log(`wrote ${out}`);
  } else {
    mkdirSync(outfitsDir, { recursive: true });
    const pictures = outfitPictures();
    for (const [file, png] of pictures) writeFileSync(join(outfitsDir, file), png);
    console.log(`wrote ${pictures.size} pictures to ${outfitsDir}`);
  }
}
