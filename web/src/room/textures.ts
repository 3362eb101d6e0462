// Pixel buffers become nearest-sampled textures through one canvas each; a
// buffer repainted in place refreshes its texture, so every sprite showing it
// changes at once.
import { Texture } from 'pixi.js';
import { PixelBuffer } from '../stage/pixelBuffer';
import { souvenirIconBuffer } from './sprites';

interface Held {
  canvas: HTMLCanvasElement;
  texture: Texture;
}

const held = new WeakMap<PixelBuffer, Held>();

function paintCanvas(buf: PixelBuffer, canvas: HTMLCanvasElement): void {
  canvas.width = Math.max(1, buf.width);
  canvas.height = Math.max(1, buf.height);
  const ctx = canvas.getContext('2d');
  if (!ctx || buf.width === 0 || buf.height === 0) return;
  ctx.putImageData(new ImageData(new Uint8ClampedArray(buf.data), buf.width, buf.height), 0, 0);
}

export function bufferTexture(buf: PixelBuffer): Texture {
  const have = held.get(buf);
  if (have) return have.texture;
  const canvas = document.createElement('canvas');
  paintCanvas(buf, canvas);
  const texture = Texture.from({ resource: canvas, scaleMode: 'nearest' });
  held.set(buf, { canvas, texture });
  return texture;
}

export function refreshTexture(buf: PixelBuffer): void {
  const have = held.get(buf);
  if (!have) return;
  paintCanvas(buf, have.canvas);
  have.texture.source.update();
}

export function dropTexture(buf: PixelBuffer): void {
  const have = held.get(buf);
  if (!have) return;
  held.delete(buf);
  have.texture.destroy(true);
}

/** A PNG data URL of a buffer; empty when the page cannot encode it. */
export function bufferDataUrl(buf: PixelBuffer, scale = 1): string {
  try {
    const k = Math.max(1, Math.floor(scale));
    const canvas = document.createElement('canvas');
    paintCanvas(buf, canvas);
    if (k === 1) return canvas.toDataURL('image/png');
    const big = document.createElement('canvas');
    big.width = buf.width * k;
    big.height = buf.height * k;
    const ctx = big.getContext('2d');
    if (!ctx) return '';
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(canvas, 0, 0, big.width, big.height);
    return big.toDataURL('image/png');
  } catch {
    return '';
  }
}

/** Decodes a picture through the browser into pixels. */
export async function decodeImage(src: string): Promise<PixelBuffer> {
  const img = new Image();
  img.src = src;
  try {
    await img.decode();
  } catch {
    throw new Error(`failed to load ${src.length > 60 ? `${src.slice(0, 60)}…` : src}`);
  }
  const canvas = document.createElement('canvas');
  canvas.width = img.naturalWidth;
  canvas.height = img.naturalHeight;
  const ctx = canvas.getContext('2d', { willReadFrequently: true });
  if (!ctx) throw new Error('no 2d context');
  ctx.drawImage(img, 0, 0);
  const data = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
  return new PixelBuffer(canvas.width, canvas.height, new Uint8ClampedArray(data));
}

const iconCache = new Map<string, string>();

/** A souvenir's icon as a PNG data URL, cached by id, scale and silhouette; empty when it cannot be encoded. */
export function souvenirIcon(souvenirId: string, opts: { scale?: number; silhouette?: number } = {}): string {
  const scale = Math.max(1, Math.floor(opts.scale ?? 1));
  const key = `${souvenirId}|${scale}|${opts.silhouette ?? ''}`;
  const have = iconCache.get(key);
  if (have !== undefined) return have;
  let url = '';
  try {
    url = bufferDataUrl(souvenirIconBuffer(souvenirId, opts.silhouette), scale);
  } catch {
    url = '';
  }
  iconCache.set(key, url);
  return url;
}
