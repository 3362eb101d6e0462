// Draws the cat sprite sheets and the heart puff from the character-grid
// poses in catsPoses.ts, and writes each as a PNG with its sheet document
// under assets/cats/, plus the module that carries them inside the client.
//
//   cd web && npx tsx ../tools/art/cats.ts            write everything
//   cd web && npx tsx ../tools/art/cats.ts --contact  also a 4× contact sheet in /tmp
//
// The output is byte-for-byte reproducible; a test regenerates and compares.
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { encodePng } from '../lib/png';
import { PixelBuffer } from '../../web/src/stage/pixelBuffer';
import { namedColour } from '../../web/src/stage/palette';
import { clipPoses, tails, type Pose } from './catsPoses';

export const CELL = 32;
/** The row the outline under the paws lands on; the row below stays free for the floor shadow. */
const FEET_ROW = 29;

export type Pattern = 'plain' | 'tabby' | 'tuxedo' | 'calico' | 'points' | 'tortie' | 'calicoTabby';

export interface CatLook {
  /** Palette names without the "sprite-" prefix. */
  base: string;
  dark: string;
  light: string;
  eye: string;
  pattern: Pattern;
  /** Points colour, calico/tortie patch colours. */
  accent?: string;
  accent2?: string;
  /** White paws (and the pixel above them). */
  socks?: boolean;
  ears: 'point' | 'fold' | 'tuft' | 'big';
  tail: 'long' | 'fluffy' | 'bob';
  /** Light fur shown on the chest and muzzle; false paints it in the base colour. */
  lightChest?: boolean;
  /** Eyes squeezed shut while lying (the sprawl of one founder cat). */
  shutEyes?: boolean;
  /** A lighter line along the top of head and back, so a dark coat still shows its shape. */
  shine?: string;
}

export interface SheetSpec {
  name: string;
  clips: string[];
  look: CatLook;
  /** Which of the two play timings the sheet uses. */
  playTimes: 'bat' | 'pounce';
}

const FRAME_TIMES: Record<string, number[]> = {
  idle: [400, 400, 400, 400],
  walk: [120, 120, 120, 120],
  sit: [500, 500, 500, 500],
  sleep: [600, 600, 600, 600],
  stretch: [200, 200, 200, 200],
  sprawl: [650, 650, 650, 650],
  roll: [280, 280, 280, 280],
  yawn: [420, 300, 900, 360],
};
const PLAY_TIMES = { bat: [220, 150, 200, 170], pounce: [200, 200, 160, 360] };

const BASIC = ['idle', 'walk', 'sit', 'sleep', 'stretch', 'play'];

