// A few letters of our own for the outline pixel face. Its B has cut left
// corners (it reads as 8 or G), its C is an O with a one-pixel notch, and its
// 5 is its S, so small text read "Gean", "Oats" and "1S0". These glyphs are
// drawn on the face's own 5 × 7 pixel grid, read from its font files, with its
// advances, and the style sheet lays them over the face with `unicode-range`.
// Usage (from web/):
//   npx tsx ../tools/art/pixelLetters.ts    writes assets/fonts/pixel-letters-*.otf
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import * as fontkit from 'fontkit';
import opentype from 'opentype.js';
import polygonClipping, { type Pair, type Polygon } from 'polygon-clipping';

const WEB = resolve(import.meta.dirname, '../../web');
export const PIXEL_LETTERS_DIR = resolve(import.meta.dirname, '../../assets/fonts');

/** The face's weights the pages use; each gets its own file. */
export const PIXEL_LETTER_WEIGHTS = [500, 600] as const;
export type PixelLetterWeight = (typeof PIXEL_LETTER_WEIGHTS)[number];

export const pixelLetterFile = (weight: PixelLetterWeight): string => `pixel-letters-${weight}.otf`;

// One row per pixel row, top first; '#' is ink. Square left corners tell B
// from 8, an open side tells C and G from O, a flat top tells 5 from S.
// prettier-ignore
export const PIXEL_LETTERS: Readonly<Record<string, readonly string[]>> = {
  B: [
    '####.',
    '#...#',
    '#...#',
    '####.',
    '#...#',
    '#...#',
    '####.',
  ],
  C: [
    '.###.',
    '#...#',
    '#....',
    '#....',
    '#....',
    '#...#',
    '.###.',
  ],
  5: [
    '#####',
    '#....',
    '####.',
    '....#',
    '....#',
    '#...#',
    '.###.',
  ],
};

const GLYPH_NAMES: Readonly<Record<string, string>> = { 5: 'five' };

/** Where each pixel column and row of the face's capitals lies, in font units. */
interface PixelGrid {
  columns: readonly (readonly [number, number])[];
  rows: readonly (readonly [number, number])[]; // bottom row first
}

type FaceFont = fontkit.Font;

function openFace(weight: PixelLetterWeight): FaceFont {
  const file = resolve(WEB, `node_modules/@fontsource/pixelify-sans/files/pixelify-sans-latin-${weight}-normal.woff2`);
  const font = fontkit.create(readFileSync(file));
  if (!('glyphForCodePoint' in font)) throw new Error(`${file} holds a collection, not one face`);
  return font;
}

// Capitals and digits drawn only from whole grid pixels (no diagonals): the
// edges their outlines use are exactly the grid's pixel edges.
const GRID_SAMPLES = 'BCDEFHILOPSTU01235689';
const COLUMNS = 5;
const ROWS = 7;

/**
 * The face's pixels are squares a little larger than their pitch, so each
 * overlaps the next: sorted, the edges run left 0, then left n + 1 before
 * right n, and end with the last right.
 */
export function readPixelGrid(font: FaceFont): PixelGrid {
  const xs = new Set<number>();
  const ys = new Set<number>();
  for (const ch of GRID_SAMPLES) {
    for (const command of font.glyphForCodePoint(ch.codePointAt(0)!).path.commands) {
      if (command.command === 'closePath') continue;
      if (command.command !== 'lineTo' && command.command !== 'moveTo') throw new Error(`"${ch}" has a curve`);
      xs.add(command.args[0]!);
      ys.add(command.args[1]!);
    }
  }
  return {
    columns: overlappingSpans(xs, COLUMNS),
    rows: overlappingSpans(ys, ROWS),
  };
}

function overlappingSpans(edges: Set<number>, count: number): [number, number][] {
  const sorted = [...edges].sort((a, b) => a - b);
  const spans = Array.from({ length: count }, (_, i): [number, number] => [
    sorted[i === 0 ? 0 : 2 * i - 1]!,
    sorted[i === count - 1 ? 2 * i + 1 : 2 * i + 2]!,
  ]);
  const overlapping = spans.every(([start, end], i) => i === count - 1 || (spans[i + 1]![0] > start && spans[i + 1]![0] < end));
  if (sorted.length !== count * 2 || !overlapping) {
    throw new Error(`the face's edges ${sorted.join(' ')} are not ${count} overlapping pixels`);
  }
  return spans;
}

