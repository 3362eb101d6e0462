// The gazette's page on its 270 × 540 grid: masthead, headline, photo, the
// cat of the week beside the hours chart, news and classifieds, footer. The
// photo takes what room the columns below leave, between 72 and 120 px;
// longer pages first drop news down to three items and ads down to one.
import type { GazetteData } from '../../game/rules/gazette';
import { pixelTextWidth } from '../../stage/pixelFont';
import { chartBars, clampLines, gazetteTexts, type ChartBar } from './texts';

export type GazetteInk = 'ink' | 'muted' | 'rose' | 'bean';

export type GazetteOp =
  | { kind: 'text'; text: string; x: number; y: number; sx: number; sy: number; ink: GazetteInk; shadow?: GazetteInk }
  | { kind: 'rule'; y: number; style: 'thick' | 'thin' | 'dotted' }
  | { kind: 'vrule'; x: number; y0: number; y1: number }
  | { kind: 'logo'; x: number; y: number; mirrored: boolean }
  | { kind: 'portrait'; x: number; y: number; catId: string | null }
  | { kind: 'chart'; x: number; y: number; w: number; bars: ChartBar[] }
  | { kind: 'photo'; x: number; y: number; w: number; h: number }
  | { kind: 'bullet'; x: number; y: number }
  | { kind: 'box'; x: number; y: number; w: number; h: number };

export const GAZETTE_W = 270;
export const GAZETTE_H = 540;
export const PAPER_FRAME = { x: 8, y: 8, w: 254, h: 524 } as const;
export const PHOTO_MIN = 72;
export const PHOTO_MAX = 120;

const X0 = 16;
const X1 = 254;
const W = X1 - X0;
const NEWS_W = 112;
const AD_W = 97;

const centre = (t: string, x0: number, w: number, s = 1) => x0 + Math.floor((w - pixelTextWidth(t, s)) / 2);

export function layoutGazette(data: GazetteData): { ops: GazetteOp[]; bottom: number } {
  const t = gazetteTexts(data);
  const ops: GazetteOp[] = [];
  const text = (s: string, x: number, y: number, ink: GazetteInk, sx = 1, sy = sx, shadow?: GazetteInk) =>
    ops.push({ kind: 'text', text: s, x, y, sx, sy, ink, ...(shadow ? { shadow } : {}) });
  const rule = (y: number, style: 'thick' | 'thin' | 'dotted') => ops.push({ kind: 'rule', y, style });
  let y = 17;

  const kicker = `~ ${t.kicker} ~`;
  text(kicker, centre(kicker, X0, W), y, 'muted');
  y += 11;
  const tx = centre(t.title, X0, W, 2);
  text(t.title, tx, y, 'ink', 2, 3);
  ops.push(
    { kind: 'logo', x: tx - 23, y: y + 4, mirrored: false },
    { kind: 'logo', x: tx + pixelTextWidth(t.title, 2) + 8, y: y + 4, mirrored: true },
  );
  y += 24;
  text('GAZETTE', centre('GAZETTE', X0, W, 3), y, 'ink', 3, 3, 'rose');
  y += 26;
  rule(y, 'thick');
  y += 3;
  rule(y, 'thin');
  y += 4;
  text(t.issue, X0, y, 'ink');
  text(t.dates, centre(t.dates, X0, W), y, 'ink');
  text(t.price, X1 - pixelTextWidth(t.price), y, data.edition === 'early' ? 'rose' : 'muted');
  y += 11;
  rule(y, 'thin');
  y += 3;
  rule(y, 'thick');
  y += 7;

  for (const line of clampLines(t.headline, W, 3, 2)) {
    text(line, centre(line, X0, W, 2), y, 'ink', 2);
    y += 18;
  }
  y += 1;
  for (const line of clampLines(t.deck, W, 2)) {
    text(line, centre(line, X0, W), y, 'muted');
    y += 10;
  }
  y += 3;
  const photoTop = y;

  const cat = data.catOfWeek;
  const isNew = !!cat && data.newCats.some((c) => c.id === cat.id);
  const name = isNew ? `${t.catName} ♥` : t.catName;
  const nameScale = pixelTextWidth(name, 2) <= 104 ? 2 : 1;
  const reasonLines = clampLines(t.catReason, 104, 2);
  const row = Math.max(88 + 7 * nameScale + 4 + 10 * reasonLines.length, 100);

  const news = t.news.map((n) => clampLines(n, NEWS_W, 2));
  const ads = t.ads.map((a) => clampLines(a, AD_W, 5));
  const block = () =>
    Math.max(12 + news.reduce((s, l) => s + l.length * 9 + 3, 0), 12 + ads.reduce((s, l) => s + l.length * 9 + 6 + 4, 0));
  const free = () => 526 - photoTop - (23 + row + 5 + 4) - block() - 15;
  while (free() < PHOTO_MIN && news.length > 3) news.pop();
  while (free() < PHOTO_MIN && ads.length > 1) ads.pop();
  const photoH = Math.min(PHOTO_MAX, Math.max(PHOTO_MIN, free()));

  ops.push({ kind: 'photo', x: X0, y: photoTop, w: W, h: photoH });
  y = photoTop + photoH + 4;
  text(t.photoCaption, centre(t.photoCaption, X0, W), y, 'muted');
  y += 11;
  rule(y, 'thin');
  y += 4;

  const rowTop = y;
  text(t.catHeading, centre(t.catHeading, X0, 104), rowTop, 'rose');
  ops.push({ kind: 'portrait', x: 32, y: rowTop + 12, catId: cat?.id ?? null });
  text(name, centre(name, X0, 104, nameScale), rowTop + 88, 'ink', nameScale);
  let ry = rowTop + 88 + 7 * nameScale + 4;
  for (const line of reasonLines) {
    text(line, centre(line, X0, 104), ry, 'muted');
    ry += 10;
  }
  text(t.chartHeading, centre(t.chartHeading, 133, 121), rowTop, 'rose');
  ops.push({ kind: 'chart', x: 133, y: rowTop + 12, w: 121, bars: chartBars(data) });
  const total = `TOTAL ${t.chartTotal}`;
  text(total, centre(total, 133, 121), rowTop + 82, 'ink');
  text(t.bestDay, centre(t.bestDay, 133, 121), rowTop + 93, 'muted');
  ops.push({ kind: 'vrule', x: 126, y0: rowTop, y1: rowTop + row });
  y = rowTop + row + 5;
  rule(y, 'thin');
  y += 4;

  const newsTop = y;
  text(t.newsHeading, X0, newsTop, 'rose');
  let ny = newsTop + 12;
  for (const lines of news) {
    ops.push({ kind: 'bullet', x: X0, y: ny + 1 });
    for (const line of lines) {
      text(line, 24, ny, 'ink');
      ny += 9;
    }
    ny += 3;
  }
  text(t.adsHeading, centre(t.adsHeading, 149, 105), newsTop, 'rose');
  let ay = newsTop + 12;
  for (const lines of ads) {
    const h = lines.length * 9 + 6;
    ops.push({ kind: 'box', x: 149, y: ay, w: 105, h });
    lines.forEach((line, i) => text(line, 153, ay + 4 + i * 9, 'muted'));
    ay += h + 4;
  }
  ops.push({ kind: 'vrule', x: 142, y0: newsTop, y1: newsTop + block() - 4 });

  rule(514, 'dotted');
  text(t.footer, centre(t.footer, X0, W), 519, 'muted');
  return { ops, bottom: newsTop + block() };
}
