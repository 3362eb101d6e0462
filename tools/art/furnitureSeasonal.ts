// Seasonal pieces: lights, the wreath, the winter tree and the cocoa bar.
import { C, ball, box, cyl, mat, type Shape, type PieceFn } from './furnitureKit';
import { ink, porcelain, leaves, leavesLight, rimmed, steam, ornaments } from './furnitureMaterials';

export const seasonalPieces: Readonly<Record<string, PieceFn>> = {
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
