// The build menu's pixel icons, drawn as crisp SVG rectangles in the text colour.
import { pixelPath, pixelSvgRoot, type GridRect } from '../pixelSvg';

function pixelIcon(
  doc: Document,
  grid: readonly [number, number],
  shown: readonly [number, number],
  rects: readonly GridRect[],
  className: string,
): SVGSVGElement {
  const svg = pixelSvgRoot(doc, grid[0], grid[1], className, shown);
  const ink = pixelPath(doc, rects);
  ink.setAttribute('fill', 'currentColor');
  svg.appendChild(ink);
  return svg;
}

const CHEVRON_DOWN: readonly GridRect[] = [
  [0, 0, 2, 1],
  [6, 0, 2, 1],
  [1, 1, 2, 1],
  [5, 1, 2, 1],
  [2, 2, 2, 1],
  [4, 2, 2, 1],
  [3, 3, 2, 1],
];

export function chevronIcon(doc: Document, dir: 'up' | 'down', big = false): SVGSVGElement {
  const cells = dir === 'down' ? CHEVRON_DOWN : CHEVRON_DOWN.map(([x, y, w, h]) => [x, 3 - y, w, h] as const);
  return pixelIcon(doc, [8, 4], big ? [24, 12] : [16, 8], cells, `sv-icon sv-icon--chevron-${dir}`);
}

export function magnifierIcon(doc: Document): SVGSVGElement {
  return pixelIcon(
    doc,
    [12, 12],
    [20, 20],
    [
      [2, 0, 4, 1],
      [1, 1, 6, 1],
      [0, 2, 2, 4],
      [6, 2, 2, 4],
      [1, 6, 6, 1],
      [2, 7, 4, 1],
      [7, 7, 2, 2],
      [8, 8, 2, 2],
      [9, 9, 2, 2],
      [10, 10, 2, 2],
    ],
    'sv-icon sv-icon--magnifier',
  );
}

export function turnIcon(doc: Document): SVGSVGElement {
  return pixelIcon(
    doc,
    [12, 12],
    [12, 12],
    [
      [3, 0, 4, 2],
      [7, 1, 5, 1],
      [8, 2, 3, 1],
      [9, 3, 1, 1],
      [1, 2, 2, 2],
      [0, 4, 2, 4],
      [1, 8, 2, 2],
      [3, 10, 6, 2],
      [9, 8, 2, 2],
      [10, 5, 2, 3],
    ],
    'sv-icon sv-icon--turn',
  );
}
