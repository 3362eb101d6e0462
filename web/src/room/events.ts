// What the room announces, and the arguments each listener receives.
import type { PlacedItem } from '../game/save/cafe';

export type PlacementKind = 'floor' | 'surface' | 'wall';

export interface RoomHistoryState {
  canUndo: boolean;
  canRedo: boolean;
  action?: 'undo' | 'redo';
}

export interface GhostHint {
  x: number;
  y: number;
  bottom: number;
  valid: boolean;
}

export interface RoomEventMap {
  placed: [item: PlacedItem, how: { shift: boolean }];
  moved: [item: PlacedItem];
  removed: [item: PlacedItem];
  cancelled: [];
  /** A refused edit: the reason code and the kind of piece it was about. */
  rejected: [reason: string | undefined, placement: PlacementKind | undefined];
  select: [item: PlacedItem | null];
  changed: [];
  turned: [item: PlacedItem, how: { skipped: boolean }];
  putAway: [item: PlacedItem, carried: PlacedItem[]];
  history: [state: RoomHistoryState];
  ghost: [hint: GhostHint | null];
}

export type RoomEvent = keyof RoomEventMap;
