// Draws the gazette: a newspaper on a wooden table, 270 × 540, exported ×4.
// With a room snapshot the photo is painted again on the large canvas so it
// keeps its own detail.
import type { GazetteData } from '../../game/rules/gazette';
import {
  BEAN,
  beanKeys,
  CARD_PALETTE,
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
} from '../receipt/pictureArt';
import { GAZETTE_H, GAZETTE_W, layoutGazette, PAPER_FRAME, type GazetteOp } from './layout';
import type { ChartBar } from './texts';

const GAZETTE_PALETTE = {
  ...CARD_PALETTE,
  news: '#F4E6CC',
  newsShade: '#DCC4A3',
  newsDark: '#B89A7C',
  wood: '#BC7A4A',
  woodMid: '#7A5238',
  woodDark: '#4F3424',
  glass: '#9DBAC4',
  sage: '#A9B47A',
  sageDark: '#7F8B59',
  leaf: '#3F7044',
  grey: '#7A7A82',
  greyDark: '#4E4E56',
} as const;
const P = GAZETTE_PALETTE;

export interface GazetteArt {
  catFrame: CatFrameLookup;
  /** The room view at scale 1, or null for the drawn scene. */
  photo: HTMLCanvasElement | null;
  /** Cats for the drawn scene, cat of the week first. */
  sceneCats: readonly string[];
}

const PAW = ['.b.b.', 'b.b.b', '.....', '.bbb.', 'bbbbb', '.bbb.'];
const ROSETTE = ['.rrrrr.', 'rsssssr', 'rsccssr', 'rsssssr', 'rsssssr', '.rrrrr.', '.r...r.', '.r...r.', 'rr...rr', 'r.....r'];
// Two sleeping z's, the small one lower left.
const ZZZ = ['...1111', '.....1.', '....1..', '111111.', '.1.....', '111....'];
const EXPORT = 4;

function table(ctx: CanvasRenderingContext2D): void {
  fill(ctx, P.wood, 0, 0, GAZETTE_W, GAZETTE_H);
  for (let x = 0; x < GAZETTE_W; x += 30) fill(ctx, P.woodMid, x, 0, 1, GAZETTE_H);
  for (let t = 0; t < 160; t++) fill(ctx, P.woodMid, (97 * t) % GAZETTE_W, (211 * t) % GAZETTE_H, 1, 3 + (t % 3));
}

function paper(ctx: CanvasRenderingContext2D): void {
  const { x, y, w, h } = PAPER_FRAME;
  fill(ctx, P.woodDark, x + 3, y + 3, w, h);
  fill(ctx, P.ink, x - 1, y - 1, w + 2, h + 2);
  fill(ctx, P.news, x, y, w, h);
  for (let a = 0; a < 420; a++) {
    const sx = x + 2 + ((131 * a) % (w - 4));
    const sy = y + 2 + ((197 * a + 17 * Math.floor(a / 8)) % (h - 4));
    fill(ctx, P.newsShade, sx, sy, a % 4 === 0 ? 2 : 1, 1);
  }
  // The folded lower-right corner: wood behind the fold, the flap over the page.
  const fx = x + w - 10;
  const fy = y + h - 10;
  for (let i = 0; i < 10; i++) {
    fill(ctx, P.wood, fx + 10 - i, fy + i, i + 1, 1);
    fill(ctx, P.newsShade, fx, fy + i, 10 - i, 1);
    fill(ctx, P.ink, fx + 10 - i - 1, fy + i, 1, 1);
  }
  fill(ctx, P.ink, fx, fy, 1, 10);
  fill(ctx, P.ink, fx, fy, 10, 1);
  sprite(ctx, PAW, { b: P.newsDark }, 20, 502);
  sprite(ctx, PAW, { b: P.newsDark }, 31, 512);
}

function rule(ctx: CanvasRenderingContext2D, y: number, style: 'thick' | 'thin' | 'dotted'): void {
  if (style === 'dotted') for (let x = 16; x < 254; x += 2) fill(ctx, P.muted, x, y);
  else fill(ctx, P.ink, 16, y, 238, style === 'thick' ? 2 : 1);
}

function dashedBox(ctx: CanvasRenderingContext2D, x: number, y: number, w: number, h: number): void {
  const dash = (i: number) => i % 3 !== 2;
  for (let i = 0; i < w; i++) {
    if (!dash(i)) continue;
    fill(ctx, P.muted, x + i, y);
    fill(ctx, P.muted, x + i, y + h - 1);
  }
  for (let i = 0; i < h; i++) {
    if (!dash(i)) continue;
    fill(ctx, P.muted, x, y + i);
    fill(ctx, P.muted, x + w - 1, y + i);
  }
  fill(ctx, P.news, x, y, 2, 2);
}

