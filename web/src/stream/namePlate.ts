// A guest's name plate: the 5 × 7 pixel font on a dark plate with clipped
// corners and a small tip pointing at the cat, and the spreading that keeps
// plates of cats standing close together from covering each other.
import { Sprite, Texture } from 'pixi.js';
import { drawPixelText, pixelTextWidth } from '../stage/pixelFont';
import { PixelBuffer } from '../stage/pixelBuffer';
import { pixelBufferToCanvas } from '../stage/pixelCanvas';

const PLATE = 0x1e1a1e;
const INK = 0xf2f1f4;
const PLATE_ROWS = 11;
const PAD = 2;

/** The plate's pixels; the tip's point is the bottom centre pixel, (floor(width / 2), height − 1). */
export function namePlateBuffer(text: string): PixelBuffer {
  const extra = text.includes('É') ? 2 : 0;
  const w = pixelTextWidth(text) + 2 * PAD;
  const h = PLATE_ROWS + extra;
  const buf = new PixelBuffer(w, h + 2);
  for (let y = 0; y < h; y++) for (let x = 0; x < w; x++) buf.set(x, y, PLATE);
  for (const [x, y] of [
    [0, 0],
    [w - 1, 0],
    [0, h - 1],
    [w - 1, h - 1],
  ] as const)
    buf.set(x, y, 0, 0);
  const c = Math.floor(w / 2);
  for (let x = c - 1; x <= c + 1; x++) buf.set(x, h, PLATE);
  buf.set(c, h + 1, PLATE);
  drawPixelText(
    (x, y, rw, rh) => {
      for (let yy = y; yy < y + rh; yy++) for (let xx = x; xx < x + rw; xx++) buf.set(xx, yy, INK);
    },
    text,
    PAD,
    PAD + extra,
  );
  return buf;
}

/** The plate as a sprite whose anchor is the tip; destroying it with its texture frees the canvas. */
export function drawNamePlate(text: string): Sprite {
  const buf = namePlateBuffer(text);
  const texture = Texture.from({ resource: pixelBufferToCanvas(buf), scaleMode: 'nearest' });
  const sprite = new Sprite({ texture, label: 'guest-tag' });
  sprite.anchor.set(Math.floor(buf.width / 2) / buf.width, 1);
  return sprite;
}

export interface TagSpot {
  /** The tip's point. */
  x: number;
  y: number;
  w: number;
  h: number;
  /** The tip's distance from the plate's left edge. */
  tipX: number;
}

interface Rect {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

const overlaps = (a: Rect, b: Rect) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

/**
 * Plates kept inside the room's width and lifted above one another where they
 * would overlap, lowest on screen first; a plate that would rise past the top
 * edge stays where it is. Answers the tip points in the order given.
 */
export function spreadTags(spots: readonly TagSpot[], width: number): { x: number; y: number }[] {
  const out = spots.map((s) => {
    const left = Math.min(Math.max(0, Math.round(s.x) - s.tipX), Math.max(0, width - s.w));
    return { x: left + s.tipX, y: Math.max(s.h, Math.round(s.y)) };
  });
  const order = spots.map((_, i) => i).sort((a, b) => out[b]!.y - out[a]!.y || a - b);
  const placed: Rect[] = [];
  const rectOf = (i: number): Rect => {
    const left = out[i]!.x - spots[i]!.tipX;
    return { left, right: left + spots[i]!.w, top: out[i]!.y - spots[i]!.h, bottom: out[i]!.y };
  };
  for (const i of order) {
    for (let tries = 0; tries <= spots.length; tries++) {
      const hit = placed.find((p) => overlaps(p, rectOf(i)));
      if (!hit) break;
      const y = hit.top - 1;
      if (y - spots[i]!.h < 0) break;
      out[i]!.y = y;
    }
    placed.push(rectOf(i));
  }
  return out;
}