/** The union of a letter's pixels as outer rings and holes, in font units. */
export function letterOutline(rows: readonly string[], grid: PixelGrid): Polygon[] {
  const squares: Polygon[] = [];
  rows.forEach((line, r) => {
    const [bottom, top] = grid.rows[ROWS - 1 - r]!;
    [...line].forEach((cell, c) => {
      if (cell !== '#') return;
      const [left, right] = grid.columns[c]!;
      squares.push([
        [
          [left, bottom],
          [right, bottom],
          [right, top],
          [left, top],
          [left, bottom],
        ],
      ]);
    });
  });
  const [first, ...rest] = squares;
  if (!first) throw new Error('a letter needs at least one pixel');
  return polygonClipping.union(first, ...rest);
}

// PostScript outlines wind outer rings counter-clockwise and holes clockwise,
// which is how the union hands them back.
function outlinePath(polygons: readonly Polygon[]): opentype.Path {
  const path = new opentype.Path();
  for (const ring of polygons.flat()) {
    const points: Pair[] = ring.slice(0, -1);
    points.forEach(([x, y], i) => (i === 0 ? path.moveTo(x, y) : path.lineTo(x, y)));
    path.close();
  }
  return path;
}

// A fixed date keeps the file the same on every run.
const CREATED = Date.UTC(2026, 0, 1) / 1000;

/** The font file for one weight: the face's metrics, our letters. */
export function pixelLetterFont(weight: PixelLetterWeight): Buffer {
  const face = openFace(weight);
  const grid = readPixelGrid(face);
  const os2 = face['OS/2'];
  const glyphs = [
    new opentype.Glyph({
      name: '.notdef',
      advanceWidth: face.glyphForCodePoint(32).advanceWidth,
      path: new opentype.Path(),
    }),
  ];
  for (const [ch, rows] of Object.entries(PIXEL_LETTERS)) {
    const codePoint = ch.codePointAt(0)!;
    glyphs.push(
      new opentype.Glyph({
        name: GLYPH_NAMES[ch] ?? ch,
        unicode: codePoint,
        advanceWidth: face.glyphForCodePoint(codePoint).advanceWidth,
        path: outlinePath(letterOutline(rows, grid)),
      }),
    );
  }
  const styleName = weight === 500 ? 'Medium' : 'SemiBold';
  const font = new opentype.Font({
    familyName: 'Sorvane Pixel Letters',
    styleName,
    unitsPerEm: face.unitsPerEm,
    ascender: face.ascent,
    descender: face.descent,
    createdTimestamp: CREATED,
    glyphs,
    ...{
      // Line metrics as the face's own, so a line that mixes both keeps its height.
      tables: {
        os2: {
          usWeightClass: weight,
          fsSelection: 0x40 | (os2.fsSelection.useTypoMetrics ? 0x80 : 0),
          sTypoAscender: os2.typoAscender,
          sTypoDescender: os2.typoDescender,
          sTypoLineGap: os2.typoLineGap,
          usWinAscent: os2.winAscent,
          usWinDescent: os2.winDescent,
          sxHeight: os2.xHeight,
          sCapHeight: os2.capHeight,
        },
      },
    },
  });
  return withFixedModifiedTime(Buffer.from(font.toArrayBuffer()));
}

const sfntChecksum = (bytes: Buffer): number => {
  let sum = 0;
  for (let at = 0; at < bytes.length; at += 4) sum = (sum + bytes.readUInt32BE(at)) >>> 0;
  return sum;
};

/**
 * The writer stamps the head table's "modified" with the clock; setting it to
 * "created" keeps the file the same on every run. The head table's checksum
 * and the whole file's adjustment are worked out again.
 */
function withFixedModifiedTime(bytes: Buffer): Buffer {
  const tables = bytes.readUInt16BE(4);
  for (let i = 0; i < tables; i++) {
    const record = 12 + 16 * i;
    if (bytes.toString('latin1', record, record + 4) !== 'head') continue;
    const offset = bytes.readUInt32BE(record + 8);
    const length = bytes.readUInt32BE(record + 12);
    bytes.copy(bytes, offset + 28, offset + 20, offset + 28);
    bytes.writeUInt32BE(0, offset + 8);
    bytes.writeUInt32BE(sfntChecksum(bytes.subarray(offset, offset + Math.ceil(length / 4) * 4)), record + 4);
    bytes.writeUInt32BE((0xb1b0afba - sfntChecksum(bytes)) >>> 0, offset + 8);
    return bytes;
  }
  throw new Error('the written font has no head table');
}

export function pixelLetterFonts(): Map<string, Buffer> {
  return new Map(PIXEL_LETTER_WEIGHTS.map((weight) => [pixelLetterFile(weight), pixelLetterFont(weight)]));
}

if (process.argv[1]?.endsWith('pixelLetters.ts')) {
  mkdirSync(PIXEL_LETTERS_DIR, { recursive: true });
  for (const [name, bytes] of pixelLetterFonts()) writeFileSync(resolve(PIXEL_LETTERS_DIR, name), bytes);
}
