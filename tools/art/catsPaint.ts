// Paints one cat frame: a pose from catsPoses.ts placed in its cell, shaped
// (ears, tail) and coloured by the sheet's look, with its head and neck points.
import { PixelBuffer } from '../../web/src/stage/pixelBuffer';
import { namedColour } from '../../web/src/stage/palette';
import { tails, type Pose } from './catsPoses';

export const CELL = 32;
/** The row the outline under the paws lands on; the row below stays free for the floor shadow. */
const FEET_ROW = 29;

export type Pattern = 'plain' | 'tabby' | 'tuxedo' | 'calico' | 'points' | 'tortie' | 'calicoTabby';

export interface CatLook {
  /** Palette names without the "sprite-" prefix. */
  base: string;
  dark: string;
  light: string;
  eye: string;
  pattern: Pattern;
  /** Points colour, calico/tortie patch colours. */
  accent?: string;
  accent2?: string;
  /** White paws (and the pixel above them). */
  socks?: boolean;
  ears: 'point' | 'fold' | 'tuft' | 'big';
  tail: 'long' | 'fluffy' | 'bob';
  /** Light fur shown on the chest and muzzle; false paints it in the base colour. */
  lightChest?: boolean;
  /** Eyes squeezed shut while lying (the sprawl of one founder cat). */
  shutEyes?: boolean;
  /** A lighter line along the top of head and back, so a dark coat still shows its shape. */
  shine?: string;
}

type Grid = string[][];

const toGrid = (rows: readonly string[]): Grid => rows.map((r) => [...r]);
const at = (g: Grid, x: number, y: number) => g[y]?.[x] ?? '.';
const FUR = new Set(['B', 'H', 'A', 'L', 'T', 'r', 'F', '^', '%', '&', 'P', 'E', 'K', 'M']);
const filled = (g: Grid, x: number, y: number) => FUR.has(at(g, x, y));

/** Places a pose into a cell-sized grid with its paws on the feet row and its tail behind. */
export function placePose(pose: Pose, look: CatLook): Grid {
  const cell: Grid = Array.from({ length: CELL }, () => Array<string>(CELL).fill('.'));
  const h = pose.grid.length;
  const w = Math.max(...pose.grid.map((r) => r.length));
  const ox = Math.floor((CELL - w) / 2);
  const oy = FEET_ROW - (h - 1);
  pose.grid.forEach((row, y) => [...row].forEach((ch, x) => ch !== '.' && (cell[oy + y]![ox + x] = ch)));
  if (pose.tail) {
    const rows = tails[pose.tail.shape].map((r) => r);
    const ry = rows.findIndex((r) => r.includes('r'));
    const rx = rows[ry]!.indexOf('r');
    const tail: Grid = toGrid(rows);
    shapeTail(tail, rx, ry, look.tail);
    tail.forEach((row, y) =>
      row.forEach((ch, x) => {
        if (ch === '.') return;
        const cx = ox + pose.tail!.x + x - rx;
        const cy = oy + pose.tail!.y + y - ry;
        if (cy >= 0 && cy < CELL && cx >= 0 && cx < CELL && cell[cy]![cx] === '.') cell[cy]![cx] = 'T';
      }),
    );
  }
  shapeEars(cell, look.ears);
  return cell;
}

function shapeTail(tail: Grid, rx: number, ry: number, kind: CatLook['tail']): void {
  if (kind === 'bob') {
    // Keep only the two tail pixels nearest the body.
    const dist = new Map<string, number>([[`${rx},${ry}`, 0]]);
    const queue: Array<[number, number]> = [[rx, ry]];
    while (queue.length) {
      const [x, y] = queue.shift()!;
      const d = dist.get(`${x},${y}`)!;
      for (const [dx, dy] of [
        [1, 0],
        [-1, 0],
        [0, 1],
        [0, -1],
      ] as const) {
        const k = `${x + dx},${y + dy}`;
        if (!dist.has(k) && at(tail, x + dx, y + dy) !== '.') {
          dist.set(k, d + 1);
          queue.push([x + dx, y + dy]);
        }
      }
    }
    tail.forEach((row, y) => row.forEach((ch, x) => ch !== '.' && (dist.get(`${x},${y}`) ?? 99) > 1 && (row[x] = '.')));
  } else if (kind === 'fluffy') {
    // Thicken by one pixel upwards and outwards so the tail reads as a plume.
    const add: Array<[number, number]> = [];
    tail.forEach((row, y) =>
      row.forEach((ch, x) => {
        if (ch === '.' || ch === 'r') return;
        if (at(tail, x, y - 1) === '.' && y > 0) add.push([x, y - 1]);
        else if (at(tail, x - 1, y) === '.' && x > 0) add.push([x - 1, y]);
      }),
    );
    for (const [x, y] of add) tail[y]![x] = 'T';
  }
}

function shapeEars(cell: Grid, kind: CatLook['ears']): void {
  const tips: Array<[number, number]> = [];
  cell.forEach((row, y) => row.forEach((ch, x) => ch === 'A' && !filled(cell, x, y - 1) && tips.push([x, y])));
  for (const [x, y] of tips) {
    if (kind === 'fold') {
      // Folded ears: the tip folds down flat onto the head.
      cell[y]![x] = '.';
      if (at(cell, x, y + 1) === 'A' && at(cell, x - 1, y + 1) === 'A' && at(cell, x + 1, y + 1) !== 'A') cell[y + 1]![x] = '.';
      else if (at(cell, x, y + 1) === 'A' && at(cell, x + 1, y + 1) === 'A' && at(cell, x - 1, y + 1) !== 'A')
        cell[y + 1]![x] = '.';
    } else if (kind === 'big') {
      if (y > 0) cell[y - 1]![x] = 'A';
    } else if (kind === 'tuft') {
      if (y > 0) cell[y - 1]![x] = 'q';
    }
  }
}