function portrait(ctx: CanvasRenderingContext2D, op: Extract<GazetteOp, { kind: 'portrait' }>, catFrame: CatFrameLookup): void {
  const { x, y } = op;
  if (!op.catId) {
    dashedBox(ctx, x, y, 72, 72);
    return;
  }
  fill(ctx, P.ink, x, y, 72, 72);
  fill(ctx, P.rose, x + 1, y + 1, 70, 70);
  fill(ctx, P.paper, x + 3, y + 3, 66, 66);
  const cx = x + 36;
  const cy = y + 36;
  for (let py = y + 3; py < y + 69; py++) {
    for (let px = x + 3; px < x + 69; px++) {
      const wedge = Math.floor(((Math.atan2(py + 0.5 - cy, px + 0.5 - cx) + Math.PI) / (2 * Math.PI)) * 16);
      if (wedge % 2 === 0) fill(ctx, P.paperShade, px, py);
    }
  }
  fill(ctx, P.pink, x + 14, y + 60, 44, 6);
  fill(ctx, P.pinkDeep, x + 14, y + 64, 44, 2);
  fill(ctx, P.pinkDeep, x + 14, y + 60, 1, 6);
  fill(ctx, P.pinkDeep, x + 57, y + 60, 1, 6);
  drawCatFrame(ctx, catFrame(op.catId), x + 4, y + 2, 64);
  sprite(ctx, ROSETTE, { r: P.rose, s: P.stamp, c: P.cream }, x - 2, y - 2);
}

function chart(ctx: CanvasRenderingContext2D, op: Extract<GazetteOp, { kind: 'chart' }>): void {
  const pitch = Math.floor(op.w / 7);
  const left = op.x + Math.floor((op.w - pitch * 7) / 2);
  const base = op.y + 54;
  for (const up of [44, 22]) for (let x = left; x < left + pitch * 7; x += 2) fill(ctx, P.newsShade, x, base - up);
  op.bars.forEach((bar: ChartBar, i) => {
    const bx = left + i * pitch + 2;
    const bw = pitch - 6;
    const mid = bx + Math.floor(bw / 2);
    if (bar.height > 0) {
      const top = base - bar.height;
      fill(ctx, P.ink, bx, top, bw, bar.height);
      fill(ctx, bar.busiest ? P.beanDark : P.bean, bx + 1, top + 1, bw - 2, bar.height - 1);
      fill(ctx, P.cream, bx + 1, top + 1, bw - 2, Math.min(2, bar.height - 1));
      if (bar.height >= 7) {
        fill(ctx, P.ink, bx + bw, top + 2, 2, 1);
        fill(ctx, P.ink, bx + bw + 1, top + 2, 1, 4);
        fill(ctx, P.ink, bx + bw, top + 5, 2, 1);
      }
      if (bar.busiest && bar.height >= 11) sprite(ctx, HEART, { s: P.stamp }, mid - 2, top + 5);
      if (bar.value !== null) {
        const label = String(bar.value);
        text(ctx, P.ink, label, mid - Math.floor((label.length * 6 - 1) / 2), top - 9);
      }
    } else {
      sprite(ctx, ZZZ, { 1: P.newsDark }, mid - 3, base - 7);
    }
    text(ctx, P.muted, bar.label, mid - 2, base + 4);
  });
  fill(ctx, P.ink, left, base, pitch * 7, 2);
}

function drawnScene(ctx: CanvasRenderingContext2D, x: number, y: number, w: number, h: number, art: GazetteArt): void {
  const wallH = Math.round(h * 0.62);
  for (let i = 0; i < w; i++) fill(ctx, Math.floor(i / 6) % 2 === 0 ? P.cream : P.paperShade, x + i, y, 1, wallH);
  // Window at the upper left.
  fill(ctx, P.woodDark, x + 8, y + 6, 40, 30);
  fill(ctx, P.glass, x + 10, y + 8, 36, 26);
  fill(ctx, P.white, x + 12, y + 10, 6, 2);
  fill(ctx, P.woodDark, x + 27, y + 8, 2, 26);
  fill(ctx, P.woodDark, x + 10, y + 20, 36, 2);
  // Counter with a coffee machine and a plant at the right.
  const cx = x + w - 62;
  fill(ctx, P.greyDark, cx + 6, y + wallH - 30, 18, 16);
  fill(ctx, P.grey, cx + 8, y + wallH - 28, 14, 8);
  fill(ctx, P.ink, cx + 13, y + wallH - 18, 4, 4);
  fill(ctx, P.sageDark, cx + 38, y + wallH - 22, 12, 8);
  fill(ctx, P.leaf, cx + 36, y + wallH - 34, 6, 12);
  fill(ctx, P.sage, cx + 42, y + wallH - 38, 6, 16);
  fill(ctx, P.leaf, cx + 46, y + wallH - 30, 5, 8);
  fill(ctx, P.woodDark, cx, y + wallH - 14, 58, 4);
  fill(ctx, P.bean, cx, y + wallH - 10, 58, 10);
  // Planked floor.
  fill(ctx, P.wood, x, y + wallH, w, h - wallH);
  for (let py = y + wallH + 5; py < y + h; py += 6) fill(ctx, P.woodMid, x, py, w, 1);
  for (let py = y + wallH, row = 0; py < y + h; py += 6, row++) {
    for (let px = x + (row % 2) * 17; px < x + w; px += 34) fill(ctx, P.woodMid, px, py, 1, 5);
  }
  // Cats on a pink rug.
  const cats = art.sceneCats.slice(0, 4);
  const span = cats.length * 38 - 6;
  const rx = x + Math.floor((w - Math.max(span, 40)) / 2);
  const floorY = y + h - 6;
  fill(ctx, P.pinkDeep, rx - 6, floorY - 4, Math.max(span, 40) + 12, 6);
  fill(ctx, P.pink, rx - 5, floorY - 4, Math.max(span, 40) + 10, 5);
  cats.forEach((id, i) => drawCatFrame(ctx, art.catFrame(id), rx + i * 38, floorY - 33, 32));
}