export const sheetSpecs: SheetSpec[] = [
  {
    name: 'benji',
    clips: ['idle', 'walk', 'sit', 'sleep', 'stretch', 'sprawl', 'play'],
    playTimes: 'bat',
    look: {
      base: 'black',
      dark: 'outline',
      light: 'white',
      eye: 'eye-green',
      pattern: 'tuxedo',
      socks: true,
      ears: 'big',
      tail: 'long',
      shutEyes: true,
      shine: 'grey-dark',
    },
  },
  {
    name: 'biscuit',
    clips: BASIC,
    playTimes: 'bat',
    look: {
      base: 'white',
      dark: 'white',
      light: 'white',
      eye: 'eye-green',
      pattern: 'calico',
      accent: 'black',
      accent2: 'ginger',
      ears: 'point',
      tail: 'fluffy',
    },
  },
  {
    name: 'boots',
    clips: BASIC,
    playTimes: 'pounce',
    look: {
      base: 'black',
      dark: 'black',
      light: 'white',
      eye: 'eye-green',
      pattern: 'tuxedo',
      socks: true,
      ears: 'point',
      tail: 'long',
      shine: 'grey-dark',
    },
  },
  {
    name: 'chestnut',
    clips: BASIC,
    playTimes: 'pounce',
    look: {
      base: 'tabby',
      dark: 'tabby-dark',
      light: 'tabby-light',
      eye: 'eye-green',
      pattern: 'tabby',
      ears: 'point',
      tail: 'fluffy',
      lightChest: true,
    },
  },
  {
    name: 'dumpling',
    clips: BASIC,
    playTimes: 'bat',
    look: { base: 'white', dark: 'white-shade', light: 'white', eye: 'glass', pattern: 'plain', ears: 'fold', tail: 'bob' },
  },
  {
    name: 'juniper',
    clips: BASIC,
    playTimes: 'bat',
    look: {
      base: 'white',
      dark: 'white-shade',
      light: 'white',
      eye: 'glass',
      pattern: 'points',
      accent: 'grey-dark',
      ears: 'tuft',
      tail: 'fluffy',
    },
  },
  {
    name: 'latte',
    clips: BASIC,
    playTimes: 'pounce',
    look: {
      base: 'cream',
      dark: 'cream',
      light: 'wall-cream',
      eye: 'glass',
      pattern: 'points',
      accent: 'tabby-dark',
      ears: 'big',
      tail: 'long',
      lightChest: true,
    },
  },
  {
    name: 'maple',
    clips: BASIC,
    playTimes: 'bat',
    look: {
      base: 'tortie-dark',
      dark: 'tortie-dark',
      light: 'tortie-red',
      eye: 'ginger',
      pattern: 'tortie',
      accent: 'tortie-red',
      accent2: 'ginger',
      ears: 'point',
      tail: 'long',
    },
  },
  {
    name: 'marmalade',
    clips: BASIC,
    playTimes: 'pounce',
    look: {
      base: 'ginger',
      dark: 'ginger-dark',
      light: 'ginger-light',
      eye: 'eye-yellow',
      pattern: 'tabby',
      ears: 'point',
      tail: 'long',
      lightChest: true,
    },
  },
  {
    name: 'mochi',
    clips: BASIC,
    playTimes: 'bat',
    look: {
      base: 'grey',
      dark: 'grey-dark',
      light: 'grey-light',
      eye: 'eye-green',
      pattern: 'tabby',
      ears: 'point',
      tail: 'long',
      lightChest: true,
    },
  },
  {
    name: 'nami',
    clips: ['idle', 'walk', 'sit', 'sleep', 'stretch', 'roll', 'yawn', 'play'],
    playTimes: 'bat',
    look: {
      base: 'white',
      dark: 'tabby-dark',
      light: 'white',
      eye: 'eye-green',
      pattern: 'calicoTabby',
      accent: 'tabby',
      accent2: 'ginger',
      ears: 'point',
      tail: 'long',
    },
  },
  {
    name: 'nimbus',
    clips: BASIC,
    playTimes: 'pounce',
    look: {
      base: 'white-shade',
      dark: 'grey-dark',
      light: 'white',
      eye: 'glass',
      pattern: 'tabby',
      ears: 'tuft',
      tail: 'fluffy',
      lightChest: true,
    },
  },
  {
    name: 'pepper-test',
    clips: BASIC,
    playTimes: 'bat',
    look: { base: 'black', dark: 'black', light: 'white', eye: 'eye-yellow', pattern: 'tuxedo', ears: 'point', tail: 'long' },
  },
  {
    name: 'placeholder',
    clips: ['idle', 'walk', 'sit', 'sleep', 'stretch'],
    playTimes: 'bat',
    look: {
      base: 'grey-light',
      dark: 'grey',
      light: 'white-shade',
      eye: 'eye-green',
      pattern: 'plain',
      ears: 'point',
      tail: 'long',
      lightChest: true,
    },
  },
  {
    name: 'smoke',
    clips: BASIC,
    playTimes: 'pounce',
    look: {
      base: 'grey-dark',
      dark: 'black',
      light: 'grey',
      eye: 'eye-yellow',
      pattern: 'plain',
      ears: 'point',
      tail: 'fluffy',
      lightChest: true,
    },
  },
];

