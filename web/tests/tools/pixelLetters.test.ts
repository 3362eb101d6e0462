import { readdirSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import * as fontkit from 'fontkit';
import { describe, expect, it } from 'vitest';
import {
  PIXEL_LETTERS,
  PIXEL_LETTERS_DIR,
  PIXEL_LETTER_WEIGHTS,
  pixelLetterFile,
  pixelLetterFonts,
} from '../../../tools/art/pixelLetters';

const CORE_CSS = resolve(import.meta.dirname, '../../src/core/theme/core.css');

function open(bytes: Buffer): fontkit.Font {
  const font = fontkit.create(bytes);
  if (!('glyphForCodePoint' in font)) throw new Error('not a single font');
  return font;
}

const face = (weight: number): fontkit.Font =>
  open(
    readFileSync(
      resolve(
        import.meta.dirname,
        `../../node_modules/@fontsource/pixelify-sans/files/pixelify-sans-latin-${weight}-normal.woff2`,
      ),
    ),
  );

const codePoints = Object.keys(PIXEL_LETTERS).map((ch) => ch.codePointAt(0)!);

describe('pixel letters', () => {
  const fonts = pixelLetterFonts();

  it('regenerates every committed font byte for byte, and nothing else lives beside them', () => {
    expect([...fonts.keys()].sort()).toEqual(readdirSync(PIXEL_LETTERS_DIR).sort());
    for (const [name, bytes] of fonts)
      expect([name, readFileSync(resolve(PIXEL_LETTERS_DIR, name)).equals(bytes)]).toEqual([name, true]);
  });

  // A letter that sits higher, runs wider or takes more room than the face's
  // own would show in every word it is in, and a line that mixes the two
  // fonts would change height.
  it.each(PIXEL_LETTER_WEIGHTS)(
    'weight %i keeps the face\u2019s line metrics, advances, cap height and side bearings',
    (weight) => {
      const ours = open(fonts.get(pixelLetterFile(weight))!);
      const theirs = face(weight);
      expect([ours.unitsPerEm, ours.ascent, ours.descent, ours.lineGap]).toEqual([
        theirs.unitsPerEm,
        theirs.ascent,
        theirs.descent,
        theirs.lineGap,
      ]);
      const metrics = ({ typoAscender, typoDescender, typoLineGap, winAscent, winDescent }: fontkit.Os2Table) => ({
        typoAscender,
        typoDescender,
        typoLineGap,
        winAscent,
        winDescent,
      });
      expect(metrics(ours['OS/2'])).toEqual(metrics(theirs['OS/2']));
      expect(ours['OS/2'].fsSelection.useTypoMetrics).toBe(theirs['OS/2'].fsSelection.useTypoMetrics);
      // The cmap's closing 0xFFFF segment maps to no glyph.
      expect(ours.characterSet.filter((cp) => ours.glyphForCodePoint(cp).id !== 0).sort()).toEqual([...codePoints].sort());
      const box = theirs.glyphForCodePoint('O'.codePointAt(0)!).path.bbox;
      for (const cp of codePoints) {
        const mine = ours.glyphForCodePoint(cp);
        const bounds = mine.path.bbox;
        expect([String.fromCodePoint(cp), mine.advanceWidth, bounds.minX, bounds.maxX, bounds.minY, bounds.maxY]).toEqual([
          String.fromCodePoint(cp),
          theirs.glyphForCodePoint(cp).advanceWidth,
          box.minX,
          box.maxX,
          box.minY,
          box.maxY,
        ]);
      }
    },
  );

  it('is laid over the face in the style sheet for exactly its letters, once per weight', () => {
    const faces = readFileSync(CORE_CSS, 'utf8').match(/@font-face\s*{[^}]*}/g) ?? [];
    const ours = faces.filter((block) => block.includes('pixel-letters-'));
    const range = codePoints
      .sort((a, b) => a - b)
      .map((cp) => `U+${cp.toString(16).toUpperCase()}`)
      .join(', ');
    expect(ours.map((block) => block.match(/font-weight:\s*(\d+)/)![1])).toEqual(PIXEL_LETTER_WEIGHTS.map(String));
    for (const block of ours) {
      const weight = Number(block.match(/font-weight:\s*(\d+)/)![1]);
      expect(block).toContain(`font-family: 'Pixelify Sans'`);
      expect(block).toContain(`assets/fonts/${pixelLetterFile(weight as (typeof PIXEL_LETTER_WEIGHTS)[number])}`);
      // A range written as U+42-43 names the same letters as U+42, U+43.
      const listed = block
        .match(/unicode-range:\s*([^;]+);/)![1]!
        .split(',')
        .flatMap((part) => {
          const [from, to] = part
            .trim()
            .slice(2)
            .split('-')
            .map((hex) => parseInt(hex, 16));
          return Array.from({ length: (to ?? from!) - from! + 1 }, (_, i) => `U+${(from! + i).toString(16).toUpperCase()}`);
        })
        .join(', ');
      expect(listed).toBe(range);
    }
    // Later faces win where ranges overlap: ours must follow the face's own.
    const last = (name: string) => faces.findLastIndex((block) => block.includes(name));
    expect(faces.findIndex((block) => block.includes('pixel-letters-'))).toBeGreaterThan(last('pixelify-sans-latin-'));
  });
});