/** Where a snapshot goes in a box: floored to a whole factor when at least 1, centred. */
function fitSnapshot(
  box: { x: number; y: number; w: number; h: number },
  iw: number,
  ih: number,
): { x: number; y: number; w: number; h: number } {
  let k = Math.min(box.w / iw, box.h / ih);
  if (k >= 1) k = Math.floor(k);
  const w = Math.floor(iw * k);
  const h = Math.floor(ih * k);
  return { x: box.x + Math.floor((box.w - w) / 2), y: box.y + Math.floor((box.h - h) / 2), w, h };
}

function photo(ctx: CanvasRenderingContext2D, op: Extract<GazetteOp, { kind: 'photo' }>, art: GazetteArt): void {
  fill(ctx, P.ink, op.x, op.y, op.w, op.h);
  const inner = { x: op.x + 1, y: op.y + 1, w: op.w - 2, h: op.h - 2 };
  fill(ctx, P.newsShade, inner.x, inner.y, inner.w, inner.h);
  if (art.photo) {
    const at = fitSnapshot(inner, art.photo.width, art.photo.height);
    ctx.drawImage(art.photo, at.x, at.y, at.w, at.h);
  } else {
    drawnScene(ctx, inner.x, inner.y, inner.w, inner.h, art);
  }
}

function drawOp(ctx: CanvasRenderingContext2D, op: GazetteOp, art: GazetteArt): void {
  switch (op.kind) {
    case 'text':
      if (op.shadow) text(ctx, P[op.shadow], op.text, op.x + 1, op.y + 1, op.sx, op.sy);
      text(ctx, P[op.ink], op.text, op.x, op.y, op.sx, op.sy);
      return;
    case 'rule':
      rule(ctx, op.y, op.style);
      return;
    case 'vrule':
      for (let y = op.y0; y < op.y1; y += 2) fill(ctx, P.muted, op.x, y);
      return;
    case 'logo':
      sprite(ctx, LOGO, logoKeys(), op.x, op.y, op.mirrored);
      return;
    case 'portrait':
      portrait(ctx, op, art.catFrame);
      return;
    case 'chart':
      chart(ctx, op);
      return;
    case 'photo':
      photo(ctx, op, art);
      return;
    case 'bullet':
      sprite(ctx, BEAN, beanKeys(), op.x, op.y);
      return;
    case 'box':
      dashedBox(ctx, op.x, op.y, op.w, op.h);
      return;
  }
}

const ORDER: readonly GazetteOp['kind'][] = ['text', 'rule', 'vrule', 'logo', 'portrait', 'chart', 'photo', 'bullet', 'box'];

export function renderGazette(data: GazetteData, art: GazetteArt): Picture {
  const { canvas: base, ctx } = pictureCanvas(GAZETTE_W, GAZETTE_H);
  const { ops } = layoutGazette(data);
  table(ctx);
  paper(ctx);
  for (const kind of ORDER) for (const op of ops) if (op.kind === kind) drawOp(ctx, op, art);
  const big = exportScaled(base, EXPORT);
  const shot = ops.find((op) => op.kind === 'photo');
  if (art.photo && shot?.kind === 'photo') {
    const inner = { x: (shot.x + 1) * EXPORT, y: (shot.y + 1) * EXPORT, w: (shot.w - 2) * EXPORT, h: (shot.h - 2) * EXPORT };
    fill(big.ctx, P.newsShade, inner.x, inner.y, inner.w, inner.h);
    const at = fitSnapshot(inner, art.photo.width, art.photo.height);
    big.ctx.drawImage(art.photo, at.x, at.y, at.w, at.h);
  }
  return { base, full: big.canvas };
}