// ---------------------------------------------------------------- grids

type Grid = string[][];

const toGrid = (rows: readonly string[]): Grid => rows.map((r) => [...r]);
const at = (g: Grid, x: number, y: number) => g[y]?.[x] ?? '.';
const FUR = new Set(['B', 'H', 'A', 'L', 'T', 'r', 'F', '^', '%', '&', 'P', 'E', 'K', 'M']);
const filled = (g: Grid, x: number, y: number) => FUR.has(at(g, x, y));

/** Places a pose into a cell-sized grid with its paws on the feet row and its tail behind. */
function placePose(pose: Pose, look: CatLook): Grid {
  const cell: Grid = Array.from({ length: CELL }, () => Array<string>(CELL).fill('.'));
  const h = pose.grid.length;
  const w = Math.max(...pose.grid.map((r) => r.length));
  const ox = Math.floor((CELL - w) / 2);
  const oy = FEET_ROW - (h - 1);
  pose.grid.forEach((row, y) => [...row].forEach((ch, x) => ch !== '.' && (cell[oy + y]![ox + x] = ch)));
  if (pose.tail) {
    const rows = tails[pose.tail.shape].map((r) => r);
    const ry = rows.findIndex((r) => r.includes('r'));
    const rx = rows[ry]!.indexOf('r');
    const tail: Grid = toGrid(rows);
    shapeTail(tail, rx, ry, look.tail);
    tail.forEach((row, y) =>
      row.forEach((ch, x) => {
        if (ch === '.') return;
        const cx = ox + pose.tail!.x + x - rx;
        const cy = oy + pose.tail!.y + y - ry;
        if (cy >= 0 && cy < CELL && cx >= 0 && cx < CELL && cell[cy]![cx] === '.') cell[cy]![cx] = 'T';
      }),
    );
  }
  shapeEars(cell, look.ears);
  return cell;
}

function shapeTail(tail: Grid, rx: number, ry: number, kind: CatLook['tail']): void {
  if (kind === 'bob') {
    // Keep only the two tail pixels nearest the body.
    const dist = new Map<string, number>([[`${rx},${ry}`, 0]]);
    const queue: Array<[number, number]> = [[rx, ry]];
    while (queue.length) {
      const [x, y] = queue.shift()!;
      const d = dist.get(`${x},${y}`)!;
      for (const [dx, dy] of [
        [1, 0],
        [-1, 0],
        [0, 1],
        [0, -1],
      ] as const) {
        const k = `${x + dx},${y + dy}`;
        if (!dist.has(k) && at(tail, x + dx, y + dy) !== '.') {
          dist.set(k, d + 1);
          queue.push([x + dx, y + dy]);
        }
      }
    }
    tail.forEach((row, y) => row.forEach((ch, x) => ch !== '.' && (dist.get(`${x},${y}`) ?? 99) > 1 && (row[x] = '.')));
  } else if (kind === 'fluffy') {
    // Thicken by one pixel upwards and outwards so the tail reads as a plume.
    const add: Array<[number, number]> = [];
    tail.forEach((row, y) =>
      row.forEach((ch, x) => {
        if (ch === '.' || ch === 'r') return;
        if (at(tail, x, y - 1) === '.' && y > 0) add.push([x, y - 1]);
        else if (at(tail, x - 1, y) === '.' && x > 0) add.push([x - 1, y]);
      }),
    );
    for (const [x, y] of add) tail[y]![x] = 'T';
  }
}

