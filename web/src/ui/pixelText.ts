// Numbers and short key labels in the app's own 5 × 7 pixel font, drawn as
// crisp-edged SVG blocks in the text colour, each font pixel about `unit` CSS
// pixels and always whole device pixels, at any zoom (`pixelArtFit`). The outline pixel face
// smears at panel sizes, and its own 5 and 2 already look like S: drawn this
// way 5/S, 8/3 and 0/O cannot be mistaken. The text itself stays in the
// element (visually hidden) for screen readers and copying.
import { drawPixelText, pixelFontText, pixelTextWidth } from '../stage/pixelFont';
import { ensureStyle, make } from './dom';
import { fitPixelArt, watchPixelArt } from './pixelArtFit';
import { pixelPath, pixelSvgRoot, type GridRect } from './pixelSvg';

const PIXEL_TEXT_CSS = `
.sv-pxt { display: inline-flex; align-items: center; vertical-align: middle; }
.sv-pxt__text { position: absolute; width: 1px; height: 1px; overflow: hidden; clip-path: inset(50%); white-space: nowrap; }
.sv-pxt__art { display: block; flex: none; fill: currentColor; }
.sv-pxt-num.sv-pxt { vertical-align: baseline; }
`;

/** Digits take the widest digit's cell, so numbers keep their width as they count. */
const DIGIT_CELL = 5;
const ROWS = 7;

const isDigit = (ch: string): boolean => ch >= '0' && ch <= '9';

/** Whether the pixel font prints a text exactly as written (it has capitals, digits and a few signs). */
export function pixelPrintable(text: string): boolean {
  return text !== '' && pixelFontText(text) === text;
}

/** Where each character of a text starts, in font pixels; digits are centred in equal cells. */
export function pixelTextCells(text: string): { cells: Array<{ ch: string; x: number }>; width: number } {
  const cells: Array<{ ch: string; x: number }> = [];
  let left = 0;
  for (const ch of text) {
    const w = pixelTextWidth(ch);
    const cell = isDigit(ch) ? DIGIT_CELL : w;
    cells.push({ ch, x: left + Math.floor((cell - w) / 2) });
    left += cell + 1;
  }
  return { cells, width: Math.max(0, left - 1) };
}

/** The text's ink as rectangles in font pixels, one per run of ink in a glyph row. */
export function pixelTextRects(text: string): GridRect[] {
  const rects: GridRect[] = [];
  for (const { ch, x } of pixelTextCells(text).cells) drawPixelText((rx, ry, w, h) => rects.push([rx, ry, w, h]), ch, x, 0);
  return rects;
}

/** Ink runs of a pixel map given as rows of "1" (ink) and "." (blank). */
export function pixelMapRects(rows: readonly string[]): GridRect[] {
  const rects: GridRect[] = [];
  rows.forEach((row, y) => {
    for (let x = 0; x < row.length; x++) {
      if (row[x] !== '1') continue;
      let end = x;
      while (row[end + 1] === '1') end++;
      rects.push([x, y, end - x + 1, 1]);
      x = end;
    }
  });
  return rects;
}

/** A coffee bean with its S-shaped seam, 6 × 8 pixels: the mark beside bean amounts. */
export const BEAN_SMALL = ['..111.', '.11111', '11.111', '11.111', '111.11', '111.11', '11111.', '.111..'];

/** The small bean mark drawn at `unit` page pixels per pixel, in the text colour. */
export function beanMark(doc: Document, className: string, unit = 1): SVGSVGElement {
  return pixelSvg(doc, 6, 8, pixelMapRects(BEAN_SMALL), className, unit);
}

/** A crisp-edged SVG of rectangles on a `cols` × `rows` pixel grid, filled with the text colour by default. */
export function pixelSvg(
  doc: Document,
  cols: number,
  rows: number,
  rects: readonly GridRect[],
  className: string,
  unit?: number,
): SVGSVGElement {
  const svg = pixelSvgRoot(doc, cols, rows, className, unit === undefined ? undefined : [cols * unit, rows * unit]);
  if (unit !== undefined) {
    Object.assign(svg.dataset, { pxUnit: String(unit), pxCols: String(cols), pxRows: String(rows) });
    watchPixelArt(doc);
  }
  svg.appendChild(pixelPath(doc, rects));
  return svg;
}

/**
 * Shows `text` in `el` in the pixel font at `unit` CSS pixels per font pixel.
 * Text the font cannot print as written shows as ordinary text. Writes
 * nothing when the text is unchanged.
 */
export function setPixelText(el: HTMLElement, text: string, unit = 2): void {
  if (el.dataset.pixelText === text) return;
  el.dataset.pixelText = text;
  const doc = el.ownerDocument;
  // The font's hyphen stands in for the minus sign of negative amounts, its
  // space for the no-break spaces that group thousands in some languages.
  const drawn = text.replace(/\u2212/g, '-').replace(/[\u00a0\u202f]/g, ' ');
  if (!pixelPrintable(drawn)) {
    el.classList.remove('sv-pxt');
    el.textContent = text;
    return;
  }
  ensureStyle(doc, 'sv-pxt-style', PIXEL_TEXT_CSS);
  const art = pixelSvg(doc, pixelTextCells(drawn).width, ROWS, pixelTextRects(drawn), 'sv-pxt__art', unit);
  el.classList.add('sv-pxt');
  el.replaceChildren(make(doc, 'span', 'sv-pxt__text', text), art);
  fitPixelArt(art);
}

/** A number inside running text: a sign, digits, and the marks that group or split them. */
const NUMBER_RUN = /[+\-\u2212]?\d+(?:[.,:\u00a0\u202f]\d+)*/g;

/**
 * Shows `text` in `el` with every number in the pixel font at `unit` CSS
 * pixels per font pixel and the words around them as ordinary text. Writes
 * nothing when the text is unchanged.
 */
export function setPixelNumbers(el: HTMLElement, text: string, unit = 2): void {
  if (el.dataset.pixelText === text) return;
  el.dataset.pixelText = text;
  const doc = el.ownerDocument;
  ensureStyle(doc, 'sv-pxt-style', PIXEL_TEXT_CSS);
  const parts: Node[] = [];
  let end = 0;
  for (const m of text.matchAll(NUMBER_RUN)) {
    if (m.index > end) parts.push(doc.createTextNode(text.slice(end, m.index)));
    const num = make(doc, 'span', 'sv-pxt-num');
    setPixelText(num, m[0], unit);
    parts.push(num);
    end = m.index + m[0].length;
  }
  if (end < text.length) parts.push(doc.createTextNode(text.slice(end)));
  el.replaceChildren(...parts);
}
