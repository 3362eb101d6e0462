// Renders the souvenir icons (kept as letter grids in the game's content) to one
// preview sheet, scaled up with an outline, for looking at them while drawing.
// Usage (from web/): npx tsx ../tools/art/souvenirs.ts [out.png]
import { writeFileSync } from 'node:fs';
import { souvenirIconArt, souvenirIconLetters } from '../../web/src/game/content/souvenirIcons';
import { hexColour, spritePalette } from '../../web/src/stage/palette';
import { encodePng } from '../lib/png';

const SCALE = 4;
const CELL = 18; // icon plus a one-pixel outline on each side
const PER_ROW = 5;

export function souvenirSheet(): { width: number; height: number; rgba: Uint8Array } {
  const ids = Object.keys(souvenirIconArt);
  const rows = Math.ceil(ids.length / PER_ROW);
  const width = PER_ROW * CELL * SCALE;
  const height = rows * CELL * SCALE;
  const rgba = new Uint8Array(width * height * 4);
  const bg = 0xf4e6cc;
  for (let i = 0; i < width * height; i++) rgba.set([bg >> 16, (bg >> 8) & 255, bg & 255, 255], i * 4);
  const colourOf = (letter: string): number => {
    const name = souvenirIconLetters[letter];
    const entry = spritePalette.find((e) => e.name === name);
    if (!entry) throw new Error(`no colour for letter ${letter}`);
    return hexColour(entry.hex);
  };
  const outline = colourOf('o');
  ids.forEach((id, n) => {
    const grid = souvenirIconArt[id]!;
    const ox = (n % PER_ROW) * CELL;
    const oy = Math.floor(n / PER_ROW) * CELL;
    const at = (x: number, y: number): string => (x >= 0 && x < 16 && y >= 0 && y < 16 ? grid[y]![x]! : '.');
    for (let y = -1; y <= 16; y++) {
      for (let x = -1; x <= 16; x++) {
        let colour: number | undefined;
        const ch = at(x, y);
        if (ch !== '.') colour = colourOf(ch);
        else if ([at(x - 1, y), at(x + 1, y), at(x, y - 1), at(x, y + 1)].some((c) => c !== '.')) colour = outline;
        if (colour === undefined) continue;
        for (let sy = 0; sy < SCALE; sy++) {
          for (let sx = 0; sx < SCALE; sx++) {
            const px = (ox + x + 1) * SCALE + sx;
            const py = (oy + y + 1) * SCALE + sy;
            rgba.set([colour >> 16, (colour >> 8) & 255, colour & 255, 255], (py * width + px) * 4);
          }
        }
      }
    }
  });
  return { width, height, rgba };
}

if (process.argv[1]?.endsWith('souvenirs.ts')) {
  const out = process.argv[2] ?? '/tmp/souvenirs.png';
  const sheet = souvenirSheet();
  writeFileSync(out, encodePng(sheet.width, sheet.height, sheet.rgba));
  console.log(`wrote ${out}`);
}
