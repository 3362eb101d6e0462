// @vitest-environment happy-dom
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { renderCatArt, sheetSpecs } from '../../../tools/art/cats';
import { spritePalette, hexColour } from '../../src/stage/palette';
import { parseSpriteSheet } from '../../src/stage/spriteSheet';
import { MAX_FPS } from '../../src/stage/stage';
import { behaviourTable } from '../../src/game/content/catBehaviourTable';
import { decodePng } from '../support/png';

const REPO = resolve(import.meta.dirname, '../../..');

/** Reads back what encodePng writes, which stores every row unfiltered. */
function decode(png: Buffer): { w: number; h: number; rgba: Uint8Array } {
  const d = decodePng(png);
  expect(d.filters.every((f) => f === 0)).toBe(true);
  return d;
}

const art = renderCatArt();
const PALETTE = new Map(spritePalette.map((e) => [hexColour(e.hex), e.name.replace(/^sprite-/, '')]));

function coloursOf(png: Buffer): Set<string> {
  const { rgba } = decode(png);
  const out = new Set<string>();
  for (let i = 0; i < rgba.length; i += 4) {
    if (rgba[i + 3] === 0) continue;
    const c = (rgba[i]! << 16) | (rgba[i + 1]! << 8) | rgba[i + 2]!;
    out.add(PALETTE.get(c) ?? `#${c.toString(16)}`);
  }
  return out;
}

const EXPECTED: Array<[string, number, string[]]> = [
  ['benji', 28, ['idle', 'walk', 'sit', 'sleep', 'stretch', 'sprawl', 'play']],
  ['nami', 32, ['idle', 'walk', 'sit', 'sleep', 'stretch', 'roll', 'yawn', 'play']],
  ['placeholder', 20, ['idle', 'walk', 'sit', 'sleep', 'stretch']],
  ...[
    'biscuit',
    'boots',
    'chestnut',
    'dumpling',
    'juniper',
    'latte',
    'maple',
    'marmalade',
    'mochi',
    'nimbus',
    'pepper-test',
    'smoke',
  ].map((n) => [n, 24, ['idle', 'walk', 'sit', 'sleep', 'stretch', 'play']] as [string, number, string[]]),
];

describe('generated cat art', () => {
  it('regenerating gives the committed bytes', () => {
    for (const [path, bytes] of art) {
      expect(readFileSync(resolve(REPO, path)).equals(bytes), path).toBe(true);
    }
  });

  it('has the fifteen sheets and the heart puff', () => {
    expect(sheetSpecs.map((s) => s.name).sort()).toEqual(EXPECTED.map(([n]) => n).sort());
    expect(art.has('assets/cats/heart-puff/heart-puff.png')).toBe(true);
  });

  // At its highest rate the stage draws a frame every 1000 / MAX_FPS ms: a
  // shorter clip frame could be passed over unseen.
  const shortestSeen = 1000 / MAX_FPS;

  it.each(EXPECTED)('%s parses with its clips, frame counts, times and points', (name, count, clips) => {
    const doc = JSON.parse(art.get(`assets/cats/${name}/${name}.json`)!.toString());
    const sheet = parseSpriteSheet(doc);
    const { w, h } = decode(art.get(`assets/cats/${name}/${name}.png`)!);
    expect([w, h]).toEqual([count * 32, 32]);
    expect(sheet.frames).toHaveLength(count);
    expect([...sheet.clips.keys()]).toEqual(clips);
    for (const [clipName, clip] of sheet.clips) {
      expect(clip.frameIndices).toHaveLength(4);
      expect(Math.min(...clip.durations), clipName).toBeGreaterThanOrEqual(shortestSeen);
    }
    // A yawn is one breath: its clip plays through about once in the yawn's time.
    const yawn = sheet.clips.get('yawn')?.durations.reduce((sum, ms) => sum + ms, 0);
    if (yawn !== undefined)
      expect(yawn).toSatisfy((ms: number) => ms >= behaviourTable.yawn!.minMs && ms <= behaviourTable.yawn!.maxMs);
    for (const a of sheet.anchors) {
      expect(a.head).toBeDefined();
      expect(a.neck).toBeDefined();
    }
  });

  it.each(EXPECTED.map(([n]) => n))('%s uses only palette colours and keeps the sitting portrait and floor row', (name) => {
    const png = art.get(`assets/cats/${name}/${name}.png`)!;
    expect([...coloursOf(png)].filter((c) => c.startsWith('#'))).toEqual([]);
    const { w, rgba } = decode(png);
    const sheet = parseSpriteSheet(JSON.parse(art.get(`assets/cats/${name}/${name}.json`)!.toString()));
    const sit0 = sheet.clips.get('sit')!.frameIndices[0]!;
    for (let y = 0; y < 32; y++) {
      for (let x = 0; x < 32; x++) {
        const a = rgba[(y * w + sit0 * 32 + x) * 4 + 3]!;
        if (a > 0) expect(x >= 4 && x <= 27 && y >= 7 && y <= 30, `${x},${y}`).toBe(true);
      }
    }
    // Paws stand on row 30 (only a playing hop leaves the floor); row 31 stays free for the floor shadow.
    const airborne = new Set(sheet.clips.get('play')?.frameIndices ?? []);
    for (let f = 0; f < sheet.frames.length; f++) {
      let row30 = false;
      for (let x = 0; x < 32; x++) {
        expect(rgba[(31 * w + f * 32 + x) * 4 + 3]).toBe(0);
        row30 ||= rgba[(30 * w + f * 32 + x) * 4 + 3]! > 0;
      }
      if (!airborne.has(f)) expect(row30, `frame ${f}`).toBe(true);
    }
  });

  it.each([
    ['mochi', ['grey', 'grey-dark', 'grey-light', 'eye-green']],
    ['smoke', ['grey-dark', 'black', 'grey', 'eye-yellow']],
    ['pepper-test', ['black', 'eye-yellow']],
    ['biscuit', ['black', 'ginger', 'eye-green']],
    ['latte', ['cream', 'wall-cream', 'tabby-dark', 'glass']],
  ])('coat base sheet %s carries the colours the coat recolouring swaps', (name, colours) => {
    const used = coloursOf(art.get(`assets/cats/${name}/${name}.png`)!);
    for (const c of [...colours, 'outline']) expect(used.has(c), c).toBe(true);
  });

  it('the heart puff is four 16 × 16 frames with one clip', () => {
    const doc = JSON.parse(art.get('assets/cats/heart-puff/heart-puff.json')!.toString());
    const sheet = parseSpriteSheet(doc);
    expect(sheet.cell).toEqual({ w: 16, h: 16 });
    expect(sheet.clips.get('puff')!.frameIndices).toHaveLength(4);
    expect(Math.min(...sheet.clips.get('puff')!.durations)).toBeGreaterThanOrEqual(shortestSeen);
    expect([...coloursOf(art.get('assets/cats/heart-puff/heart-puff.png')!)].filter((c) => c.startsWith('#'))).toEqual([]);
  });
});
