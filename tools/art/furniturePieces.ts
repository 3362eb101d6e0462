// The furniture models: one function per piece giving its shapes for a frame,
// plus a few hand-set pixels (steam, chalk, sparkles) where shapes are too
// coarse. Sizes, anchors and footprints come from the manifest; models keep
// inside the frame and leave a pixel for the outline.
import type { PixelBuffer } from '../../web/src/stage/pixelBuffer';
import { C, ball, box, cyl, darken, dome, lighten, mat, type Hit, type Material, type Shape } from './furnitureKit';

export interface Model {
  shapes: Shape[];
  /** Pixel touches after painting; `px` maps a model point to the frame. */
  touch?: (buf: PixelBuffer, px: (u: number, v: number, z: number) => [number, number], back: boolean) => void;
}

export type PieceFn = (frame: number) => Model;

// ------------------------------------------------------------------ materials

const woodLight = mat('ginger-light', 'ginger', 'ginger-dark');
const woodMid = mat('wood-light', 'wood', 'wood-dark');
const woodDark = mat('wood', 'wood-dark', 'tortie-dark');
const metal = mat('grey-light', 'grey', 'grey-dark');
const ink = mat('grey-dark', 'black', 'outline');
const porcelain = mat('white', 'white-shade', 'grey-light');
const fabricRose = mat('flower', 'rose', 'pink-deep');
const fabricPink = mat('pink', 'pink-deep', 'tortie-red');
const leaves = mat('eye-green', 'sage-dark', 'leaf-dark');
const leavesLight = mat('sage', 'eye-green', 'sage-dark');
const terracotta = mat('ginger', 'tortie-red', 'tortie-dark');
const cream = mat('wall-cream', 'cream', 'wall-shade');
const carpet = mat('wall-cream', 'wall-shade', 'wall-dark');
const cardboard = mat('ginger-light', 'ginger', 'ginger-dark');
const glass = mat('glass', 'glass', 'grey');

const hashAt = (a: number, b: number) => {
  let t = Math.imul((a * 73856093) ^ (b * 19349663), 0x45d9f3b);
  t ^= t >>> 15;
  return ((t >>> 0) % 1000) / 1000;
};

/** Sisal rope: horizontal bands on the side. */
const sisal: Material = {
  ...mat('ginger-light', 'ginger-light', 'ginger'),
  paint: (h) =>
    h.side !== 'top' && Math.floor(h.z) % 3 === 0 ? (h.side === 'left' ? C('ginger') : C('ginger-dark')) : undefined,
};

/** Woven wicker: a checker of light and dark on the sides. */
const wicker: Material = {
  ...mat('ginger-light', 'ginger', 'ginger-dark'),
  paint: (h) => {
    if (h.side === 'top') return undefined;
    const a = Math.floor(Math.atan2(h.n[1], h.n[0]) * 6);
    const odd = (a + Math.floor(h.z / 2)) % 2 === 0;
    return odd ? (h.side === 'left' ? C('ginger-light') : C('ginger')) : undefined;
  },
};

/** A cushion seen from above inside a rim: inner circle in one colour, rim in another. */
const rimmed = (rim: Material, inner: number, cu: number, cv: number, radius: number): Material => ({
  ...rim,
  paint: (h) => (h.side === 'top' && Math.hypot(h.u - cu, h.v - cv) < radius ? inner : undefined),
});

