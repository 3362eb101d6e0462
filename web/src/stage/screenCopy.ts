// The canvas the page shows when the stage draws with the Canvas 2D back end.
// Drawn on directly, a page canvas makes a web view that paints in software
// repaint and send the whole canvas area whatever the library touched, which
// costs several times the drawing itself. The stage draws off the page
// instead, and this copies only the damaged tiles, so the web view repaints
// just those.
import type { PixelRect } from './damageTiles';

export class ScreenCopy {
  readonly canvas: HTMLCanvasElement;
  private readonly ctx: CanvasRenderingContext2D | null;

  constructor(doc: Document = document) {
    this.canvas = doc.createElement('canvas');
    this.ctx = this.canvas.getContext('2d');
    if (this.ctx) this.ctx.imageSmoothingEnabled = false;
  }

  resize(width: number, height: number): void {
    if (this.canvas.width !== width) this.canvas.width = width;
    if (this.canvas.height !== height) this.canvas.height = height;
    if (this.ctx) this.ctx.imageSmoothingEnabled = false;
  }

  /** Copies the given rectangles (whole damaged tiles) of `source`, the same size, onto the page's canvas. */
  present(source: HTMLCanvasElement, rects: readonly PixelRect[]): void {
    if (!this.ctx) return;
    for (const r of rects) {
      this.ctx.clearRect(r.x, r.y, r.w, r.h);
      this.ctx.drawImage(source, r.x, r.y, r.w, r.h, r.x, r.y, r.w, r.h);
    }
  }
}