function shapeEars(cell: Grid, kind: CatLook['ears']): void {
  const tips: Array<[number, number]> = [];
  cell.forEach((row, y) => row.forEach((ch, x) => ch === 'A' && !filled(cell, x, y - 1) && tips.push([x, y])));
  for (const [x, y] of tips) {
    if (kind === 'fold') {
      // Folded ears: the tip folds down flat onto the head.
      cell[y]![x] = '.';
      if (at(cell, x, y + 1) === 'A' && at(cell, x - 1, y + 1) === 'A' && at(cell, x + 1, y + 1) !== 'A') cell[y + 1]![x] = '.';
      else if (at(cell, x, y + 1) === 'A' && at(cell, x + 1, y + 1) === 'A' && at(cell, x - 1, y + 1) !== 'A')
        cell[y + 1]![x] = '.';
    } else if (kind === 'big') {
      if (y > 0) cell[y - 1]![x] = 'A';
    } else if (kind === 'tuft') {
      if (y > 0) cell[y - 1]![x] = 'q';
    }
  }
}

// ---------------------------------------------------------------- colour

interface Anchors {
  head?: [number, number];
  neck?: [number, number];
}

/** How deep a pixel sits below the top of its own region group in its column. */
function depthIn(cell: Grid, x: number, y: number, group: string): number {
  let d = 0;
  while (group.includes(at(cell, x, y - d - 1))) d++;
  return d;
}

function paintCat(cell: Grid, look: CatLook, anchors: Anchors, lying: boolean): PixelBuffer {
  const buf = new PixelBuffer(CELL, CELL);
  const col = (name: string) => {
    const c = namedColour(name);
    if (c === undefined) throw new Error(`cats: no palette colour "${name}"`);
    return c;
  };
  const headX = anchors.head?.[0] ?? 16;
  const HEADS = 'HA^PEKMq';
  // The nose is the lowest pink pixel near the hat point's column.
  let noseY = -99;
  cell.forEach((row, y) => row.forEach((ch, x) => ch === 'P' && Math.abs(x - headX) <= 2 && (noseY = Math.max(noseY, y))));
  const BODIES = 'B&LF';
  for (let y = 0; y < CELL; y++) {
    for (let x = 0; x < CELL; x++) {
      const ch = at(cell, x, y);
      if (ch === '.') continue;
      let name = look.base;
      const light = look.lightChest === false ? look.base : look.light;
      switch (ch) {
        case 'P':
          name = 'pink';
          break;
        case 'E':
          name = lying && look.shutEyes ? 'outline' : look.eye;
          break;
        case 'K':
          // The top pixel of an open eye's pupil catches the light.
          name = !lying && at(cell, x - 1, y) === 'E' && at(cell, x, y + 1) === 'K' ? 'white' : 'outline';
          break;
        case 'M':
          name = 'pink-deep';
          break;
        case 'q':
          name = look.pattern === 'points' ? look.accent! : look.dark;
          break;
        case 'L':
        case '%':
          name = light;
          break;
        default:
          name = look.base;
      }
      if (
        look.pattern === 'points' &&
        (ch === 'H' || ch === 'L') &&
        Math.abs(x - headX) <= 3 &&
        y >= noseY - 1 &&
        y <= noseY + 2
      ) {
        // The darker mask over the muzzle of a pointed cat.
        name = look.accent!;
      }
      if (ch === 'L' || ch === '%') {
        if (look.pattern === 'tuxedo' || look.pattern === 'calico' || look.pattern === 'calicoTabby') name = 'white';
      }
      const region = ch === 'r' ? 'T' : ch === '^' ? 'H' : ch === '&' ? 'B' : ch;
      const fur = 'BHATF'.includes(region);
      if (fur) {
        const dHead = depthIn(cell, x, y, HEADS);
        const dBody = depthIn(cell, x, y, BODIES);
        switch (look.pattern) {
          case 'tabby':
            if (region === 'B' && dBody <= 3 && x % 3 === 0) name = look.dark;
            if (region === 'H' && dHead <= 1 && (x === headX - 1 || x === headX + 1)) name = look.dark;
            if (region === 'T' && y % 2 === 0) name = look.dark;
            if (region === 'F') name = look.lightChest ? look.light : look.base;
            break;
          case 'tuxedo':
            if (region === 'F' && look.socks) name = 'white';
            break;
          case 'calico':
            if (region === 'H' || region === 'A') {
              if (dHead <= 3) name = x < headX ? look.accent! : look.accent2!;
              else name = 'white';
            } else if (region === 'B') {
              const band = Math.floor((x + 1) / 5) % 3;
              name = dBody <= 4 ? [look.accent!, 'white', look.accent2!][band]! : 'white';
            } else if (region === 'T') name = look.accent2!;
            else if (region === 'F') name = 'white';
            break;
          case 'calicoTabby': {
            const patch = region === 'H' || region === 'A' ? (x < headX ? 0 : 1) : Math.floor((x + 2) / 6) % 2;
            const deep = region === 'H' || region === 'A' ? dHead <= 3 : region === 'T' || dBody <= 4;
            if (region === 'F') name = 'white';
            else if (deep) {
              const stripe = region === 'T' ? y % 2 === 0 : x % 2 === 0;
              name = patch ? (stripe ? 'ginger-dark' : look.accent2!) : stripe ? look.dark : look.accent!;
            } else name = 'white';
            break;
          }
          case 'points':
            if (region === 'A' || region === 'T' || region === 'F') name = look.accent!;
            break;
          case 'tortie': {
            const h = (x * 7 + y * 13 + ((x * y) % 5)) % 9;
            if (h < 2) name = look.accent!;
            else if (h === 4) name = look.accent2!;
            break;
          }
          case 'plain':
            // Soft shade along the underside.
            if ((region === 'B' || region === 'T') && !filled(cell, x, y + 1) && look.dark !== look.base) name = look.dark;
            break;
        }
        if (look.shine && (region === 'B' || region === 'H') && !filled(cell, x, y - 1) && name === look.base) name = look.shine;
        if (look.socks && region === 'F') name = 'white';
        if (look.socks && region === 'B' && at(cell, x, y + 1) === 'F') name = 'white';
      }
      buf.set(x, y, col(name));
    }
  }
  buf.outline(col('outline'));
  return buf;
}