/** Books on the face whose normal points +v (the open front). */
function bookFace(z0: number, z1: number, shelf: number, u0: number, u1: number): Material {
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
const counterBody: Material = {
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

const topSlab = mat('wood-light', 'wood', 'wood-dark');

function steam(frame: number, x0: number, y0: number, buf: PixelBuffer): void {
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

// ------------------------------------------------------------------ pieces

export const pieces: Readonly<Record<string, PieceFn>> = {
  counter: () => ({
    shapes: [box(0.04, 0.06, 0, 0.96, 0.94, 22, counterBody), box(0, 0, 22, 1, 1, 24, topSlab)],
  }),

  counter_corner: () => {
    const top = topSlab;
    return {
      shapes: [
        box(0.04, 0.06, 0, 0.96, 0.55, 22, counterBody),
        box(0.04, 0.06, 0, 0.55, 0.94, 22, counterBody),
        cyl(0.55, 0.55, 0.4, 0, 22, counterBody),
        box(0, 0, 22, 1, 0.55, 24, top),
        box(0, 0, 22, 0.55, 1, 24, top),
        cyl(0.55, 0.55, 0.45, 22, 24, top),
      ],
    };
  },

  round_table: () => ({
    shapes: [cyl(0.5, 0.5, 0.22, 0, 2, woodDark), cyl(0.5, 0.5, 0.07, 2, 14, woodDark), cyl(0.5, 0.5, 0.45, 14, 16, woodLight)],
  }),

  chair: () => {
    const leg = (u: number, v: number, z1: number) => box(u, v, 0, u + 0.08, v + 0.08, z1, woodMid);
    return {
      shapes: [
        leg(0.22, 0.22, 10),
        leg(0.7, 0.22, 10),
        leg(0.22, 0.7, 10),
        leg(0.7, 0.7, 10),
        box(0.2, 0.2, 10, 0.8, 0.8, 12, woodMid),
        box(0.24, 0.3, 12, 0.76, 0.78, 13, fabricRose),
        box(0.2, 0.2, 12, 0.28, 0.8, 24, woodMid),
        box(0.2, 0.2, 22, 0.3, 0.8, 25, woodDark),
      ],
    };
  },

  armchair: () => ({
    shapes: [
      box(0.12, 0.12, 0, 0.2, 0.2, 3, woodDark),
      box(0.8, 0.8, 0, 0.88, 0.88, 3, woodDark),
      box(0.12, 0.8, 0, 0.2, 0.88, 3, woodDark),
      box(0.8, 0.12, 0, 0.88, 0.2, 3, woodDark),
      box(0.1, 0.1, 3, 0.9, 0.9, 9, fabricRose),
      box(0.3, 0.24, 9, 0.88, 0.76, 12, mat('pink', 'flower', 'rose')),
      box(0.1, 0.1, 9, 0.3, 0.9, 22, fabricRose),
      box(0.3, 0.1, 9, 0.9, 0.24, 16, fabricRose),
      box(0.3, 0.76, 9, 0.9, 0.9, 16, fabricRose),
    ],
  }),

  pastry_case: () => {
    const pastries: Material = {
      ...glass,
      paint: (h) => {
        if (h.side === 'top') return undefined;
        const face = Math.abs(h.n[1]) > 0.5 ? h.u * 16 : h.v * 16;
        if (h.z < 17 || h.z > 24) return undefined;
        if (h.z > 23) return C('white');
        if (h.n[1] < -0.5) return h.z > 20 ? undefined : C('grey');
        const k = Math.floor(face / 5);
        const lx = face % 5;
        if (h.z < 18.5) return C('white-shade');
        if (h.z < 21.5 && lx > 0.8 && lx < 4.2) return [C('ginger'), C('pink'), C('tortie-red'), C('cream')][k % 4];
        return undefined;
      },
    };
    return {
      shapes: [
        box(0.06, 0.08, 0, 1.94, 0.92, 16, {
          ...cream,
          paint: (h) => (h.z < 2 ? C('wood-dark') : h.z > 14 ? C('wall-dark') : undefined),
        }),
        box(0.1, 0.12, 16, 1.9, 0.88, 25, pastries),
        box(0.04, 0.06, 25, 1.96, 0.94, 26, topSlab),
      ],
    };
  },

  bookshelf: () => ({
    shapes: [box(0.1, 0.25, 0, 0.9, 0.75, 54, bookFace(0, 54, 13, 0.1, 0.9)), box(0.08, 0.23, 54, 0.92, 0.77, 56, woodDark)],
  }),

  rug: () => ({
    shapes: [
      box(0.08, 0.08, 0, 1.92, 1.92, 1, {
        ...fabricRose,
        paint: (h) => {
          if (h.side !== 'top') return undefined;
          const e = Math.min(h.u - 0.08, h.v - 0.08, 1.92 - h.u, 1.92 - h.v);
          if (e < 0.1) return C('pink-deep');
          if (e < 0.16) return C('cream');
          const d = Math.abs(h.u - 1) + Math.abs(h.v - 1);
          if (d < 0.25) return C('cream');
          if (d > 0.42 && d < 0.5) return C('flower');
          return undefined;
        },
      }),
    ],
  }),

  cat_bed: () => ({
    shapes: [
      cyl(0.5, 0.5, 0.4, 0, 6, rimmed(fabricPink, C('cream'), 0.5, 0.5, 0.27)),
      ball(0.5, 0.5, 2, 0.27, 3, mat('cream', 'wall-shade', 'wall-dark')),
    ],
  }),

  cushion: () => ({
    shapes: [
      ball(0.5, 0.5, 3, 0.38, 4, {
        ...mat('flower', 'rose', 'pink-deep'),
        paint: (h) => (Math.hypot(h.u - 0.5, h.v - 0.5) < 0.05 && h.z > 5 ? C('pink-deep') : undefined),
      }),
    ],
  }),

  floor_lamp: () => ({
    shapes: [
      cyl(0.5, 0.5, 0.2, 0, 2, ink),
      cyl(0.5, 0.5, 0.04, 2, 32, ink),
      cyl(0.5, 0.5, 0.24, 30, 41, {
        ...mat('cream', 'cream', 'ginger-light'),
        paint: (h) => (h.side === 'top' ? C('ginger-light') : h.z < 31 ? C('ginger') : undefined),
      }),
    ],
    touch: (buf, px) => {
      const [x, y] = px(0.5, 0.5, 29);
      buf.set(x, y, C('ginger-light'));
    },
  }),

  tall_plant: () => ({
    shapes: [
      cyl(0.5, 0.5, 0.24, 0, 12, { ...terracotta, paint: (h) => (h.z > 10 ? C('ginger') : undefined) }),
      ball(0.5, 0.5, 20, 0.32, 10, leaves),
      ball(0.36, 0.62, 29, 0.24, 9, leavesLight),
      ball(0.64, 0.42, 34, 0.22, 9, leaves),
      ball(0.48, 0.46, 40, 0.16, 6, leavesLight),
    ],
  }),

  yarn_basket: () => ({
    shapes: [
      cyl(0.5, 0.5, 0.38, 0, 9, rimmed(wicker, C('ginger-dark'), 0.5, 0.5, 0.3)),
      ball(0.42, 0.45, 10, 0.17, 5, mat('flower', 'rose', 'pink-deep')),
      ball(0.62, 0.6, 9, 0.15, 5, mat('sage', 'sage-dark', 'leaf-dark')),
      ball(0.62, 0.34, 9, 0.13, 4, mat('glass', 'glass', 'grey')),
    ],
  }),

  coffee_machine: (frame) => ({
    shapes: [
      box(0.15, 0.18, 0, 0.85, 0.82, 3, ink),
      box(0.15, 0.18, 3, 0.85, 0.45, 18, {
        ...mat('rose', 'rose', 'pink-deep'),
        paint: (h) => (h.n[1] < -0.5 && h.z > 6 && h.z < 14 ? C('tortie-red') : undefined),
      }),
      box(0.15, 0.18, 18, 0.85, 0.82, 21, metal),
      box(0.4, 0.45, 11, 0.6, 0.62, 14, ink),
      cyl(0.5, 0.62, 0.09, 3, 7, porcelain),
    ],
    touch: (buf, px, back) => {
      const [x, y] = px(0.5, back ? 0.3 : 0.62, 24);
      steam(frame, x, y, buf);
      const [lx, ly] = px(0.7, 0.45, 16);
      if (!back) buf.set(lx, ly, frame === 1 ? C('eye-green') : C('ginger-light'));
    },
  }),

  potted_plant: () => ({
    shapes: [
      cyl(0.5, 0.5, 0.18, 0, 7, terracotta),
      ball(0.5, 0.5, 11, 0.26, 6, leaves),
      ball(0.4, 0.58, 15, 0.14, 5, leavesLight),
      ball(0.6, 0.42, 16, 0.12, 4, leavesLight),
    ],
  }),

  cup_stack: (frame) => {
    const cup: Material = {
      ...porcelain,
      paint: (h) => (h.side !== 'top' && Math.floor(h.z) % 4 === 3 ? C('grey-light') : undefined),
    };
    return {
      shapes: [
        cyl(0.35, 0.55, 0.15, 0, 12, cup),
        cyl(0.66, 0.4, 0.15, 0, 8, cup),
        cyl(0.68, 0.72, 0.11, 0, 4, rimmed(mat('rose', 'rose', 'pink-deep'), C('tortie-dark'), 0.68, 0.72, 0.07)),
      ],
      touch: (buf, px) => {
        const [x, y] = px(0.68, 0.72, 7);
        steam(frame, x, y, buf);
      },
    };
  },

  window: () => windowModel(false),
  window_winter: () => windowModel(true),

  wall_shelf: () => ({
    shapes: [
      box(0.15, 0, -6, 0.25, 0.3, 0, woodDark),
      box(1.75, 0, -6, 1.85, 0.3, 0, woodDark),
      box(0.08, 0, 0, 1.92, 0.38, 2, woodMid),
      box(0.25, 0.08, 2, 0.33, 0.3, 13, mat('rose', 'rose', 'pink-deep')),
      box(0.34, 0.08, 2, 0.42, 0.3, 12, mat('sage', 'sage', 'sage-dark')),
      box(0.43, 0.08, 2, 0.5, 0.3, 14, mat('glass', 'glass', 'grey')),
      cyl(1.0, 0.2, 0.1, 2, 9, mat('white', 'white-shade', 'grey-light')),
      cyl(1.5, 0.2, 0.11, 2, 7, terracotta),
      ball(1.5, 0.2, 11, 0.14, 5, leaves),
    ],
  }),

  chalkboard_menu: () => ({
    shapes: [
      box(0.1, 0, 0, 0.92, 0.08, 24, {
        ...woodMid,
        paint: (h) => {
          if (!(h.n[1] > 0.5)) return undefined;
          if (h.u < 0.17 || h.u > 0.85 || h.z < 2 || h.z > 22) return undefined;
          const row = Math.round(h.z);
          const k = Math.floor(h.u * 16);
          if ((row === 19 || row === 18) && k >= 4 && k <= 10) return C('white');
          if ((row === 14 || row === 10 || row === 6) && hashAt(k, row) < 0.7 && k >= 3 && k <= 12)
            return hashAt(row, k) < 0.3 ? C('flower') : C('white-shade');
          return C('black');
        },
      }),
    ],
  }),

  wall_clock: () => ({
    shapes: [
      ball(
        0.5,
        0.02,
        7,
        0.4,
        7,
        {
          ...mat('wall-cream', 'wall-cream', 'wall-shade'),
          paint: (h) => {
            const r = Math.hypot((h.u - 0.5) / 0.4, (h.z - 7) / 7);
            if (r > 0.78) return C('wood');
            if (Math.abs(h.u - 0.5) < 0.04 && h.z > 7 && h.z < 12) return C('outline');
            if (Math.abs(h.z - 7) < 0.6 && h.u > 0.5 && h.u < 0.72) return C('outline');
            return undefined;
          },
        },
        0.06,
      ),
    ],
  }),

  cat_tree: () => ({
    shapes: [box(0.1, 0.1, 0, 0.9, 0.9, 4, carpet), cyl(0.5, 0.5, 0.12, 4, 26, sisal), cyl(0.5, 0.5, 0.38, 25, 28, carpet)],
    touch: (buf, px) => {
      const [x, y] = px(0.82, 0.5, 25);
      for (let i = 1; i < 6; i++) buf.set(x, y + i, C('grey-dark'));
      buf.set(x, y + 6, C('rose'));
      buf.set(x - 1, y + 6, C('rose'));
      buf.set(x, y + 7, C('pink-deep'));
    },
  }),

  wall_art: () => ({
    shapes: [
      box(0.12, 0, 0, 1.88, 0.06, 21, {
        ...woodDark,
        paint: (h) => {
          if (!(h.n[1] > 0.5)) return undefined;
          if (h.u < 0.22 || h.u > 1.78 || h.z < 2 || h.z > 19) return undefined;
          const hill = 7 + 4 * Math.sin(h.u * 3.2) + (h.u > 1 ? 2 : 0);
          if (Math.hypot(h.u - 1.45, (h.z - 15) / 12) < 0.13) return C('ginger-light');
          if (h.z < hill - 3) return C('sage-dark');
          if (h.z < hill) return C('sage');
          return h.z > 16 ? C('glass') : C('white-shade');
        },
      }),
    ],
  }),

  radio: (frame) => ({
    shapes: [
      box(0.15, 0.3, 0, 0.85, 0.7, 13, {
        ...mat('ginger-light', 'rose', 'pink-deep'),
        paint: (h) => {
          if (h.n[1] > 0.5 && h.z > 2 && h.z < 11) {
            if (h.u < 0.55 && h.u > 0.2) return Math.floor(h.z) % 2 === 0 ? C('tortie-dark') : C('wood');
            if (h.u > 0.62 && h.u < 0.78 && h.z > 6 && h.z < 10) return C('cream');
          }
          return undefined;
        },
      }),
      box(0.7, 0.45, 13, 0.74, 0.49, 24, metal),
    ],
    touch: (buf, px, back) => {
      if (frame !== 1) return;
      const [x, y] = px(back ? 0.8 : 0.2, 0.5, 19);
      buf.set(x, y, C('outline'));
      buf.set(x, y - 1, C('outline'));
      buf.set(x, y - 2, C('outline'));
      buf.set(x + 1, y - 2, C('outline'));
      buf.set(x - 1, y, C('outline'));
    },
  }),

  donut_bed: () => ({
    shapes: [
      cyl(0.5, 0.5, 0.42, 0, 7, {
        ...mat('white', 'white-shade', 'grey-light'),
        paint: (h) => {
          const d = Math.hypot(h.u - 0.5, h.v - 0.5);
          if (h.side === 'top' && d < 0.24) return C('glass');
          if (hashAt(Math.floor(h.u * 20), Math.floor(h.v * 20 + h.z)) < 0.25) return C('white-shade');
          return undefined;
        },
      }),
    ],
  }),

  cardboard_box: () => ({
    shapes: [
      box(0.12, 0.12, 0, 0.88, 0.88, 12, {
        ...cardboard,
        paint: (h) => {
          if (h.side === 'top')
            return Math.min(h.u - 0.12, h.v - 0.12, 0.88 - h.u, 0.88 - h.v) < 0.05 ? undefined : C('ginger-dark');
          if (h.z > 8 && h.z < 10 && h.n[1] > 0.5) return C('wall-shade');
          return undefined;
        },
      }),
      box(0.12, 0.06, 11, 0.88, 0.12, 17, cardboard),
      box(0.06, 0.12, 11, 0.12, 0.88, 15, cardboard),
    ],
  }),

  igloo_cave: () => ({
    shapes: [
      dome(0.5, 0.5, 0, 0.44, 15, {
        ...mat('pink', 'rose', 'pink-deep'),
        paint: (h) => {
          if (h.n[1] > 0.1 && Math.abs(h.u - 0.45) < 0.16 && h.z < 9 && h.v > 0.62) return C('tortie-dark');
          if (Math.floor(h.z) % 6 === 0 && h.z > 1) return C('pink-deep');
          return undefined;
        },
      }),
    ],
  }),

  wicker_bed: () => ({
    shapes: [
      cyl(0.5, 0.5, 0.42, 0, 8, rimmed(wicker, C('cream'), 0.5, 0.5, 0.32)),
      ball(0.5, 0.5, 5, 0.3, 3, mat('cream', 'wall-shade', 'wall-dark')),
    ],
  }),

  sill_hammock: () => ({
    shapes: [
      box(0.15, 0, -2, 0.25, 0.45, 8, woodDark),
      box(1.75, 0, -2, 1.85, 0.45, 8, woodDark),
      ball(1, 0.3, 2, 0.78, 5, rimmed(fabricRose, C('pink-deep'), 1, 0.3, 0.5), 0.2),
    ],
  }),

  yarn_ball: () => ({
    shapes: [
      ball(0.5, 0.5, 4, 0.2, 4, {
        ...mat('flower', 'rose', 'pink-deep'),
        paint: (h) => (Math.floor((h.u - h.v) * 24 + h.z) % 3 === 0 ? C('pink-deep') : undefined),
      }),
    ],
    touch: (buf, px) => {
      const [x, y] = px(0.72, 0.62, 0);
      buf.set(x, y, C('rose'));
      buf.set(x + 1, y, C('rose'));
      buf.set(x + 2, y + 1, C('rose'));
    },
  }),

  toy_mouse: () => ({
    shapes: [
      ball(0.5, 0.5, 3, 0.2, 3, mat('grey-light', 'grey', 'grey-dark'), 0.12),
      ball(0.66, 0.45, 6, 0.05, 2, mat('pink', 'pink', 'pink-deep'), 0.05),
      ball(0.66, 0.57, 6, 0.05, 2, mat('pink', 'pink', 'pink-deep'), 0.05),
    ],
    touch: (buf, px) => {
      const [x, y] = px(0.28, 0.5, 2);
      buf.set(x, y, C('pink-deep'));
      buf.set(x - 1, y + 1, C('pink-deep'));
      buf.set(x - 2, y + 1, C('pink-deep'));
      const [ex, ey] = px(0.68, 0.5, 4);
      buf.set(ex, ey, C('outline'));
    },
  }),

  feather_wand: (frame) => {
    const sway = frame === 0 ? 0 : 0.1;
    return {
      shapes: [
        cyl(0.5, 0.5, 0.22, 0, 3, woodDark),
        cyl(0.5, 0.5, 0.03, 3, 34, woodMid),
        ball(0.5 + sway, 0.35 - sway, 20, 0.09, 5, mat('rose', 'rose', 'pink-deep')),
        ball(0.62 + sway, 0.3 - sway, 17, 0.08, 4, mat('ginger-light', 'ginger', 'ginger-dark')),
        ball(0.42 + sway, 0.28 - sway, 16, 0.07, 4, mat('glass', 'glass', 'grey')),
      ],
      touch: (buf, px) => {
        const [x0, y0] = px(0.5, 0.5, 34);
        const [x1, y1] = px(0.5 + sway, 0.35 - sway, 25);
        const n = Math.max(Math.abs(x1 - x0), Math.abs(y1 - y0));
        for (let i = 0; i <= n; i++)
          buf.set(
            Math.round(x0 + ((x1 - x0) * i) / n) + (i > n / 2 ? 1 : 0),
            Math.round(y0 + ((y1 - y0) * i) / n),
            C('grey-dark'),
          );
      },
    };
  },

  scratching_post: () => ({
    shapes: [box(0.1, 0.1, 0, 0.9, 0.9, 4, carpet), cyl(0.5, 0.5, 0.14, 4, 30, sisal), cyl(0.5, 0.5, 0.2, 30, 32, carpet)],
    touch: (buf, px) => {
      const [x, y] = px(0.72, 0.5, 30);
      for (let i = 1; i < 8; i++) buf.set(x, y + i, C('grey-dark'));
      buf.set(x, y + 8, C('ginger-light'));
      buf.set(x + 1, y + 8, C('ginger-light'));
      buf.set(x, y + 9, C('ginger'));
    },
  }),

  play_tunnel: () => ({
    shapes: [
      ball(
        1,
        0.5,
        7,
        0.95,
        8,
        {
          ...mat('sage', 'sage', 'sage-dark'),
          paint: (h) => {
            if (h.u > 1.82 && h.n[0] > 0.3) return C('tortie-dark');
            return Math.floor(h.u * 5) % 2 === 0 ? (h.side === 'right' ? C('tortie-red') : C('rose')) : undefined;
          },
        },
        0.42,
      ),
    ],
  }),

  crinkle_track: (frame) => {
    const a = frame === 0 ? 0.6 : 2.4;
    return {
      shapes: [
        cyl(0.5, 0.5, 0.42, 0, 4, {
          ...mat('glass', 'glass', 'grey'),
          paint: (h) => {
            const d = Math.hypot(h.u - 0.5, h.v - 0.5);
            if (h.side === 'top' && d > 0.2 && d < 0.34) return C('grey');
            if (h.side === 'top' && d <= 0.2) return C('white-shade');
            return undefined;
          },
        }),
        ball(0.5 + 0.27 * Math.cos(a), 0.5 + 0.27 * Math.sin(a), 4, 0.08, 2.5, mat('ginger-light', 'ginger', 'tortie-red')),
      ],
    };
  },

  cat_tower: () => ({
    shapes: [
      box(0.05, 0.05, 0, 0.95, 0.95, 4, carpet),
      cyl(0.3, 0.3, 0.08, 4, 56, sisal),
      cyl(0.75, 0.3, 0.06, 4, 36, sisal),
      cyl(0.7, 0.72, 0.06, 4, 18, sisal),
      box(0.45, 0.45, 17, 0.95, 0.95, 19, carpet),
      box(0.5, 0.05, 35, 1, 0.52, 37, carpet),
      cyl(0.34, 0.34, 0.3, 54, 59, rimmed(carpet, C('flower'), 0.34, 0.34, 0.2)),
    ],
  }),

  wall_steps: () => ({
    shapes: [0.313, 1, 1.688].flatMap((c, k) => {
      const z = [3, 18, 33][k]!;
      return [
        box(c - 0.25, 0, z - 3, c + 0.25, 0.42, z, {
          ...woodLight,
          paint: (h) => (h.side === 'top' && h.v > 0.08 && h.v < 0.36 && Math.abs(h.u - c) < 0.19 ? C('wall-shade') : undefined),
        }),
        box(c - 0.04, 0, z - 6, c + 0.04, 0.06, z - 3, woodDark),
      ];
    }),
  }),

  wall_bridge: () => {
    const slats: Shape[] = [];
    for (let k = 0; k < 8; k++) {
      const u = 0.72 + k * 0.2;
      const z = -1 - 3 * Math.sin((Math.PI * (u - 0.62)) / 1.76) + 1;
      slats.push(box(u - 0.08, 0.1, z - 2, u + 0.08, 0.66, z, woodLight));
    }
    return {
      shapes: [
        box(0.05, 0, 0, 0.62, 0.72, 3, woodMid),
        box(2.38, 0, 0, 2.95, 0.72, 3, woodMid),
        box(0.1, 0, -7, 0.18, 0.08, 0, woodDark),
        box(2.82, 0, -7, 2.9, 0.08, 0, woodDark),
        ...slats,
      ],
    };
  },

  sisal_pole: () => ({
    shapes: [box(0.12, 0.12, 0, 0.88, 0.88, 4, carpet), cyl(0.5, 0.5, 0.13, 4, 55, sisal), cyl(0.5, 0.5, 0.3, 54, 57, carpet)],
  }),

  corner_climber: () => ({
    shapes: [
      box(0.04, 0.04, 0, 0.2, 0.2, 53, woodDark),
      box(0.3, 0.04, 15, 0.85, 0.55, 17, carpet),
      box(0.04, 0.3, 33, 0.55, 0.85, 35, carpet),
      box(0.04, 0.04, 51, 0.62, 0.62, 53, rimmed(carpet, C('flower'), 0.33, 0.33, 0.18)),
      box(0.62, 0.2, 0, 0.68, 0.26, 15, woodDark),
      box(0.2, 0.62, 0, 0.26, 0.68, 33, woodDark),
    ],
  }),

  tall_bookshelf: () => ({
    shapes: [box(0.1, 0.1, 0, 0.9, 0.8, 62, bookFace(0, 62, 12, 0.1, 0.9)), box(0.08, 0.08, 62, 0.92, 0.82, 64, woodDark)],
  }),

  plant_shelf: () => ({
    shapes: [
      box(0.1, 0, 0, 1.9, 0.4, 2, woodMid),
      cyl(0.5, 0.2, 0.13, 2, 9, terracotta),
      ball(0.5, 0.2, 14, 0.2, 6, leaves),
      cyl(1.4, 0.2, 0.12, 2, 8, mat('white', 'white-shade', 'grey-light')),
      ball(1.4, 0.2, 12, 0.18, 5, leavesLight),
      box(0.3, 0.34, -12, 0.36, 0.4, 2, leaves),
      box(0.62, 0.34, -8, 0.68, 0.4, 2, leavesLight),
      box(1.5, 0.34, -10, 1.56, 0.4, 2, leaves),
      box(0.15, 0, 2, 0.2, 0.05, 30, mat('ginger-light', 'ginger-light', 'ginger')),
      box(1.8, 0, 2, 1.85, 0.05, 30, mat('ginger-light', 'ginger-light', 'ginger')),
    ],
  }),

  floating_shelf: () => ({
    shapes: [
      box(0.08, 0, 0, 1.92, 0.46, 3, woodLight),
      ball(0.6, 0.26, 4, 0.26, 2, mat('sage', 'sage', 'sage-dark'), 0.16),
      box(1.3, 0.1, 3, 1.7, 0.36, 6, mat('rose', 'rose', 'pink-deep')),
      box(1.34, 0.12, 6, 1.66, 0.34, 9, mat('glass', 'glass', 'grey')),
    ],
  }),

  string_lights: (frame) => {
    const shapes: Shape[] = [];
    const colours = ['ginger-light', 'rose', 'sage', 'glass'];
    for (let k = 0; k < 8; k++) {
      const u = 0.12 + k * 0.25;
      const z = 6 - 4 * Math.sin((Math.PI * u) / 2);
      const lit = (k + frame) % 2 === 0;
      const name = colours[k % 4]!;
      shapes.push(ball(u, 0.04, z, 0.045, 1.6, lit ? mat('white', name, name) : mat(name, name, name)));
    }
    return {
      shapes,
      touch: (buf, px) => {
        for (let s = 0; s <= 64; s++) {
          const u = s / 32;
          const z = 8 - 4 * Math.sin((Math.PI * u) / 2);
          const [x, y] = px(u, 0.02, z);
          if (buf.alpha(x, y) === 0) buf.set(x, y, C('grey-dark'));
        }
      },
    };
  },

  wreath: () => {
    const shapes: Shape[] = [];
    for (let k = 0; k < 9; k++) {
      const a = (k / 9) * Math.PI * 2;
      shapes.push(ball(0.5 + 0.26 * Math.cos(a), 0.03, 7 + 6 * Math.sin(a), 0.12, 3, k % 2 ? leaves : leavesLight, 0.05));
    }
    shapes.push(ball(0.5, 0.08, 1.5, 0.1, 2, mat('rose', 'rose', 'pink-deep'), 0.04));
    return {
      shapes,
      touch: (buf, px) => {
        for (const [u, z] of [
          [0.3, 10],
          [0.7, 5],
          [0.62, 12],
        ] as const) {
          const [x, y] = px(u, 0.1, z);
          buf.set(x, y, C('rose'));
        }
      },
    };
  },

  winter_tree: () => ({
    shapes: [
      cyl(0.5, 0.5, 0.18, 0, 6, { ...mat('rose', 'rose', 'pink-deep') }),
      ball(0.5, 0.5, 13, 0.4, 8, { ...leaves, paint: ornaments(13) }),
      ball(0.5, 0.5, 23, 0.31, 8, { ...leaves, paint: ornaments(23) }),
      ball(0.5, 0.5, 32, 0.22, 7, { ...leaves, paint: ornaments(32) }),
      ball(0.5, 0.5, 39, 0.12, 5, leaves),
    ],
    touch: (buf, px) => {
      const [x, y] = px(0.5, 0.5, 45);
      for (const [dx, dy] of [
        [0, 0],
        [-1, 0],
        [1, 0],
        [0, -1],
        [0, 1],
      ] as const)
        buf.set(x + dx, y + dy, C('ginger-light'));
    },
  }),

  cocoa_bar: (frame) => ({
    shapes: [
      cyl(0.42, 0.5, 0.24, 0, 11, {
        ...mat('rose', 'rose', 'pink-deep'),
        paint: (h) => (h.side !== 'top' && h.z > 4 && h.z < 6 ? C('cream') : undefined),
      }),
      cyl(0.42, 0.5, 0.17, 11, 13, mat('pink', 'pink-deep', 'tortie-red')),
      cyl(0.42, 0.5, 0.05, 13, 15, ink),
      box(0.14, 0.44, 4, 0.2, 0.56, 9, ink),
      cyl(0.75, 0.74, 0.1, 0, 5, rimmed(porcelain, C('tortie-red'), 0.75, 0.74, 0.06)),
    ],
    touch: (buf, px, back) => {
      const [x, y] = px(0.75, 0.74, 8);
      steam(frame, x, y, buf);
      if (back) return;
      const [sx, sy] = px(0.66, 0.5, 8);
      buf.set(sx, sy, C('pink-deep'));
    },
  }),
};

function ornaments(z0: number): (h: Hit) => number | undefined {
  return (h) => {
    const k = hashAt(Math.floor(h.u * 18), Math.floor((h.z - z0) * 0.7) + Math.floor(h.v * 18) * 7);
    if (k < 0.06) return C('rose');
    if (k < 0.1) return C('ginger-light');
    if (k < 0.13) return C('white');
    return undefined;
  };
}

function windowModel(winter: boolean): Model {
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

export { darken, lighten };
