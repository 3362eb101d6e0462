// A tiny isometric ray painter for the furniture art. A piece is a list of solid
// shapes (boxes, upright cylinders, ellipsoids) in its own tile space: u along
// gx, v along gy (tiles, from the footprint's back corner) and z up (pixels).
// Every frame pixel casts one ray toward the viewer's eye; the nearest surface
// wins and is shaded by which way it faces on screen (top, left, right). The
// back view of a piece is the same model seen from the other side, so details
// stay where they belong when a chair is turned round.
import { hexColour, spritePalette } from '../../web/src/stage/palette';
import { PixelBuffer } from '../../web/src/stage/pixelBuffer';

export const C = (name: string): number => {
  const e = spritePalette.find((p) => p.name === (name.startsWith('sprite-') ? name : `sprite-${name}`));
  if (!e) throw new Error(`no palette colour ${name}`);
  return hexColour(e.hex);
};

export type Side = 'top' | 'left' | 'right';

export interface Hit {
  /** Model-space point on the surface: u, v in tiles, z in pixels. */
  u: number;
  v: number;
  z: number;
  side: Side;
  /** Model-space outward normal (u, v, z). */
  n: [number, number, number];
}

export interface Material {
  top: number;
  left: number;
  right: number;
  /** Optional detail painter: a colour for this hit, or undefined for the plain face colour. */
  paint?: (h: Hit) => number | undefined;
}

export type Shape =
  | { kind: 'box'; u0: number; u1: number; v0: number; v1: number; z0: number; z1: number; m: Material }
  | { kind: 'cyl'; cu: number; cv: number; r: number; z0: number; z1: number; m: Material }
  | { kind: 'ball'; cu: number; cv: number; cz: number; ru: number; rv: number; rz: number; m: Material; zMin: number };

export const box = (u0: number, v0: number, z0: number, u1: number, v1: number, z1: number, m: Material): Shape => ({
  kind: 'box',
  u0,
  u1,
  v0,
  v1,
  z0,
  z1,
  m,
});
export const cyl = (cu: number, cv: number, r: number, z0: number, z1: number, m: Material): Shape => ({
  kind: 'cyl',
  cu,
  cv,
  r,
  z0,
  z1,
  m,
});
export const ball = (cu: number, cv: number, cz: number, ru: number, rz: number, m: Material, rv = ru): Shape => ({
  kind: 'ball',
  cu,
  cv,
  cz,
  ru,
  rv,
  rz,
  m,
  zMin: -Infinity,
});
/** A dome: the upper half of an ellipsoid standing on z0. */
export const dome = (cu: number, cv: number, z0: number, ru: number, rz: number, m: Material, rv = ru): Shape => ({
  kind: 'ball',
  cu,
  cv,
  cz: z0,
  ru,
  rv,
  rz,
  m,
  zMin: z0,
});

/** Three tones from palette names. */
export const mat = (top: string, left: string, right: string, paint?: Material['paint']): Material => ({
  top: C(top),
  left: C(left),
  right: C(right),
  ...(paint ? { paint } : {}),
});

const Z = 16; // pixels of height per tile of ray travel

interface Ray {
  ou: number;
  ov: number;
  du: number;
  dv: number;
}

/** The largest t inside the shape (the point the eye sees) and the surface there, or null. */
function exitHit(s: Shape, r: Ray): { t: number; side: 'top' | 'u' | 'v' | 'curve'; n: [number, number, number] } | null {
  if (s.kind === 'box') {
    let lo = s.z0 / Z;
    let hi = s.z1 / Z;
    let face: 'top' | 'u' | 'v' = 'top';
    let nSign = 1;
    let nAxis: 'z' | 'u' | 'v' = 'z';
    const axis = (o: number, d: number, a: number, b: number, name: 'u' | 'v') => {
      const t0 = (a - o) / d;
      const t1 = (b - o) / d;
      const near = Math.min(t0, t1);
      const far = Math.max(t0, t1);
      if (near > lo) lo = near;
      if (far < hi) {
        hi = far;
        face = name;
        nAxis = name;
        nSign = d > 0 ? 1 : -1;
      }
    };
    axis(r.ou, r.du, s.u0, s.u1, 'u');
    axis(r.ov, r.dv, s.v0, s.v1, 'v');
    if (lo >= hi) return null;
    const n: [number, number, number] = nAxis === 'z' ? [0, 0, 1] : nAxis === 'u' ? [nSign, 0, 0] : [0, nSign, 0];
    return { t: hi, side: face, n };
  }
  if (s.kind === 'cyl') {
    const a = r.ou - s.cu;
    const b = r.ov - s.cv;
    const B = a * r.du + b * r.dv;
    const Cc = a * a + b * b - s.r * s.r;
    const disc = B * B - 2 * Cc;
    if (disc < 0) return null;
    const t1 = (-B - Math.sqrt(disc)) / 2;
    const t2 = (-B + Math.sqrt(disc)) / 2;
    const lo = Math.max(t1, s.z0 / Z);
    const top = s.z1 / Z;
    const hi = Math.min(t2, top);
    if (lo >= hi) return null;
    if (top <= t2) return { t: hi, side: 'top', n: [0, 0, 1] };
    return { t: hi, side: 'curve', n: [a + r.du * hi, b + r.dv * hi, 0] };
  }
  const a = (r.ou - s.cu) / s.ru;
  const b = (r.ov - s.cv) / s.rv;
  const c = -s.cz / s.rz;
  const da = r.du / s.ru;
  const db = r.dv / s.rv;
  const dc = Z / s.rz;
  const A = da * da + db * db + dc * dc;
  const B = 2 * (a * da + b * db + c * dc);
  const Cc = a * a + b * b + c * c - 1;
  const disc = B * B - 4 * A * Cc;
  if (disc < 0) return null;
  const t = (-B + Math.sqrt(disc)) / (2 * A);
  if (t < s.zMin / Z) return null;
  const pa = a + da * t;
  const pb = b + db * t;
  const pc = c + dc * t;
  return { t, side: 'curve', n: [pa / s.ru, pb / s.rv, (pc / s.rz) * Z] };
}

