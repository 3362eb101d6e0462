// The room record: its size is core; placed pieces are checked one by one and a
// piece that cannot stay goes back to storage instead of vanishing.
import { requireRecord } from './fields';
import {
  clamp,
  isBoolean,
  isInt,
  isNonEmptyText,
  isNumber,
  isOneOf,
  isRecord,
  isText,
  isTextOfLength,
  joinPath,
  readIdListFirst,
  roundHalfUp,
  type Problems,
} from './values';

export const cafeSizes = [6, 8, 10, 12, 14, 16] as const;
export type CafeSize = (typeof cafeSizes)[number];

export type Facing = 0 | 1 | 2 | 3;
export type WallSide = 'left' | 'right';

export interface PlacedItem {
  uid: string;
  defId: string;
  gx: number;
  gy: number;
  flip: boolean;
  facing?: Facing;
  wall?: WallSide;
  /** uid of the piece this one stands on. */
  on?: string;
  /** Height of a wall piece above its base line, whole pixels 0..72. */
  mountY?: number;
}

export interface CafeStyle {
  wallColor: string;
  wallpaper: string;
  floor: string;
  trim: string;
}

export interface CafeState {
  size: CafeSize;
  placed: PlacedItem[];
  theme?: CafeStyle;
  featured: string[];
  away: string[];
}

/** Cap of the invitation and stay-away lists. */
export const cafeIdListCap = 64;
/** The highest a wall piece may hang, in pixels above the floor line. */
export const mountYMax = 72;

const isFacing = isOneOf([0, 1, 2, 3] as const);
const isWall = isOneOf(['left', 'right'] as const);
const isSize = isOneOf(cafeSizes);

/** A wall height rounded to whole pixels and kept between the floor line and the cap. */
export function readMountY(value: number): number {
  return clamp(roundHalfUp(value), 0, mountYMax);
}

/** One placed entry, or undefined when it cannot stay placed. */
export function readPlacedItem(value: unknown): PlacedItem | undefined {
  if (!isRecord(value)) return undefined;
  const { uid, defId, gx, gy, flip, facing, wall, on, mountY } = value;
  if (!isNonEmptyText(uid) || !isNonEmptyText(defId) || !isInt(gx) || !isInt(gy) || !isBoolean(flip)) return undefined;
  if (wall !== undefined && !isWall(wall)) return undefined;
  if (on !== undefined && !isText(on)) return undefined;
  const item: PlacedItem = { uid, defId, gx, gy, flip };
  if (isFacing(facing)) item.facing = facing;
  if (wall !== undefined) item.wall = wall;
  if (on !== undefined) item.on = on;
  if (isNumber(mountY)) item.mountY = readMountY(mountY);
  return item;
}

const isStyleKey = (v: unknown): v is string => isTextOfLength(v, 1, 40);

export function readCafeStyle(value: unknown): CafeStyle | undefined {
  if (!isRecord(value)) return undefined;
  const { wallColor, wallpaper, floor, trim } = value;
  if (!isStyleKey(wallColor) || !isStyleKey(wallpaper) || !isStyleKey(floor) || !isStyleKey(trim)) return undefined;
  return { wallColor, wallpaper, floor, trim };
}

export interface CafeRead {
  cafe: CafeState;
  /** defIds of entries that could not stay placed, in order: they return to storage. */
  strays: string[];
}

export function readCafe(value: unknown, path: string, problems: Problems): CafeRead | undefined {
  const record = requireRecord(value, path, problems);
  if (!record) return undefined;
  let size: CafeSize = 6;
  if ('size' in record) {
    if (!isSize(record.size)) {
      problems.push({ path: joinPath(path, 'size'), message: `expected one of ${cafeSizes.join(', ')}` });
      return undefined;
    }
    size = record.size;
  }
  const placed: PlacedItem[] = [];
  const strays: string[] = [];
  const uids = new Set<string>();
  if (Array.isArray(record.placed)) {
    for (const entry of record.placed) {
      const item = readPlacedItem(entry);
      if (item && !uids.has(item.uid)) {
        uids.add(item.uid);
        placed.push(item);
      } else if (isRecord(entry) && isNonEmptyText(entry.defId)) {
        strays.push(entry.defId);
      }
    }
  }
  const cafe: CafeState = {
    size,
    placed,
    featured: readIdListFirst(record.featured, cafeIdListCap),
    away: readIdListFirst(record.away, cafeIdListCap),
  };
  const theme = readCafeStyle(record.theme);
  if (theme) cafe.theme = theme;
  return { cafe, strays };
}