function findAnchors(cell: Grid): Anchors {
  const out: Anchors = {};
  cell.forEach((row, y) =>
    row.forEach((ch, x) => {
      if (ch === '^') out.head = [x, y];
      if (ch === '%' || ch === '&') out.neck = [x, y];
    }),
  );
  return out;
}

// ---------------------------------------------------------------- sheets

export interface RenderedSheet {
  name: string;
  png: Buffer;
  doc: object;
  pixels: PixelBuffer;
}

function sheetDoc(
  name: string,
  cell: number,
  durations: number[],
  tags: Array<[string, number, number]>,
  anchors: Anchors[] | null,
  layer: string,
): object {
  const frames = durations.map((duration, i) => ({
    filename: `${name} ${i}`,
    frame: { x: i * cell, y: 0, w: cell, h: cell },
    rotated: false,
    trimmed: false,
    spriteSourceSize: { x: 0, y: 0, w: cell, h: cell },
    sourceSize: { w: cell, h: cell },
    duration,
  }));
  const slice = (sliceName: 'head' | 'neck', color: string) => ({
    name: sliceName,
    color,
    keys: anchors!.map((a, frame) => {
      const p = a[sliceName]!;
      return { frame, bounds: { x: p[0], y: p[1], w: 1, h: 1 } };
    }),
  });
  return {
    frames,
    meta: {
      app: 'sorvane-pipeline',
      version: '1',
      image: `${name}.png`,
      format: 'RGBA8888',
      size: { w: cell * durations.length, h: cell },
      scale: '1',
      frameTags: tags.map(([tag, from, to]) => ({ name: tag, from, to, direction: 'forward' })),
      layers: [{ name: layer, opacity: 255, blendMode: 'normal' }],
      slices: anchors ? [slice('head', '#0000ffff'), slice('neck', '#ff0000ff')] : [],
    },
  };
}

