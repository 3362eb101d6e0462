// Draws the receipt card: a zig-zag paper receipt on a gingham tablecloth
// with a latte, coffee beans and paw prints, 270 × 338, exported ×4.
import { pixelTextWidth } from '../../stage/pixelFont';
import { CARD_EXPORT, CARD_H, CARD_W, layoutReceiptCard, type CardLayout, type CardOp, type ReceiptCard } from './card';
import {
  BEAN,
  beanKeys,
  CARD_PALETTE as P,
  disc,
  drawCatFrame,
  exportScaled,
  fill,
  HEART,
  LOGO,
  logoKeys,
  pictureCanvas,
  sprite,
  text,
  type CatFrameLookup,
  type Picture,
} from './pictureArt';

const LATTE_HEART = ['.cc.cc.', 'ccccccc', 'ccccccc', '.ccccc.', '..ccc..', '...c...'];
const COFFEE_BEAN = ['..bbb..', '.bbbbb.', 'bbbdbbb', 'bbdbbbb', 'bbbdbbb', 'bbbbdbb', 'bbbdbbb', '.bbbbb.', '..bbb..'];
const PAW = ['b...b', '.b.b.', '.....', '.bbb.', 'bbbbb', 'bbbbb', '.bbb.'];

function tablecloth(ctx: CanvasRenderingContext2D): void {
  for (let cy = 0; cy < CARD_H / 10 + 1; cy++) {
    for (let cx = 0; cx < CARD_W / 10; cx++) {
      const odd = (cx % 2) + (cy % 2);
      fill(ctx, odd === 2 ? P.pink : odd === 1 ? P.flower : P.white, cx * 10, cy * 10, 10, 10);
    }
  }
  for (let y = 0; y < CARD_H; y++) {
    for (let x = (y % 2) * 2; x < CARD_W; x += 4) {
      const odd = (Math.floor(x / 10) % 2) + (Math.floor(y / 10) % 2);
      if (odd === 1) fill(ctx, P.pink, x, y);
    }
  }
}

function props(ctx: CanvasRenderingContext2D): void {
  disc(ctx, 16, 306, 26, P.pinkDeep);
  disc(ctx, 14, 304, 26, P.white, P.ink);
  disc(ctx, 14, 304, 22, P.whiteShade);
  disc(ctx, 14, 304, 17, P.white, P.ink);
  disc(ctx, 14, 304, 14, P.bean);
  sprite(ctx, LATTE_HEART, { c: P.cream }, 11, 301);
  const beans = beanKeys();
  sprite(ctx, COFFEE_BEAN, beans, 244, 22);
  sprite(ctx, COFFEE_BEAN, beans, 255, 38, true);
  sprite(ctx, COFFEE_BEAN, beans, 241, 52);
  for (const [x, y] of [
    [240, 268],
    [252, 284],
    [242, 302],
    [254, 318],
  ] as const)
    sprite(ctx, PAW, { b: P.bean }, x, y);
}

/** The paper with its zig-zag top and bottom edge, drop shadow, shaded edges and inked outline. */
function paper(ctx: CanvasRenderingContext2D, p: CardLayout['paper']): void {
  const cut = (x: number): number => {
    const k = (x - p.x) % 6;
    return k <= 3 ? k : 6 - k;
  };
  const inside = (x: number, y: number) => x >= p.x && x < p.x + p.w && y >= p.y + cut(x) && y < p.y + p.h - cut(x);
  for (let x = p.x; x < p.x + p.w; x++) fill(ctx, P.pinkDeep, x + 3, p.y + cut(x) + 3, 1, p.h - 2 * cut(x));
  for (let x = p.x; x < p.x + p.w; x++) {
    const top = p.y + cut(x);
    const h = p.h - 2 * cut(x);
    const shade = x >= p.x + p.w - 3;
    fill(ctx, shade ? P.paperShade : P.paper, x, top, 1, h);
    fill(ctx, P.paperShade, x, top + h - 2, 1, 2);
  }
  for (let y = p.y - 1; y <= p.y + p.h; y++) {
    for (let x = p.x - 1; x <= p.x + p.w; x++) {
      if (inside(x, y)) continue;
      if (inside(x - 1, y) || inside(x + 1, y) || inside(x, y - 1) || inside(x, y + 1)) fill(ctx, P.ink, x, y);
    }
  }
}

