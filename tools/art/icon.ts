// The application icon: a ginger cat peeking over a café cup, with a curl of
// steam. Drawn as letter grids in the sprite palette, one grid per base size
// (16, 24 and 32 pixels), scaled by whole numbers only so every size keeps
// hard pixel edges.
// Usage (from web/):
//   npx tsx ../tools/art/icon.ts                      writes assets/icons/*.png
//   npx tsx ../tools/art/icon.ts --preview /tmp/i.png every size on light and dark
import { mkdirSync, writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { hexColour, spritePalette } from '../../web/src/stage/palette';
import { encodePng } from '../lib/png';

export const ICON_DIR = resolve(import.meta.dirname, '../../assets/icons');

/** Every size the icon is drawn at, in pixels (square). */
export const ICON_SIZES = [16, 24, 32, 48, 64, 128, 256] as const;

// One letter per palette colour; '.' is transparent.
const LETTERS: Readonly<Record<string, string>> = {
  o: 'sprite-outline',
  w: 'sprite-white',
  s: 'sprite-white-shade',
  g: 'sprite-ginger',
  l: 'sprite-ginger-light',
  G: 'sprite-ginger-dark',
  p: 'sprite-pink',
  P: 'sprite-pink-deep',
  r: 'sprite-rose',
  c: 'sprite-cream',
  e: 'sprite-eye-green',
  k: 'sprite-grey-light',
  b: 'sprite-wood',
};

// prettier-ignore
const GRID_16 = [
  '.............k..',
  '...o.....o..k...',
  '..opo...opo..k..',
  '..oggoooggo.k...',
  '..ogggggggo.....',
  '..ogogggogo.....',
  '..oplgPglpo.....',
  'oooowwowwooooo..',
  'osccccccccccso..',
  'owwwrrwrrwwwsooo',
  'owwwrrrrrwwwso.o',
  'owwwwrrrwwwwsooo',
  '.owwwwrwwwwso...',
  '..oooooooooo....',
  '.osssssssssssso.',
  '..oooooooooooo..',
];

// prettier-ignore
const GRID_24 = [
  '.....o.........o.....k..',
  '....ogo.......ogo...k...',
  '...ogpgooooooogpgo..k...',
  '...oggggGgGgGggggo...k..',
  '...oggggggGggggggo....k.',
  '...ogggggggggggggo....k.',
  '...oggwogggggwoggo...k..',
  '...oggoogggggooggo..k...',
  '...ogppgggPgggppgo..k...',
  '...oggggggoggggggo......',
  '...ogggggogogggggo......',
  '...ogoogggggggoogo......',
  '.oooowwooooooowwoooo....',
  '.owowwwwocccowwwwosoooo.',
  '.owwoooowwwwwoooowsowwso',
  '.owwwwwwrrwrrwwwwwsoooso',
  '.owwwwwwrprrrwwwwwso..so',
  '.owwwwwwrrrrrwwwwwsoooso',
  '.owwwwwwwrrrwwwwwwsowwso',
  '.owwwwwwwwrwwwwwwwsoooo.',
  '..owwwwwwwwwwwwwwwso....',
  '...ooooooooooooooo......',
  'ossssssssssssssssssso...',
  '.ooooooooooooooooooo....',
];

// prettier-ignore
const GRID_32 = [
  '................................',
  '................................',
  '.......o...........o......kk....',
  '......ogo.........ogo....kk.....',
  '.....ogpgo.......ogpgo..kk......',
  '....ogppgooooooooogppgo.kk......',
  '....oggggggGgGgGggggggo..kk.....',
  '....oggggggggGggggggggo...kk....',
  '....ogggggggggggggggggo....kk...',
  '....ogggwogggggggwogggo....kk...',
  '....ogggoogggggggoogggo...kk....',
  '....ogppgggggPgggggppgo..kk.....',
  '....oggggggggoggggggggo.........',
  '....ogggggggogogggggggo.........',
  '....oggoogggggggggooggo.........',
  '....ogowwogggggggowwogo.........',
  '.ooooowwwwooooooowwwwooooo......',
  '.owccowwwwocccccowwwwoccso......',
  '.owwwwoooowwwwwwwoooowwsso......',
  '.owwwwwwwwwwwwwwwwwwwwwssooooo..',
  '.owwwwwwwwwrrwrrwwwwwwwssowwwso.',
  '.owwwwwwwwrprrrrrwwwwwwssooooso.',
  '.owwwwwwwwrrrrrrrwwwwwwsso..oso.',
  '.owwwwwwwwwrrrrrwwwwwwwssooooso.',
  '.owwwwwwwwwwrrrwwwwwwwwssowwwso.',
  '.owwwwwwwwwwwrwwwwwwwwwssooooo..',
  '..owwwwwwwwwwwwwwwwwwwsso.......',
  '...ooooooooooooooooooooo........',
  'owwwwwwwwwwwwwwwwwwwwwwwwwo.....',
  'ossssssssssssssssssssssssso.....',
  '.ooooooooooooooooooooooooo......',
  '................................',
];

/** Which base grid each size is scaled from. */
function baseFor(size: number): readonly string[] {
  if (size === 16) return GRID_16;
  return size % 24 === 0 && size < 64 ? GRID_24 : GRID_32;
}

function colourOf(letter: string): number {
  const name = LETTERS[letter];
  const entry = name === undefined ? undefined : spritePalette.find((e) => e.name === name);
  if (!entry) throw new Error(`icon: no colour for letter '${letter}'`);
  return hexColour(entry.hex);
}

/** The icon at `size` pixels square as RGBA. */
export function drawIcon(size: number): Uint8Array {
  const grid = baseFor(size);
  const base = grid.length;
  if (size % base !== 0) throw new Error(`icon: ${size} is not a whole multiple of ${base}`);
  for (const row of grid) if (row.length !== base) throw new Error(`icon: row '${row}' is not ${base} wide`);
  const scale = size / base;
  const rgba = new Uint8Array(size * size * 4);
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const letter = grid[Math.floor(y / scale)]![Math.floor(x / scale)]!;
      if (letter === '.') continue;
      const c = colourOf(letter);
      rgba.set([c >> 16, (c >> 8) & 255, c & 255, 255], (y * size + x) * 4);
    }
  }
  return rgba;
}

