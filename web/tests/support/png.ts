// Reads back what the tests compare: screenshots and the pictures the art
// tools wrote.
import { inflateSync } from 'node:zlib';

/** Decodes an 8-bit RGB or RGBA PNG (any row filters), as Chromium writes screenshots and the art tools write pictures. */
export function decodePng(png: Buffer): {
  w: number;
  h: number;
  /** Every pixel as four bytes, opaque where the picture has no alpha. */
  rgba: Uint8Array;
  /** Each row's filter type, as stored. */
  filters: number[];
  px: (x: number, y: number) => number[];
  alpha: (x: number, y: number) => number;
} {
  const w = png.readUInt32BE(16);
  const h = png.readUInt32BE(20);
  const bpp = png[25] === 6 ? 4 : 3;
  const idat: Buffer[] = [];
  for (let o = 8; o < png.length;) {
    const len = png.readUInt32BE(o);
    if (png.toString('ascii', o + 4, o + 8) === 'IDAT') idat.push(png.subarray(o + 8, o + 8 + len));
    o += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = w * bpp;
  const out = Buffer.alloc(h * stride);
  const filters: number[] = [];
  for (let y = 0; y < h; y++) {
    const f = raw[y * (stride + 1)]!;
    filters.push(f);
    for (let i = 0; i < stride; i++) {
      const x = raw[y * (stride + 1) + 1 + i]!;
      const a = i >= bpp ? out[y * stride + i - bpp]! : 0;
      const b = y > 0 ? out[(y - 1) * stride + i]! : 0;
      const c = i >= bpp && y > 0 ? out[(y - 1) * stride + i - bpp]! : 0;
      const p = a + b - c;
      const pa = Math.abs(p - a);
      const pb = Math.abs(p - b);
      const pc = Math.abs(p - c);
      const paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      out[y * stride + i] = (x + [0, a, b, (a + b) >> 1, paeth][f]!) & 0xff;
    }
  }
  const rgba = bpp === 4 ? new Uint8Array(out) : new Uint8Array(w * h * 4).fill(255);
  if (bpp === 3) for (let i = 0; i < w * h; i++) rgba.set(out.subarray(i * 3, i * 3 + 3), i * 4);
  return {
    w,
    h,
    rgba,
    filters,
    px: (x, y) => [...out.subarray((y * w + x) * bpp, (y * w + x) * bpp + 3)],
    alpha: (x, y) => (bpp === 4 ? out[(y * w + x) * bpp + 3]! : 255),
  };
}
