// The room shell (floor, walls with caps, the floor slab's front edges and the
// walls' end faces) painted pixel by pixel for a size and a café style, plus
// the edit-mode floor grid and the silhouette rows for the window's hit mask.
// Pure pixel buffers: the room view turns them into textures.
import {
  brickColours,
  panelColours,
  rightWallShade,
  shadeColour,
  styleRoomColours,
  type FloorStyle,
  type WallPaint,
} from '../game/content/styles';
import type { CafeStyle } from '../game/save/cafe';
import { roomPalette, type RoomPalette } from '../stage/palette';
import { PixelBuffer } from '../stage/pixelBuffer';
import { roomLayout, screenToGrid, WALL_HEIGHT, type RoomLayout } from '../game/rules/placement/geometry';

export type PixelClass = 'capL' | 'capR' | 'wallL' | 'wallR' | 'floor' | 'endL' | 'endR' | 'slabL' | 'slabR' | 'none';

const SLAB = 6;
const CAP = 0.25;

/** Non-negative remainder. */
const mod = (a: number, b: number) => ((a % b) + b) % b;

export function hash01(n: number): number {
  let t = Math.imul(n | 0, 374761393);
  t = Math.imul(t ^ (t >>> 13), 0x4bf19f61);
  return ((t ^ (t >>> 16)) >>> 0) / 4294967296;
}

export function classifyPixel(layout: RoomLayout, x: number, y: number): { kind: PixelClass; a: number; b: number } {
  const n = layout.size;
  const ox = layout.originX;
  const oy = layout.originY;
  const px = x + 0.5;
  const py = y + 0.5;
  const top = screenToGrid(layout, px, py + WALL_HEIGHT);
  if (top.x >= -CAP && top.y >= -CAP) {
    if (top.x < 0 && top.y < n) return { kind: 'capL', a: top.x, b: top.y };
    if (top.y < 0 && top.x < n) return { kind: 'capR', a: top.x, b: top.y };
  }
  if (px < ox) {
    const t = (ox - px) / 16;
    const h = oy + 8 * t - py;
    if (t < n && h > 0 && h <= WALL_HEIGHT) return { kind: 'wallL', a: t, b: h };
  } else {
    const t = (px - ox) / 16;
    const h = oy + 8 * t - py;
    if (t < n && h > 0 && h <= WALL_HEIGHT) return { kind: 'wallR', a: t, b: h };
  }
  const g = screenToGrid(layout, px, py);
  if (g.x >= 0 && g.x < n && g.y >= 0 && g.y < n) return { kind: 'floor', a: g.x, b: g.y };
  {
    const e = (px - ox) / 16 + n;
    const h = oy + 8 * (e + n) - py;
    if (e >= -CAP && e < n && h > -SLAB && h <= (e < 0 ? WALL_HEIGHT : 0))
      return { kind: e < 0 && h > 0 ? 'endL' : 'slabL', a: e, b: h };
  }
  {
    const e = n - (px - ox) / 16;
    const h = oy + 8 * (n + e) - py;
    if (e >= -CAP && e < n && h > -SLAB && h <= (e < 0 ? WALL_HEIGHT : 0))
      return { kind: e < 0 && h > 0 ? 'endR' : 'slabR', a: e, b: h };
  }
  return { kind: 'none', a: 0, b: 0 };
}

interface Look {
  c: RoomPalette;
  wallpaper: string;
  paint: WallPaint;
  floor: FloorStyle | null;
}

const FISH = ['..XXX...', '.XXXXX.X', 'XoXXXXXX', '.XXXXX.X', '..XXX...'];
const PAW = ['..X.X..', 'X.X.X.X', 'X.....X', '..XXX..', '.XXXXX.', '.XXXXX.', '..XXX..'];
const SPRIG = ['...XX', '..sX.', 'XXs..', '.Xs..', '..sXX', '..sX.', '..s..'];

function motifAt(motif: readonly string[], lx: number, ly: number): string | undefined {
  // Rows are read from the bottom up: ly 0 is the motif's lowest row.
  if (lx < 0 || ly < 0 || ly >= motif.length || lx >= motif[0]!.length) return undefined;
  const ch = motif[motif.length - 1 - ly]![lx];
  return ch === '.' ? undefined : ch;
}