/** File name → PNG bytes: one picture per size, plus the packaging names. */
export function iconPngs(): Map<string, Buffer> {
  const out = new Map<string, Buffer>();
  for (const size of ICON_SIZES) out.set(`${size}x${size}.png`, encodePng(size, size, drawIcon(size)));
  // The packaging list wants the 256 px picture under its "twice 128" name too.
  out.set('128x128@2x.png', out.get('256x256.png')!);
  return out;
}

/** Every size side by side, once on a light and once on a dark background. */
function previewSheet(): { w: number; h: number; rgba: Uint8Array } {
  const gap = 8;
  const w = ICON_SIZES.reduce((sum, s) => sum + s + gap, gap);
  const rowH = 256 + 2 * gap;
  const h = rowH * 2;
  const rgba = new Uint8Array(w * h * 4);
  const backgrounds = [0xf4e6cc, 0x2b2b33];
  backgrounds.forEach((bg, row) => {
    for (let y = row * rowH; y < (row + 1) * rowH; y++) {
      for (let x = 0; x < w; x++) rgba.set([bg >> 16, (bg >> 8) & 255, bg & 255, 255], (y * w + x) * 4);
    }
    let ox = gap;
    for (const size of ICON_SIZES) {
      const icon = drawIcon(size);
      const oy = row * rowH + gap;
      for (let y = 0; y < size; y++) {
        for (let x = 0; x < size; x++) {
          const i = (y * size + x) * 4;
          if (icon[i + 3] === 0) continue;
          rgba.set(icon.subarray(i, i + 4), ((oy + y) * w + ox + x) * 4);
        }
      }
      ox += size + gap;
    }
  });
  return { w, h, rgba };
}

if (process.argv[1]?.endsWith('icon.ts')) {
  const at = process.argv.indexOf('--preview');
  if (at >= 0) {
    const out = process.argv[at + 1] ?? '/tmp/icon-preview.png';
    const sheet = previewSheet();
    writeFileSync(out, encodePng(sheet.w, sheet.h, sheet.rgba));
    console.log(`wrote ${out}`);
  } else {
    mkdirSync(ICON_DIR, { recursive: true });
    for (const [name, png] of iconPngs()) writeFileSync(resolve(ICON_DIR, name), png);
    console.log(`wrote ${ICON_SIZES.length + 1} pictures to ${ICON_DIR}`);
  }
}
