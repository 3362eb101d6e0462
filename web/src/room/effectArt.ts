// The effects' pixel art and timing rules, apart from the renderer: text art
// turned into buffers, the pop label, pool picking and the settle bounce.
import { namedColour } from '../stage/palette';
import { PixelBuffer } from '../stage/pixelBuffer';

const col = (name: string) => namedColour(name) ?? 0xff00ff;

/** Text pixel art → buffer one pixel larger on every side, optionally outlined. */
export function artBuffer(rows: readonly string[], letters: Readonly<Record<string, string>>, outline: boolean): PixelBuffer {
  const w = Math.max(0, ...rows.map((r) => r.length));
  const buf = new PixelBuffer(w + 2, rows.length + 2);
  rows.forEach((row, y) => {
    for (let x = 0; x < row.length; x++) {
      const name = letters[row[x]!];
      if (name) buf.set(x + 1, y + 1, col(name));
    }
  });
  if (outline) buf.outline(col('sprite-outline'));
  return buf;
}

export const BEAN_ART = [
  ['.bbb.', 'bhbcb', 'bhcbb', 'bbcbb', 'bcbbb', '.bbb.'],
  ['.bbbb.', 'bhbcbb', 'bbcbbb', '.bbbb.'],
  ['.bb.', 'bhcb', 'bhcb', 'bbcb', 'bcbb', 'bcbb', '.bb.'],
] as const;

export const DIGITS: Readonly<Record<string, readonly string[]>> = {
  '+': ['...', '.#.', '###', '.#.', '...'],
  '0': ['###', '#.#', '#.#', '#.#', '###'],
  '1': ['.#.', '##.', '.#.', '.#.', '###'],
  '2': ['##.', '..#', '.#.', '#..', '###'],
  '3': ['##.', '..#', '.#.', '..#', '##.'],
  '4': ['#.#', '#.#', '###', '..#', '..#'],
  '5': ['###', '#..', '##.', '..#', '##.'],
  '6': ['.##', '#..', '###', '#.#', '###'],
  '7': ['###', '..#', '.#.', '.#.', '.#.'],
  '8': ['###', '#.#', '.#.', '#.#', '###'],
  '9': ['###', '#.#', '###', '..#', '##.'],
};

export const SPARKLES = [
  ['..a..', '..a..', 'aawaa', '..a..', '..a..'],
  ['.....', '..a..', '.awa.', '..a..', '.....'],
];

/** Label text of a bean pop. */
export function popLabel(amount: number): string {
  return `+${Math.min(99999, Math.max(1, Math.floor(amount)))}`;
}

/** Pool pick: the first idle entry, else the one that has run longest. */
export function takeFrom<T extends { t: number }>(pool: T[]): T {
  const idle = pool.find((e) => !(e.t >= 0));
  if (idle) return idle;
  return pool.reduce((a, b) => (b.t > a.t ? b : a));
}

const BOUNCE = [-4, -3, -1, 0, 1, 0];
export const bounceAt = (t: number): number => (t < 270 ? BOUNCE[Math.min(5, Math.floor((t / 270) * 6))]! : 0);