function cellLocal(along: number, h: number, w: number, c: number): { lx: number; ly: number } {
  const k = Math.floor(along / w);
  const e = k * w;
  let s = h - (Math.floor((along + 1) / 2) - Math.floor((e + 1) / 2)) - 27;
  if (mod(k, 2) === 1) s -= Math.floor(c / 2);
  return { lx: along - e, ly: mod(s, c) };
}

function wallpaperColour(look: Look, h: number, along: number): number | undefined {
  const p = look.paint;
  const c = look.c;
  if (look.wallpaper === 'panel') {
    if (h === 57) return c.railShade;
    if (h === 58) return c.rail;
    if (h > 58) return p.base;
    if (h === 25) return c.railShade;
    if (h === 26) return c.rail;
    return mod(along, 8) === 0 ? panelColours.groove : panelColours.a;
  }
  if (h < 27) return undefined;
  const q = h - 27;
  switch (look.wallpaper) {
    case 'stripes':
      return mod(along, 8) < 3 ? p.ink : p.base;
    case 'polka': {
      const { lx, ly } = cellLocal(along, h, 8, 8);
      return (lx === 3 || lx === 4) && (ly === 3 || ly === 4) ? p.ink : p.base;
    }
    case 'fish': {
      const { lx, ly } = cellLocal(along, h, 16, 12);
      const m = motifAt(FISH, lx - 4, ly - 4);
      return m === 'X' ? p.accent : p.base;
    }
    case 'paw': {
      const { lx, ly } = cellLocal(along, h, 14, 12);
      return motifAt(PAW, lx - 3, ly - 2) ? p.accent : p.base;
    }
    case 'botanical': {
      const { lx, ly } = cellLocal(along, h, 12, 12);
      const m = motifAt(SPRIG, lx - 3, ly - 2);
      return m === 'X' ? p.leaf : m === 's' ? shadeColour(p.leaf) : p.base;
    }
    case 'brick': {
      const r = Math.floor(q / 4);
      if (mod(q, 4) === 3) return p.base;
      const off = mod(r, 2) === 1 ? along + 4 : along;
      if (mod(off, 8) === 0) return p.base;
      return hash01(r * 131 + Math.floor(off / 8) * 17 + 3) < 0.3 ? brickColours.b : brickColours.a;
    }
    default:
      return p.base;
  }
}

function wallColour(look: Look, b: number, along: number, left: boolean): number {
  const c = look.c;
  const h = Math.ceil(b);
  if (h >= WALL_HEIGHT) return c.wallTopLine;
  if (h <= 3) return c.baseboard;
  if (h === 4) return c.baseboardTop;
  if (look.wallpaper !== 'plain') {
    const col = wallpaperColour(look, h, along);
    if (col !== undefined) {
      if (left) return col;
      return col === c.wallLight ? c.wallShade : rightWallShade(col);
    }
  }
  if (h <= 24) return mod(along, 8) === 0 ? (left ? c.wainscotLine : c.wainscotLineR) : left ? c.wainscotL : c.wainscotR;
  if (h === 25) return c.railShade;
  if (h === 26) return c.rail;
  return left ? c.wallLight : c.wallShade;
}

function floorColour(look: Look, dx: number, dy: number): number {
  const c = look.c;
  const u = dx + 2 * dy;
  const v = 2 * dy - dx;
  const f = look.floor;
  if (!f || f.kind === 'planks') {
    if (mod(u, 16) <= 1) return c.seam;
    const k = Math.floor(u / 16);
    const m = Math.floor(hash01(k + 7) * 4) * 16;
    const r = mod(v - m, 64);
    if (r === 0 || r === 63) return c.seam;
    const j = Math.floor((v - m) / 64);
    return hash01(k * 31 + j * 7) < 0.22 ? c.plankAlt : c.plank;
  }
  switch (f.kind) {
    case 'checker': {
      const cell = f.cell ?? 16;
      return mod(Math.floor(u / cell) + Math.floor(v / cell), 2) === 1 ? f.b : f.a;
    }
    case 'tiles': {
      const cell = f.cell ?? 32;
      if (mod(u, cell) <= 1 || mod(v, cell) <= 1) return f.line;
      const i = Math.floor(u / cell);
      const j = Math.floor(v / cell);
      if (f.extra.length > 0) {
        const all = [f.a, f.b, ...f.extra];
        return all[mod(i + 2 * j, all.length)]!;
      }
      return mod(i + j, 2) === 1 ? f.b : f.a;
    }
    case 'herringbone': {
      const k = mod(Math.floor(v / 12) - Math.floor(u / 12), 4);
      if ((mod(v, 12) <= 1 && k !== 1) || (mod(u, 12) <= 1 && k !== 2)) return f.line;
      return k < 2 ? f.a : f.b;
    }
    case 'carpet':
      return (mod(dx, 4) === 0 && mod(dy, 4) === 0) || (mod(dx, 4) === 2 && mod(dy, 4) === 2) ? f.b : f.a;
    case 'stone': {
      const k = Math.floor(u / 16);
      const v2 = mod(k, 2) === 1 ? v + 16 : v;
      if (mod(u, 16) <= 1 || mod(v2, 32) <= 1) return f.line;
      const r = hash01(k * 97 + Math.floor(v2 / 32) * 13 + 5);
      return r < 0.4 ? f.a : r < 0.75 ? f.b : (f.extra[0] ?? f.a);
    }
    default:
      return f.a;
  }
}

