// Page-side helpers for pixel buffers: painting a buffer onto a canvas (from
// which owners make nearest-sampled textures) and reading a decoded image back
// into a buffer. Kept apart from pixelBuffer.ts, which must stay DOM-free.
import { PixelBuffer } from './pixelBuffer';

export function pixelBufferToCanvas(buffer: PixelBuffer): HTMLCanvasElement {
  const canvas = document.createElement('canvas');
  canvas.width = Math.max(1, buffer.width);
  canvas.height = Math.max(1, buffer.height);
  if (buffer.width > 0 && buffer.height > 0) {
    const ctx = canvas.getContext('2d');
    if (!ctx) throw new Error('pixelBufferToCanvas: no 2D context');
    const image = ctx.createImageData(buffer.width, buffer.height);
    image.data.set(buffer.data.subarray(0, buffer.width * buffer.height * 4));
    ctx.putImageData(image, 0, 0);
  }
  return canvas;
}

export type DecodedImage = CanvasImageSource & { width: number; height: number };

export function imageToPixelBuffer(image: DecodedImage): PixelBuffer {
  const w = Math.floor(Number(image.width));
  const h = Math.floor(Number(image.height));
  const canvas = document.createElement('canvas');
  canvas.width = Math.max(1, w);
  canvas.height = Math.max(1, h);
  // Every pixel is read back, so ask for a read-optimised context.
  const ctx = canvas.getContext('2d', { willReadFrequently: true });
  if (!ctx) throw new Error('imageToPixelBuffer: no 2D context');
  const out = new PixelBuffer(w, h);
  if (w === 0 || h === 0) return out;
  ctx.drawImage(image, 0, 0);
  out.data.set(ctx.getImageData(0, 0, w, h).data);
  return out;
}
