// Pieces made for the cats: beds, toys and climbing.
import { C, ball, box, cyl, dome, mat, type Shape, type PieceFn } from './furnitureKit';
import {
  woodLight,
  woodMid,
  woodDark,
  fabricRose,
  leaves,
  leavesLight,
  terracotta,
  carpet,
  cardboard,
  hashAt,
  sisal,
  wicker,
  rimmed,
  bookFace,
} from './furnitureMaterials';

export const catPieces: Readonly<Record<string, PieceFn>> = {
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
};