function stitch(frames: PixelBuffer[], cell: number): PixelBuffer {
  const out = new PixelBuffer(cell * frames.length, cell);
  frames.forEach((f, i) => {
    for (let y = 0; y < cell; y++) {
      for (let x = 0; x < cell; x++) if (f.alpha(x, y) > 0) out.set(i * cell + x, y, f.rgb(x, y), f.alpha(x, y));
    }
  });
  return out;
}

export function renderCatSheet(spec: SheetSpec): RenderedSheet {
  const frames: PixelBuffer[] = [];
  const anchors: Anchors[] = [];
  const durations: number[] = [];
  const tags: Array<[string, number, number]> = [];
  for (const clip of spec.clips) {
    const poses = clipPoses[clip];
    if (!poses || poses.length !== 4) throw new Error(`cats: clip ${clip} needs four poses`);
    const times = clip === 'play' ? PLAY_TIMES[spec.playTimes] : FRAME_TIMES[clip]!;
    tags.push([clip, frames.length, frames.length + 3]);
    poses.forEach((pose, i) => {
      const cell = placePose(pose, spec.look);
      const a = findAnchors(cell);
      if (!a.head || !a.neck) throw new Error(`cats: ${clip} frame ${i} lacks a head or neck point`);
      frames.push(paintCat(cell, spec.look, a, clip === 'sleep' || clip === 'sprawl' || clip === 'roll'));
      anchors.push(a);
      durations.push(times[i]!);
    });
  }
  checkSitFrame(spec.name, frames[spec.clips.indexOf('sit') * 4]!);
  const pixels = stitch(frames, CELL);
  return {
    name: spec.name,
    png: encodePng(pixels.width, pixels.height, new Uint8Array(pixels.data.buffer)),
    doc: sheetDoc(spec.name, CELL, durations, tags, anchors, 'cat'),
    pixels,
  };
}

/** The coat designer cuts sitting frame 0 to the 24 × 24 square at (4, 7). */
function checkSitFrame(name: string, f: PixelBuffer): void {
  for (let y = 0; y < CELL; y++) {
    for (let x = 0; x < CELL; x++) {
      if (f.alpha(x, y) > 0 && (x < 4 || x > 27 || y < 7 || y > 30))
        throw new Error(`cats: ${name} sit frame 0 spills out of the portrait square at ${x},${y}`);
    }
  }
}

// ---------------------------------------------------------------- heart puff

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

const REPO = resolve(import.meta.dirname, '../..');
export const DATA_MODULE = 'web/src/stage/catSheetData.ts';

const json = (v: object) => `${JSON.stringify(v, null, 1)}\n`;

/** Every output file, repository-relative path → bytes. */
export function renderCatArt(): Map<string, Buffer> {
  const out = new Map<string, Buffer>();
  const sheets = sheetSpecs.map(renderCatSheet);
  const puff = renderHeartPuff();
  for (const s of [...sheets, puff]) {
    out.set(`assets/cats/${s.name}/${s.name}.png`, s.png);
    out.set(`assets/cats/${s.name}/${s.name}.json`, Buffer.from(json(s.doc)));
  }
  const lines = [
    '// Generated by tools/art/cats.ts: do not edit. The desktop serves no separate',
    '// image files, so the cat sheets travel inside the client as data.',
    'export const catSheetDocs: Readonly<Record<string, unknown>> = {',
    ...sheets.map((s) => `  ${JSON.stringify(`/assets/sprites/${s.name}/${s.name}.json`)}: ${JSON.stringify(s.doc)},`),
    '};',
    '',
    'export const catSheetImageUrls: Readonly<Record<string, string>> = {',
    ...sheets.map(
      (s) =>
        `  ${JSON.stringify(`/assets/sprites/${s.name}/${s.name}.png`)}: ${JSON.stringify(`data:image/png;base64,${s.png.toString('base64')}`)},`,
    ),
    '};',
    '',
    `export const heartPuffDoc: unknown = ${JSON.stringify(puff.doc)};`,
    `export const heartPuffImageUrl = ${JSON.stringify(`data:image/png;base64,${puff.png.toString('base64')}`)};`,
    '',
  ];
  out.set(DATA_MODULE, Buffer.from(lines.join('\n')));
  return out;
}

