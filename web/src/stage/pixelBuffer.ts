// A small RGBA raster that procedural sprites are painted into once before
// they become canvases and textures. No DOM here: the canvas helpers live in
// pixelCanvas.ts so the game rules can use buffers too.

const clampByte = (v: number) => (v <= 0 ? 0 : v >= 255 ? 255 : Math.round(v));

export class PixelBuffer {
  readonly width: number;
  readonly height: number;
  readonly data: Uint8ClampedArray;

  constructor(width: number, height: number, data?: Uint8ClampedArray) {
    this.width = Math.max(0, Math.floor(width));
    this.height = Math.max(0, Math.floor(height));
    const len = Math.max(1, this.width * this.height * 4);
    if (data && data.length !== this.width * this.height * 4) {
      throw new Error(`PixelBuffer: expected ${this.width * this.height * 4} bytes, got ${data.length}`);
    }
    this.data = data ?? new Uint8ClampedArray(len);
  }

  inside(x: number, y: number): boolean {
    return x >= 0 && y >= 0 && x < this.width && y < this.height;
  }

  set(x: number, y: number, colour: number, alpha = 255): void {
    if (!this.inside(x, y)) return;
    const i = (Math.floor(y) * this.width + Math.floor(x)) * 4;
    this.data[i] = (colour >> 16) & 0xff;
    this.data[i + 1] = (colour >> 8) & 0xff;
    this.data[i + 2] = colour & 0xff;
    this.data[i + 3] = clampByte(alpha);
  }

  alpha(x: number, y: number): number {
    if (!this.inside(x, y)) return 0;
    return this.data[(Math.floor(y) * this.width + Math.floor(x)) * 4 + 3]!;
  }

  rgb(x: number, y: number): number {
    const i = (Math.floor(y) * this.width + Math.floor(x)) * 4;
    return ((this.data[i]! << 16) | (this.data[i + 1]! << 8) | this.data[i + 2]!) >>> 0;
  }

  private touchesShape(x: number, y: number): boolean {
    return this.alpha(x - 1, y) > 0 || this.alpha(x + 1, y) > 0 || this.alpha(x, y - 1) > 0 || this.alpha(x, y + 1) > 0;
  }

  /** Paints the one-pixel edge around the shape; new pixels do not extend it. */
  outline(colour: number, alpha = 255): void {
    const edge: number[] = [];
    for (let y = 0; y < this.height; y++) {
      for (let x = 0; x < this.width; x++) {
        if (this.alpha(x, y) === 0 && this.touchesShape(x, y)) edge.push(x, y);
      }
    }
    for (let i = 0; i < edge.length; i += 2) this.set(edge[i]!, edge[i + 1]!, colour, alpha);
  }

  mirrored(): PixelBuffer {
    const out = new PixelBuffer(this.width, this.height);
    for (let y = 0; y < this.height; y++) {
      for (let x = 0; x < this.width; x++) {
        const s = (y * this.width + x) * 4;
        const d = (y * this.width + (this.width - 1 - x)) * 4;
        out.data.set(this.data.subarray(s, s + 4), d);
      }
    }
    return out;
  }

  /** Only the ring around the shape, in a buffer one pixel larger on every side. */
  ring(colour: number): PixelBuffer {
    const out = new PixelBuffer(this.width + 2, this.height + 2);
    for (let y = -1; y <= this.height; y++) {
      for (let x = -1; x <= this.width; x++) {
        if (this.alpha(x, y) === 0 && this.touchesShape(x, y)) out.set(x + 1, y + 1, colour);
      }
    }
    return out;
  }
}
