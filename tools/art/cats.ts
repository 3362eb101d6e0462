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
import { clipPoses } from './catsPoses';
import { CELL, findAnchors, paintCat, placePose, type Anchors, type CatLook } from './catsPaint';
import { renderHeartPuff } from './heartPuff';
import { sheetDoc, stitch, type RenderedSheet } from './spriteSheetFile';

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