/** All sheets stacked, scaled `k` times, on a light café-wall backdrop for looking at. */
export function contactSheet(k = 4, only?: string[]): { png: Buffer; width: number; height: number } {
  const sheets = [...sheetSpecs.map(renderCatSheet), renderHeartPuff()].filter((s) => !only || only.includes(s.name));
  const w = Math.max(...sheets.map((s) => s.pixels.width)) * k;
  const h = sheets.reduce((t, s) => t + s.pixels.height + 2, 0) * k;
  const out = new PixelBuffer(w, h);
  for (let i = 0; i < w * h; i++) out.set(i % w, Math.floor(i / w), 0xf4e6cc);
  let top = 0;
  for (const s of sheets) {
    for (let y = 0; y < s.pixels.height; y++) {
      for (let x = 0; x < s.pixels.width; x++) {
        if (s.pixels.alpha(x, y) === 0) continue;
        for (let dy = 0; dy < k; dy++) for (let dx = 0; dx < k; dx++) out.set(x * k + dx, (top + y) * k + dy, s.pixels.rgb(x, y));
      }
    }
    top += s.pixels.height + 2;
  }
  return { png: encodePng(w, h, new Uint8Array(out.data.buffer)), width: w, height: h };
}

/** Frames of the named sheets from `from` on, eight to a row, for a close look. */
function frameGrid(names: string[], from: number, k: number): Buffer {
  const cells: PixelBuffer[] = [];
  for (const s of sheetSpecs.filter((x) => names.includes(x.name)).map(renderCatSheet)) {
    for (let f = from; f < Math.min(from + 8, s.pixels.width / CELL); f++) {
      const c = new PixelBuffer(CELL, CELL);
      for (let y = 0; y < CELL; y++)
        for (let x = 0; x < CELL; x++)
          c.set(x, y, s.pixels.alpha(f * CELL + x, y) ? s.pixels.rgb(f * CELL + x, y) : (x + y) % 2 ? 0xf4e6cc : 0xdcc4a3);
      cells.push(c);
    }
  }
  const cols = 8;
  const rows = Math.ceil(cells.length / cols);
  const out = new PixelBuffer(cols * (CELL + 1) * k, rows * (CELL + 1) * k);
  cells.forEach((c, i) => {
    const ox = (i % cols) * (CELL + 1) * k;
    const oy = Math.floor(i / cols) * (CELL + 1) * k;
    for (let y = 0; y < CELL * k; y++)
      for (let x = 0; x < CELL * k; x++) out.set(ox + x, oy + y, c.rgb(Math.floor(x / k), Math.floor(y / k)));
  });
  return encodePng(out.width, out.height, new Uint8Array(out.data.buffer));
}

if (process.argv[1] && resolve(process.argv[1]) === resolve(import.meta.filename)) {
  for (const [path, bytes] of renderCatArt()) {
    const full = resolve(REPO, path);
    mkdirSync(dirname(full), { recursive: true });
    writeFileSync(full, bytes);
  }
  if (process.argv.includes('--contact')) {
    writeFileSync('/tmp/cats-contact.png', contactSheet(4).png);
    console.log('contact sheet: /tmp/cats-contact.png');
  }
  const only = process.argv.indexOf('--only');
  if (only > 0) {
    writeFileSync('/tmp/cats-only.png', frameGrid(process.argv[only + 1]!.split(','), Number(process.argv[only + 2] ?? 0), 8));
  }
}