// ---------------------------------------------------------------- colour

export interface Anchors {
  head?: [number, number];
  neck?: [number, number];
}

/** How deep a pixel sits below the top of its own region group in its column. */
function depthIn(cell: Grid, x: number, y: number, group: string): number {
  let d = 0;
  while (group.includes(at(cell, x, y - d - 1))) d++;
  return d;
}

export function paintCat(cell: Grid, look: CatLook, anchors: Anchors, lying: boolean): PixelBuffer {
  const buf = new PixelBuffer(CELL, CELL);
  const col = (name: string) => {
    const c = namedColour(name);
    if (c === undefined) throw new Error(`cats: no palette colour "${name}"`);
    return c;
  };
  const headX = anchors.head?.[0] ?? 16;
  const HEADS = 'HA^PEKMq';
  // The nose is the lowest pink pixel near the hat point's column.
  let noseY = -99;
  cell.forEach((row, y) => row.forEach((ch, x) => ch === 'P' && Math.abs(x - headX) <= 2 && (noseY = Math.max(noseY, y))));
  const BODIES = 'B&LF';
  for (let y = 0; y < CELL; y++) {
    for (let x = 0; x < CELL; x++) {
      const ch = at(cell, x, y);
      if (ch === '.') continue;
      let name = look.base;
      const light = look.lightChest === false ? look.base : look.light;
      switch (ch) {
        case 'P':
          name = 'pink';
          break;
        case 'E':
          name = lying && look.shutEyes ? 'outline' : look.eye;
          break;
        case 'K':
          // The top pixel of an open eye's pupil catches the light.
          name = !lying && at(cell, x - 1, y) === 'E' && at(cell, x, y + 1) === 'K' ? 'white' : 'outline';
          break;
        case 'M':
          name = 'pink-deep';
          break;
        case 'q':
          name = look.pattern === 'points' ? look.accent! : look.dark;
          break;
        case 'L':
        case '%':
          name = light;
          break;
        default:
          name = look.base;
      }
      if (
        look.pattern === 'points' &&
        (ch === 'H' || ch === 'L') &&
        Math.abs(x - headX) <= 3 &&
        y >= noseY - 1 &&
        y <= noseY + 2
      ) {
        // The darker mask over the muzzle of a pointed cat.
        name = look.accent!;
      }
      if (ch === 'L' || ch === '%') {
        if (look.pattern === 'tuxedo' || look.pattern === 'calico' || look.pattern === 'calicoTabby') name = 'white';
      }
      const region = ch === 'r' ? 'T' : ch === '^' ? 'H' : ch === '&' ? 'B' : ch;
      const fur = 'BHATF'.includes(region);
      if (fur) {
        const dHead = depthIn(cell, x, y, HEADS);
        const dBody = depthIn(cell, x, y, BODIES);
        switch (look.pattern) {
          case 'tabby':
            if (region === 'B' && dBody <= 3 && x % 3 === 0) name = look.dark;
            if (region === 'H' && dHead <= 1 && (x === headX - 1 || x === headX + 1)) name = look.dark;
            if (region === 'T' && y % 2 === 0) name = look.dark;
            if (region === 'F') name = look.lightChest ? look.light : look.base;
            break;
          case 'tuxedo':
            if (region === 'F' && look.socks) name = 'white';
            break;
          case 'calico':
            if (region === 'H' || region === 'A') {
              if (dHead <= 3) name = x < headX ? look.accent! : look.accent2!;
              else name = 'white';
            } else if (region === 'B') {
              const band = Math.floor((x + 1) / 5) % 3;
              name = dBody <= 4 ? [look.accent!, 'white', look.accent2!][band]! : 'white';
            } else if (region === 'T') name = look.accent2!;
            else if (region === 'F') name = 'white';
            break;
          case 'calicoTabby': {
            const patch = region === 'H' || region === 'A' ? (x < headX ? 0 : 1) : Math.floor((x + 2) / 6) % 2;
            const deep = region === 'H' || region === 'A' ? dHead <= 3 : region === 'T' || dBody <= 4;
            if (region === 'F') name = 'white';
            else if (deep) {
              const stripe = region === 'T' ? y % 2 === 0 : x % 2 === 0;
              name = patch ? (stripe ? 'ginger-dark' : look.accent2!) : stripe ? look.dark : look.accent!;
            } else name = 'white';
            break;
          }
          case 'points':
            if (region === 'A' || region === 'T' || region === 'F') name = look.accent!;
            break;
          case 'tortie': {
            const h = (x * 7 + y * 13 + ((x * y) % 5)) % 9;
            if (h < 2) name = look.accent!;
            else if (h === 4) name = look.accent2!;
            break;
          }
          case 'plain':
            // Soft shade along the underside.
            if ((region === 'B' || region === 'T') && !filled(cell, x, y + 1) && look.dark !== look.base) name = look.dark;
            break;
        }
        if (look.shine && (region === 'B' || region === 'H') && !filled(cell, x, y - 1) && name === look.base) name = look.shine;
        if (look.socks && region === 'F') name = 'white';
        if (look.socks && region === 'B' && at(cell, x, y + 1) === 'F') name = 'white';
      }
      buf.set(x, y, col(name));
    }
  }
  buf.outline(col('outline'));
  return buf;
}

export function findAnchors(cell: Grid): Anchors {
  const out: Anchors = {};
  cell.forEach((row, y) =>
    row.forEach((ch, x) => {
      if (ch === '^') out.head = [x, y];
      if (ch === '%' || ch === '&') out.neck = [x, y];
    }),
  );
  return out;
}
