// The heart puff shown when a cat is petted: four frames drawn from letter grids.
import { encodePng } from '../lib/png';
import { PixelBuffer } from '../../web/src/stage/pixelBuffer';
import { namedColour } from '../../web/src/stage/palette';
import { sheetDoc, stitch, type RenderedSheet } from './spriteSheetFile';

const PUFF = [
  [
    '................',
    '................',
    '................',
    '................',
    '................',
    '................',
    '................',
    '................',
    '................',
    '................',
    '......RR.RR.....',
    '.....RWRRRRR....',
    '.....RRRRRRR....',
    '......RRRRR.....',
    '.......RRR......',
    '........R.......',
  ],
  [
    '................',
    '................',
    '................',
    '................',
    '................',
    '....RRR.RRR.....',
    '...RWWRRRRRR....',
    '...RWRRRRRRRD...',
    '...RRRRRRRRRD...',
    '....RRRRRRRD....',
    '.....RRRRRD.....',
    '......RRRD......',
    '.......RD.......',
    '................',
    '..W..........W..',
    '................',
  ],
  [
    '..W.............',
    '.WWW.RRR.RRR....',
    '..W.RWWRRRRRR...',
    '....RWRRRRRRRD..',
    '....RRRRRRRRRD..',
    '.....RRRRRRRD...',
    '......RRRRRD..W.',
    '.......RRRD..WWW',
    '........RD....W.',
    '................',
    '.W..............',
    '................',
    '................',
    '................',
    '................',
    '................',
  ],
  [
    '.....SS.SS......',
    '....SWSSSSS.....',
    '....SSSSSSS.....',
    '.....SSSSS......',
    '......SSS.......',
    '.......S........',
    '..............W.',
    '..W.............',
    '................',
    '................',
    '................',
    '................',
    '................',
    '................',
    '................',
    '................',
  ],
];

export function renderHeartPuff(): RenderedSheet {
  const cell = 16;
  const frames = PUFF.map((rows) => {
    const b = new PixelBuffer(cell, cell);
    const colour: Record<string, string> = { R: 'rose', D: 'pink-deep', W: 'white', S: 'flower' };
    rows.forEach((row, y) => [...row].forEach((ch, x) => ch !== '.' && b.set(x, y, namedColour(colour[ch]!)!)));
    // Sparkles stay bare; the heart itself gets the outline.
    const heartOnly = new PixelBuffer(cell, cell);
    rows.forEach((row, y) => [...row].forEach((ch, x) => ch !== '.' && ch !== 'W' && heartOnly.set(x, y, 1)));
    const ring = heartOnly.ring(namedColour('outline')!);
    for (let y = 0; y < cell; y++)
      for (let x = 0; x < cell; x++)
        if (ring.alpha(x + 1, y + 1) > 0 && b.alpha(x, y) === 0) b.set(x, y, namedColour('outline')!);
    return b;
  });
  const pixels = stitch(frames, cell);
  return {
    name: 'heart-puff',
    png: encodePng(pixels.width, pixels.height, new Uint8Array(pixels.data.buffer)),
    doc: sheetDoc('heart-puff', cell, [90, 100, 140, 160], [['puff', 0, 3]], null, 'fx'),
    pixels,
  };
}

// ---------------------------------------------------------------- output
