// The canvas the page shows when the stage draws with the Canvas 2D back end.
// That back end clears and redraws its whole canvas on every render, and a
// web view that paints in software then repaints the whole canvas area and
// sends it to the screen, which costs several times the drawing itself. The
// stage draws off the page instead, and this copies only the damaged tiles,
// so the web view repaints just those.
import { tilesCovering, type PixelRect } from './damageTiles';
import { ALL, type Damage } from './sceneDamage';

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

  /** Copies the damaged part of `source` (same size) onto the page's canvas; returns the rectangles copied. */
  present(source: HTMLCanvasElement, damage: Damage): PixelRect[] {
    const { width, height } = this.canvas;
    if (!this.ctx) return [];
    const whole = [{ x: 0, y: 0, w: width, h: height }];
    const rects = tilesCovering(damage === ALL ? whole : damage, width, height);
    for (const r of rects) {
      this.ctx.clearRect(r.x, r.y, r.w, r.h);
      this.ctx.drawImage(source, r.x, r.y, r.w, r.h, r.x, r.y, r.w, r.h);
    }
    return rects;
  }
}
