// Pixel art on the page: crisp-edged SVGs whose ink is a list of rectangles
// on a pixel grid. Each colour's rectangles are one path, so a price or an
// icon is a handful of elements however many pixels it covers: a shop of
// fifty cards otherwise carries thousands of rectangles through every style
// and layout pass.

const SVG_NS = 'http://www.w3.org/2000/svg';

/** x, y, width and height on the pixel grid. */
export type GridRect = readonly [number, number, number, number];

/** The rectangles as one outline; they all wind the same way, so overlaps fill once. */
export function pixelPathData(rects: readonly GridRect[]): string {
  return rects.map(([x, y, w, h]) => `M${x} ${y}h${w}v${h}h${-w}z`).join('');
}

/** One path of `rects`, with `className` when given (its fill then comes from the page's styles). */
export function pixelPath(doc: Document, rects: readonly GridRect[], className?: string): SVGPathElement {
  const path = doc.createElementNS(SVG_NS, 'path');
  path.setAttribute('d', pixelPathData(rects));
  if (className) path.setAttribute('class', className);
  return path;
}

/**
 * An empty crisp-edged SVG over a `cols` × `rows` grid, hidden from screen
 * readers and from keyboard focus, shown at `size` page pixels when given.
 */
export function pixelSvgRoot(
  doc: Document,
  cols: number,
  rows: number,
  className: string,
  size?: readonly [number, number],
): SVGSVGElement {
  const svg = doc.createElementNS(SVG_NS, 'svg');
  svg.setAttribute('class', className);
  svg.setAttribute('viewBox', `0 0 ${cols} ${rows}`);
  if (size) {
    svg.setAttribute('width', String(size[0]));
    svg.setAttribute('height', String(size[1]));
  }
  svg.setAttribute('shape-rendering', 'crispEdges');
  svg.setAttribute('aria-hidden', 'true');
  svg.setAttribute('focusable', 'false');
  return svg;
}
