// What the receipt card and the gazette share to draw: the palette, small
// sprites as character grids, discs, the canvas set-up and the ×4 export.
import { drawPixelText } from '../../stage/pixelFont';

export const CARD_PALETTE = {
  ink: '#2A2024',
  muted: '#625044',
  rose: '#C96565',
  stamp: '#E07A7A',
  paper: '#FBF1D3',
  paperShade: '#F3E2B3',
  paperSunk: '#E8D29C',
  cream: '#F2C9A0',
  white: '#F2F1F4',
  whiteShade: '#C9C7D1',
  flower: '#F2A3B8',
  pink: '#E39A9A',
  pinkDeep: '#C97878',
  bean: '#8A5A30',
  beanDark: '#4F3424',
} as const;

export type Colour = string;

/** A cat's sit frame cut from its sheet. */
export interface CatFrame {
  src: CanvasImageSource;
  x: number;
  y: number;
  w: number;
  h: number;
}
export type CatFrameLookup = (catId: string) => CatFrame | null;

export interface Picture {
  base: HTMLCanvasElement;
  full: HTMLCanvasElement;
}

export function pictureCanvas(w: number, h: number): { canvas: HTMLCanvasElement; ctx: CanvasRenderingContext2D } {
  const canvas = document.createElement('canvas');
  canvas.width = w;
  canvas.height = h;
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error('2D canvas unavailable');
  ctx.imageSmoothingEnabled = false;
  return { canvas, ctx };
}

/** The small canvas scaled up by a whole factor without smoothing. */
export function exportScaled(
  base: HTMLCanvasElement,
  factor: number,
): { canvas: HTMLCanvasElement; ctx: CanvasRenderingContext2D } {
  const big = pictureCanvas(base.width * factor, base.height * factor);
  big.ctx.drawImage(base, 0, 0, big.canvas.width, big.canvas.height);
  return big;
}

export function fill(ctx: CanvasRenderingContext2D, colour: Colour, x: number, y: number, w = 1, h = 1): void {
  ctx.fillStyle = colour;
  ctx.fillRect(x, y, w, h);
}

export function text(ctx: CanvasRenderingContext2D, colour: Colour, s: string, x: number, y: number, sx = 1, sy = sx): void {
  ctx.fillStyle = colour;
  drawPixelText((rx, ry, rw, rh) => ctx.fillRect(rx, ry, rw, rh), s, x, y, sx, sy);
}

/**
 * A sprite as rows of characters, each a key of `keys` (a colour) or "." for
 * nothing; mirrored flips it left to right.
 */
export function sprite(
  ctx: CanvasRenderingContext2D,
  rows: readonly string[],
  keys: Record<string, Colour>,
  x: number,
  y: number,
  mirrored = false,
): void {
  rows.forEach((row, r) => {
    const w = row.length;
    for (let i = 0; i < w; i++) {
      const colour = keys[row[i]!];
      if (colour) fill(ctx, colour, x + (mirrored ? w - 1 - i : i), y + r);
    }
  });
}

/** A filled disc: the offsets with dx² + dy² ≤ r² + r; with `rimColour` its outer ring is drawn in that colour. */
export function disc(ctx: CanvasRenderingContext2D, cx: number, cy: number, r: number, colour: Colour, rimColour?: Colour): void {
  const inner = (r - 1) * (r - 1) + (r - 1);
  for (let dy = -r; dy <= r; dy++) {
    for (let dx = -r; dx <= r; dx++) {
      const d = dx * dx + dy * dy;
      if (d > r * r + r) continue;
      fill(ctx, rimColour && d > inner ? rimColour : colour, cx + dx, cy + dy);
    }
  }
}

/** The 15 × 13 steaming cup with cat ears, face and handle, on its saucer. */
export const LOGO = [
  '...w...w.......',
  '....w...w......',
  '...............',
  '.kk.......kk...',
  '.kpk.....kpk...',
  '.kwwkkkkkwwk...',
  '.kwwwwwwwwwkkk.',
  '.kwkwwwwkwwk.k.',
  '.kwwwpkwwwwk.k.',
  '.kwwwwwwwwwkkk.',
  '..kwwwwwwwk....',
  'mkkkkkkkkkkkkm.',
  '.mmmmmmmmmmmm..',
];

export const BEAN = ['.bbb.', 'bbdbb', 'bdbbb', 'bbdbb', '.bbb.'];
export const HEART = ['.s.s.', 'sssss', 'sssss', '.sss.', '..s..'];

export function logoKeys(): Record<string, Colour> {
  return { k: CARD_PALETTE.ink, w: CARD_PALETTE.white, p: CARD_PALETTE.pink, m: CARD_PALETTE.muted };
}

export function beanKeys(): Record<string, Colour> {
  return { b: CARD_PALETTE.bean, d: CARD_PALETTE.beanDark };
}

/** Draws a cat frame scaled into a box; a frame that fails to draw is skipped. */
export function drawCatFrame(ctx: CanvasRenderingContext2D, frame: CatFrame | null, x: number, y: number, size: number): void {
  if (!frame) return;
  try {
    ctx.drawImage(frame.src, frame.x, frame.y, frame.w, frame.h, x, y, size, size);
  } catch {
    // A sheet that cannot be drawn leaves the spot empty.
  }
}