/** xorshift32 (13, 17, 5) as fractions of 2^32; a zero seed starts at 1. */
export function barcodeRandom(seed: number): () => number {
  let s = seed >>> 0 || 1;
  return () => {
    s ^= s << 13;
    s >>>= 0;
    s ^= s >>> 17;
    s ^= s << 5;
    s >>>= 0;
    return s / 4294967296;
  };
}

/** The bars of a barcode as [x, width] from its left edge. */
export function barcodeBars(seed: number, width: number): [number, number][] {
  const r = barcodeRandom(seed);
  const bars: [number, number][] = [];
  let x = 0;
  while (x < width) {
    const w = Math.min(1 + Math.floor(r() * 3), width - x);
    bars.push([x, w]);
    x += w + 1 + Math.floor(r() * 2);
  }
  return bars;
}

/** The worn stamp: drawn on its own canvas, pixels cleared by a fixed pattern, then set rising to the right. */
function stamp(ctx: CanvasRenderingContext2D, s: string, x: number, y: number): void {
  const width = pixelTextWidth(s) + 10;
  const { canvas, ctx: st } = pictureCanvas(width, 15);
  fill(st, P.stamp, 0, 0, width, 1);
  fill(st, P.stamp, 0, 14, width, 1);
  fill(st, P.stamp, 0, 0, 1, 15);
  fill(st, P.stamp, width - 1, 0, 1, 15);
  fill(st, P.stamp, 2, 2, width - 4, 1);
  fill(st, P.stamp, 2, 12, width - 4, 1);
  fill(st, P.stamp, 2, 2, 1, 11);
  fill(st, P.stamp, width - 3, 2, 1, 11);
  text(st, P.stamp, s, 5, 4);
  for (let py = 0; py < 15; py++)
    for (let px = 0; px < width; px++) if ((7 * px + 13 * py + px * py) % 11 === 0) st.clearRect(px, py, 1, 1);
  for (let t = 0; t < width; t++) ctx.drawImage(canvas, t, 0, 1, 15, x + t, y + 2 - Math.floor((4 * t) / width), 1, 15);
}

function drawOp(ctx: CanvasRenderingContext2D, op: CardOp, catFrame: CatFrameLookup): void {
  switch (op.kind) {
    case 'text':
      text(ctx, P[op.ink], op.text, op.x, op.y, op.scale, op.tall ? op.scale * 2 : op.scale);
      return;
    case 'leader':
      for (let x = op.x0; x <= op.x1; x += 3) fill(ctx, P.muted, x, op.y);
      return;
    case 'rule':
      if (op.dotted) for (let x = 52; x <= 217; x += 2) fill(ctx, P.muted, x, op.y);
      else for (let x = 52; x <= 217; x += 5) fill(ctx, P.muted, x, op.y, Math.min(3, 218 - x), 1);
      return;
    case 'logo':
      sprite(ctx, LOGO, logoKeys(), op.x, op.y);
      return;
    case 'bean':
      sprite(ctx, BEAN, beanKeys(), op.x, op.y);
      return;
    case 'cat':
      fill(ctx, P.paperSunk, op.x + 7, op.y + 29, 18, 2);
      fill(ctx, P.paperSunk, op.x + 9, op.y + 31, 14, 1);
      drawCatFrame(ctx, catFrame(op.id), op.x, op.y, 32);
      if (op.isNew) sprite(ctx, HEART, { s: P.stamp }, op.x + 26, op.y + 2);
      return;
    case 'stamp':
      stamp(ctx, op.text, op.x, op.y);
      return;
    case 'barcode':
      for (const [x, w] of barcodeBars(op.seed, op.w)) fill(ctx, P.ink, op.x + x, op.y, w, op.h);
      return;
  }
}

export function renderReceiptCard(card: ReceiptCard, catFrame: CatFrameLookup): Picture {
  const { canvas: base, ctx } = pictureCanvas(CARD_W, CARD_H);
  const layout = layoutReceiptCard(card);
  tablecloth(ctx);
  props(ctx);
  paper(ctx, layout.paper);
  for (const op of layout.ops) if (op.kind !== 'stamp') drawOp(ctx, op, catFrame);
  for (const op of layout.ops) if (op.kind === 'stamp') drawOp(ctx, op, catFrame);
  return { base, full: exportScaled(base, CARD_EXPORT).canvas };
}
