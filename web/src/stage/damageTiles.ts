// Damaged rectangles of a picture snapped out to whole tiles and joined, so a
// copy touches each changed pixel once and in few pieces however many boxes
// overlap: runs of damaged tiles in a tile row form one rectangle, and a run
// that sits exactly under a run of the row above extends it downwards.

export interface PixelRect {
  x: number;
  y: number;
  w: number;
  h: number;
}

export const TILE_SIZE = 16;

/** Which tiles of a columns × rows grid any of the rectangles touches. */
function damagedGrid(rects: readonly PixelRect[], width: number, height: number, tile: number) {
  const columns = Math.ceil(width / tile);
  const rows = Math.ceil(height / tile);
  const grid = new Uint8Array(columns * rows);
  for (const r of rects) {
    const x0 = Math.max(0, Math.floor(r.x / tile));
    const y0 = Math.max(0, Math.floor(r.y / tile));
    const x1 = Math.min(columns, Math.ceil((r.x + r.w) / tile));
    const y1 = Math.min(rows, Math.ceil((r.y + r.h) / tile));
    for (let y = y0; y < y1; y++) grid.fill(1, y * columns + x0, Math.max(y * columns + x0, y * columns + x1));
  }
  return { grid, columns, rows };
}

/** The rectangles of whole tiles (cut at the picture's edges) that cover every damaged pixel, none overlapping. */
export function tilesCovering(rects: readonly PixelRect[], width: number, height: number, tile = TILE_SIZE): PixelRect[] {
  if (width <= 0 || height <= 0 || rects.length === 0) return [];
  const { grid, columns, rows } = damagedGrid(rects, width, height, tile);
  const done: PixelRect[] = [];
  let open: PixelRect[] = [];
  for (let row = 0; row < rows; row++) {
    const top = row * tile;
    const bottom = Math.min(height, top + tile);
    const still: PixelRect[] = [];
    for (let column = 0; column < columns; column++) {
      if (!grid[row * columns + column]) continue;
      const start = column;
      while (column + 1 < columns && grid[row * columns + column + 1]) column++;
      const x = start * tile;
      const w = Math.min(width, (column + 1) * tile) - x;
      const above = open.find((r) => r.x === x && r.w === w);
      if (above) above.h = bottom - above.y;
      still.push(above ?? { x, y: top, w, h: bottom - top });
    }
    for (const r of open) if (!still.includes(r)) done.push(r);
    open = still;
  }
  return done.concat(open);
}