export function buildRoomTexture(
  size: number,
  colours: RoomPalette = roomPalette(),
  style?: Partial<CafeStyle> | null,
): PixelBuffer {
  const layout = roomLayout(size);
  let look: Look;
  if (style) {
    const s = styleRoomColours(colours, style);
    look = {
      c: s.colors,
      wallpaper: s.wallpaper,
      paint: s.paint,
      floor: s.starterFloor || s.floor.kind === 'planks' ? null : s.floor,
    };
  } else {
    look = {
      c: colours,
      wallpaper: 'plain',
      paint: {
        base: colours.wallLight,
        ink: colours.wallLight,
        accent: colours.wallLight,
        leaf: colours.sage,
        deep: colours.wainscotL,
        deepShade: colours.wainscotR,
      },
      floor: null,
    };
  }
  const c = look.c;
  const buf = new PixelBuffer(layout.width, layout.height);
  const ox = layout.originX;
  const oy = layout.originY;
  for (let y = 0; y < layout.height; y++) {
    for (let x = 0; x < layout.width; x++) {
      const { kind, a, b } = classifyPixel(layout, x, y);
      let col: number | undefined;
      switch (kind) {
        case 'floor':
          col = floorColour(look, x - ox, y - oy);
          break;
        case 'wallL':
          col = wallColour(look, b, ox - 1 - x, true);
          break;
        case 'wallR':
          col = wallColour(look, b, x - ox, false);
          break;
        case 'capL':
          col = a > -0.07 ? c.capShade : c.cap;
          break;
        case 'capR':
          col = b > -0.07 ? c.capShade : c.cap;
          break;
        case 'endL':
        case 'endR':
          col = Math.ceil(b) <= 4 ? c.baseboard : c.endFace;
          break;
        case 'slabL':
        case 'slabR':
          col = Math.ceil(b) === 0 ? c.slabLip : kind === 'slabL' ? c.slabL : c.slabR;
          break;
        default:
          col = undefined;
      }
      if (col !== undefined) buf.set(x, y, col);
    }
  }
  buf.outline(c.outline);
  return buf;
}

export function buildFloorGrid(size: number, colour: number, alpha = 110): PixelBuffer {
  const layout = roomLayout(size);
  const buf = new PixelBuffer(layout.width, layout.height);
  for (let y = 0; y < layout.height; y++) {
    for (let x = 0; x < layout.width; x++) {
      if (classifyPixel(layout, x, y).kind !== 'floor') continue;
      const dx = x - layout.originX;
      const dy = y - layout.originY;
      const u = dx + 2 * dy;
      const v = 2 * dy - dx;
      if (mod(u, 32) <= 1 || mod(v, 32) === 0 || mod(v, 32) === 31) buf.set(x, y, colour, alpha);
    }
  }
  return buf;
}

export interface SilhouetteRect {
  x: number;
  y: number;
  w: number;
  h: number;
}

export function silhouetteRows(buf: PixelBuffer, band = 8): SilhouetteRect[] {
  const out: SilhouetteRect[] = [];
  for (let top = 0; top < buf.height; top += band) {
    const h = Math.min(band, buf.height - top);
    let lo = Infinity;
    let hi = -1;
    for (let y = top; y < top + h; y++) {
      for (let x = 0; x < buf.width; x++) {
        if (buf.data[(y * buf.width + x) * 4 + 3]! === 0) continue;
        if (x < lo) lo = x;
        if (x > hi) hi = x;
      }
    }
    if (hi >= 0) out.push({ x: lo, y: top, w: hi - lo + 1, h });
  }
  return out;
}