export interface PaintOptions {
  width: number;
  height: number;
  anchor: { x: number; y: number };
  /** The model's unrotated footprint, for the back view's half turn. */
  w: number;
  d: number;
  back?: boolean;
  /** Wall pieces turn by running the other way along their wall. */
  alongWall?: boolean;
  outline?: number;
}

/** Paints the shapes into a frame and outlines the silhouette. */
export function paint(shapes: readonly Shape[], o: PaintOptions): PixelBuffer {
  const buf = new PixelBuffer(o.width, o.height);
  const ids = new Int32Array(o.width * o.height).fill(-1);
  const du = o.back ? -1 : 1;
  const dv = o.back && !o.alongWall ? -1 : 1;
  for (let y = 0; y < o.height; y++) {
    for (let x = 0; x < o.width; x++) {
      const X = x + 0.5 - o.anchor.x;
      const Y = y + 0.5 - o.anchor.y;
      // View-space ray base at height 0, then into model space for the back view.
      let ou = (X / 16 + Y / 8) / 2;
      let ov = (Y / 8 - X / 16) / 2;
      if (o.back) {
        ou = o.w - ou;
        if (!o.alongWall) ov = o.d - ov;
      }
      const ray: Ray = { ou, ov, du, dv };
      let best = -Infinity;
      let bestShape = -1;
      let bestHit: ReturnType<typeof exitHit> = null;
      shapes.forEach((s, i) => {
        const h = exitHit(s, ray);
        if (h && h.t > best) {
          best = h.t;
          bestShape = i;
          bestHit = h;
        }
      });
      if (bestShape < 0 || !bestHit) continue;
      const hit = bestHit as NonNullable<ReturnType<typeof exitHit>>;
      const s = shapes[bestShape]!;
      // Screen-facing side from the view-space normal.
      const [nu0, nv0, nz] = hit.n;
      const nu = nu0 * du;
      const nv = nv0 * dv;
      const len = Math.hypot(nu, nv, nz / Z) || 1;
      let side: Side;
      if (hit.side === 'top') side = 'top';
      else if (nz / Z / len > 0.62) side = 'top';
      else side = nv > nu ? 'left' : 'right';
      const h: Hit = { u: ray.ou + ray.du * hit.t, v: ray.ov + ray.dv * hit.t, z: hit.t * Z, side, n: hit.n };
      const col = s.m.paint?.(h) ?? s.m[side];
      if (col < 0) continue;
      buf.set(x, y, col);
      ids[y * o.width + x] = bestShape;
    }
  }
  // A darker seam where one part sits in front of another, so stacked parts read apart.
  for (let y = 1; y < o.height; y++) {
    for (let x = 0; x < o.width; x++) {
      const id = ids[y * o.width + x]!;
      const above = ids[(y - 1) * o.width + x]!;
      if (id < 0 || above < 0 || id === above) continue;
      const s = shapes[id]!;
      const t = shapes[above]!;
      if (s.m === t.m) continue;
      const lowerFront = topZ(s) < topZ(t);
      if (!lowerFront) continue;
      buf.set(x, y - 1, darken(buf.rgb(x, y - 1)));
    }
  }
  buf.outline(o.outline ?? C('outline'));
  return buf;
}

const topZ = (s: Shape) => (s.kind === 'ball' ? s.cz + s.rz : s.z1);

export function darken(c: number, f = 0.78): number {
  const ch = (k: number) => Math.round(((c >> k) & 255) * f);
  return (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

export function lighten(c: number, f = 0.25): number {
  const ch = (k: number) => {
    const v = (c >> k) & 255;
    return Math.round(v + (255 - v) * f);
  };
  return (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

/** Side by side frames into one image. */
export function strip(frames: readonly PixelBuffer[]): PixelBuffer {
  const w = frames[0]!.width;
  const h = frames[0]!.height;
  const out = new PixelBuffer(w * frames.length, h);
  frames.forEach((f, k) => {
    for (let y = 0; y < h; y++) out.data.set(f.data.subarray(y * w * 4, (y + 1) * w * 4), (y * out.width + k * w) * 4);
  });
  return out;
}

/** Sets one pixel of a frame by hand (details too small for shapes). */
export function dot(buf: PixelBuffer, x: number, y: number, colour: number): void {
  buf.set(x, y, colour);
}

// A furniture model: its shapes for one frame.
export interface Model {
  shapes: Shape[];
  /** Pixel touches after painting; `px` maps a model point to the frame. */
  touch?: (buf: PixelBuffer, px: (u: number, v: number, z: number) => [number, number], back: boolean) => void;
}

export type PieceFn = (frame: number) => Model;
