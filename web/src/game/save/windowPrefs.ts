// Strip placement carried with the café: all or nothing, since a half-valid
// placement (say a valid edge with a lost scale) would put the strip somewhere odd.
import { isBoolean, isInt, isOneOf, isRecord, isText } from './values';

export type WindowEdge = 'bottom' | 'top' | 'left' | 'right' | 'free';
export const windowEdges: readonly WindowEdge[] = ['bottom', 'top', 'left', 'right', 'free'];

export interface WindowPrefs {
  monitorId: string;
  edge: WindowEdge;
  x: number;
  y: number;
  scale: 2 | 3 | 4;
  locked: boolean;
}

export const defaultWindowPrefs: Readonly<WindowPrefs> = Object.freeze({
  monitorId: 'primary',
  edge: 'bottom',
  x: 0,
  y: 0,
  scale: 2,
  locked: false,
});

const isEdge = isOneOf(windowEdges);
const isScale = isOneOf([2, 3, 4] as const);

export function readWindowPrefs(value: unknown): WindowPrefs {
  if (
    isRecord(value) &&
    isText(value.monitorId) &&
    isEdge(value.edge) &&
    isInt(value.x) &&
    isInt(value.y) &&
    isScale(value.scale) &&
    isBoolean(value.locked)
  ) {
    return { monitorId: value.monitorId, edge: value.edge, x: value.x, y: value.y, scale: value.scale, locked: value.locked };
  }
  return { ...defaultWindowPrefs };
}
