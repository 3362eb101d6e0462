// Reads the app's pixel-font numbers back from screenshots: what the screen
// shows, cut to its ink and taken a font pixel at a time, beside the font's
// own picture of the same text.
import { pixelTextCells, pixelTextRects } from '../../src/ui/pixelText';
import type { decodePng } from '../../tests/support/png';

type Picture = ReturnType<typeof decodePng>;

/** Rows of '#' and '.' cut down to the box round their ink. */
function cropToInk(rows: string[]): string[] {
  const inked = rows.map((r, y) => (r.includes('#') ? y : -1)).filter((y) => y >= 0);
  if (inked.length === 0) return [];
  const left = Math.min(...rows.map((r) => (r.includes('#') ? r.indexOf('#') : Infinity)));
  const right = Math.max(...rows.map((r) => r.lastIndexOf('#')));
  return rows.slice(inked[0], inked.at(-1)! + 1).map((r) => r.slice(left, right + 1));
}

/** The font's own picture of a text, cut to its ink. */
export function expectedArt(text: string): string[] {
  const drawn = text.replace(/\u2212/g, '-').replace(/[\u00a0\u202f]/g, ' ');
  const width = pixelTextCells(drawn).width;
  const rows = Array.from({ length: 7 }, () => Array<string>(width).fill('.'));
  for (const [x, y, w, h] of pixelTextRects(drawn))
    for (let yy = y; yy < y + h; yy++) for (let xx = x; xx < x + w; xx++) rows[yy]![xx] = '#';
  return cropToInk(rows.map((r) => r.join('')));
}

/**
 * The ink of a picture holding one pixel-text element and a little paper
 * round it, cut to its ink and read in blocks of `step` device pixels. Ink is
 * the darker or the lighter of the two colours. Throws when the ink is not
 * whole blocks or a block's device pixels disagree (the art smeared).
 */
export function screenArt(img: Picture, step: number, ink: 'dark' | 'light'): string[] {
  const light = (x: number, y: number) => {
    const [r, g, b] = img.px(x, y);
    return 0.299 * r! + 0.587 * g! + 0.114 * b!;
  };
  let lo = 255;
  let hi = 0;
  for (let y = 0; y < img.h; y++)
    for (let x = 0; x < img.w; x++) {
      lo = Math.min(lo, light(x, y));
      hi = Math.max(hi, light(x, y));
    }
  const mid = (lo + hi) / 2;
  const isInk = (x: number, y: number) => (ink === 'dark' ? light(x, y) < mid : light(x, y) > mid);
  let [left, top, right, bottom] = [img.w, img.h, -1, -1];
  for (let y = 0; y < img.h; y++)
    for (let x = 0; x < img.w; x++)
      if (isInk(x, y))
        [left, top, right, bottom] = [Math.min(left, x), Math.min(top, y), Math.max(right, x), Math.max(bottom, y)];
  if (right < 0) throw new Error('no ink');
  if ((right + 1 - left) % step || (bottom + 1 - top) % step)
    throw new Error(`ink of ${right + 1 - left} × ${bottom + 1 - top} device pixels is not whole blocks of ${step}`);
  const rows: string[] = [];
  for (let y = top; y <= bottom; y += step) {
    let row = '';
    for (let x = left; x <= right; x += step) {
      const on = isInk(x, y);
      for (let dy = 0; dy < step; dy++)
        for (let dx = 0; dx < step; dx++) if (isInk(x + dx, y + dy) !== on) throw new Error(`the block at ${x},${y} is smeared`);
      row += on ? '#' : '.';
    }
    rows.push(row);
  }
  return rows;
}

/** A box in CSS pixels grown to whole device pixels with a pixel of paper round it. */
export function paperAround(box: { x: number; y: number; width: number; height: number }): {
  x: number;
  y: number;
  width: number;
  height: number;
} {
  const x = Math.floor(box.x) - 1;
  const y = Math.floor(box.y) - 1;
  return { x, y, width: Math.ceil(box.x + box.width) + 1 - x, height: Math.ceil(box.y + box.height) + 1 - y };
}
