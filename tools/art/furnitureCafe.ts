// The café's own pieces: counters, tables, seats, shelves, plants and machines.
import { C, ball, box, cyl, mat, type Material, type PieceFn } from './furnitureKit';
import {
  woodLight,
  woodMid,
  woodDark,
  metal,
  ink,
  porcelain,
  fabricRose,
  fabricPink,
  leaves,
  leavesLight,
  terracotta,
  cream,
  carpet,
  glass,
  hashAt,
  sisal,
  wicker,
  rimmed,
  bookFace,
  counterBody,
  topSlab,
  steam,
  windowModel,
} from './furnitureMaterials';

export const cafePieces: Readonly<Record<string, PieceFn>> = {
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
};
