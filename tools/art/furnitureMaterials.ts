// Materials and small drawing helpers shared by the furniture models:
// wood, fabric, glass and the patterned surfaces, steam and the window.
import type { PixelBuffer } from '../../web/src/stage/pixelBuffer';
import { C, ball, box, cyl, mat, type Hit, type Material, type Shape, type Model } from './furnitureKit';

export const woodLight = mat('ginger-light', 'ginger', 'ginger-dark');
export const woodMid = mat('wood-light', 'wood', 'wood-dark');
export const woodDark = mat('wood', 'wood-dark', 'tortie-dark');
export const metal = mat('grey-light', 'grey', 'grey-dark');
export const ink = mat('grey-dark', 'black', 'outline');
export const porcelain = mat('white', 'white-shade', 'grey-light');
export const fabricRose = mat('flower', 'rose', 'pink-deep');
export const fabricPink = mat('pink', 'pink-deep', 'tortie-red');
export const leaves = mat('eye-green', 'sage-dark', 'leaf-dark');
export const leavesLight = mat('sage', 'eye-green', 'sage-dark');
export const terracotta = mat('ginger', 'tortie-red', 'tortie-dark');
export const cream = mat('wall-cream', 'cream', 'wall-shade');
export const carpet = mat('wall-cream', 'wall-shade', 'wall-dark');
export const cardboard = mat('ginger-light', 'ginger', 'ginger-dark');
export const glass = mat('glass', 'glass', 'grey');

export const hashAt = (a: number, b: number) => {
  let t = Math.imul((a * 73856093) ^ (b * 19349663), 0x45d9f3b);
  t ^= t >>> 15;
  return ((t >>> 0) % 1000) / 1000;
};

/** Sisal rope: horizontal bands on the side. */
export const sisal: Material = {
  ...mat('ginger-light', 'ginger-light', 'ginger'),
  paint: (h) =>
    h.side !== 'top' && Math.floor(h.z) % 3 === 0 ? (h.side === 'left' ? C('ginger') : C('ginger-dark')) : undefined,
};

/** Woven wicker: a checker of light and dark on the sides. */
export const wicker: Material = {
  ...mat('ginger-light', 'ginger', 'ginger-dark'),
  paint: (h) => {
    if (h.side === 'top') return undefined;
    const a = Math.floor(Math.atan2(h.n[1], h.n[0]) * 6);
    const odd = (a + Math.floor(h.z / 2)) % 2 === 0;
    return odd ? (h.side === 'left' ? C('ginger-light') : C('ginger')) : undefined;
  },
};

/** A cushion seen from above inside a rim: inner circle in one colour, rim in another. */
export const rimmed = (rim: Material, inner: number, cu: number, cv: number, radius: number): Material => ({
  ...rim,
  paint: (h) => (h.side === 'top' && Math.hypot(h.u - cu, h.v - cv) < radius ? inner : undefined),
});

/** Books on the face whose normal points +v (the open front). */
export function bookFace(z0: number, z1: number, shelf: number, u0: number, u1: number): Material {
  return {
    ...woodMid,
    paint: (h: Hit) => {
      if (!(h.n[1] > 0.5)) return undefined;
      if (h.u < u0 + 0.06 || h.u > u1 - 0.06 || h.z < z0 + 2 || h.z > z1 - 2) return undefined;
      const row = Math.floor((h.z - z0 - 2) / shelf);
      const inRow = (h.z - z0 - 2) % shelf;
      if (inRow < 2) return C('wood');
      const k = Math.floor((h.u - u0) * 16);
      const pick = hashAt(k, row);
      if (inRow > shelf - 3 && pick > 0.5) return C('tortie-dark');
      const colours = ['rose', 'sage', 'ginger-light', 'glass', 'cream', 'pink-deep', 'sage-dark'];
      if (pick < 0.1) return C('tortie-dark');
      return C(colours[Math.floor(pick * colours.length)]!);
    },
  };
}

/** Counter body: panelled on the customer side, shelves with cups behind. */
export const counterBody: Material = {
  ...mat('sage', 'sage', 'sage-dark'),
  paint: (h) => {
    if (h.z < 2) return C('wood-dark');
    if (h.n[1] > 0.5) {
      // front panels
      const k = (h.u * 32) % 10;
      if (k < 1) return C('sage-dark');
      if (h.z > 19) return C('sage-dark');
      return undefined;
    }
    if (h.n[1] < -0.5) {
      // back: a shelf of cups
      if (h.z > 9 && h.z < 11) return C('wood');
      if (h.z >= 11 && h.z < 16 && Math.floor(h.u * 32) % 6 < 3) return C('white');
      if (h.z >= 3 && h.z < 9 && Math.floor(h.u * 32) % 8 < 5) return C('ginger');
      return C('wood-dark');
    }
    if (h.n[0] > 0.5 || h.n[0] < -0.5) return h.z > 19 ? C('sage-dark') : undefined;
    return undefined;
  },
};

export const topSlab = mat('wood-light', 'wood', 'wood-dark');

export function steam(frame: number, x0: number, y0: number, buf: PixelBuffer): void {
  const w = C('white');
  const path: ReadonlyArray<readonly [number, number]> = [
    [0, 0],
    [1, -1],
    [1, -2],
    [0, -3],
    [0, -4],
    [1, -5],
  ];
  for (let i = 0; i < 3; i++) {
    const [dx, dy] = path[(i + frame * 2) % path.length]!;
    buf.set(x0 + dx, y0 + dy - i * 2, w);
  }
}

export function ornaments(z0: number): (h: Hit) => number | undefined {
  return (h) => {
    const k = hashAt(Math.floor(h.u * 18), Math.floor((h.z - z0) * 0.7) + Math.floor(h.v * 18) * 7);
    if (k < 0.06) return C('rose');
    if (k < 0.1) return C('ginger-light');
    if (k < 0.13) return C('white');
    return undefined;
  };
}

export function windowModel(winter: boolean): Model {
  const frame: Material = {
    ...mat('white', 'white', 'white-shade'),
    paint: (h) => {
      if (!(h.n[1] > 0.5)) return undefined;
      if (h.u < 0.2 || h.u > 1.8 || h.z < 1 || h.z > 25) return undefined;
      if (Math.abs(h.u - 1) < 0.05 || Math.abs(h.z - 13) < 0.8) return C('white-shade');
      const stripe = Math.floor((h.u * 8 + h.z / 2) % 6.5);
      if (winter) {
        const frost = Math.min(h.u - 0.2, 1.8 - h.u, (h.z - 1) / 16, (25 - h.z) / 16);
        if (frost < 0.08 || hashAt(Math.floor(h.u * 16), Math.floor(h.z)) < 0.08) return C('white');
      }
      if (stripe === 0) return C('white');
      return h.z < 6 && !winter ? C('sage') : C('glass');
    },
  };
  const shapes: Shape[] = [
    box(0.1, 0, 0, 1.9, 0.08, 27, frame),
    box(0.04, 0, -4, 1.96, 0.28, -1, winter ? mat('white', 'white-shade', 'grey-light') : woodLight),
  ];
  if (winter) shapes.push(box(0.1, 0.02, -1, 1.9, 0.22, 0.5, mat('white', 'white', 'white-shade')));
  else shapes.push(cyl(1.55, 0.14, 0.1, -1, 4, terracotta), ball(1.55, 0.14, 6, 0.13, 4, leaves));
  return { shapes };
}
