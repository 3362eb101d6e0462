// The drawing record of one furniture piece: how its frames are cut, where it
// stands, its footprint, anchor, heights, facings and cat perches. Plain data,
// shared by the pure room modules and the sprite library.

export type Placement = 'floor' | 'surface' | 'wall';
export type PerchPose = 'sit' | 'sleep' | 'any';

export interface Perch {
  u: number;
  v: number;
  z: number;
  pose?: 'sit' | 'sleep';
}

export interface FurnitureSpriteDef {
  id: string;
  file: string;
  frames: number;
  frameMs: number;
  w: number;
  h: number;
  placement: Placement;
  footprint: { w: number; d: number };
  anchor: { x: number; y: number };
  surfaceHeight?: number;
  mountY?: number;
  walkable?: boolean;
  napSpot?: boolean;
  facings?: 1 | 2 | 4;
  /** Which way the front of the art as drawn looks on screen, toward the viewer; left unless set. */
  front?: 'left' | 'right';
  perches?: Perch[];
  backPerches?: Perch[];
}

export type DefLookup = (defId: string) => FurnitureSpriteDef | undefined;

export function lookupOf(defs: readonly FurnitureSpriteDef[]): DefLookup {
  const byId = new Map(defs.map((d) => [d.id, d]));
  return (id) => byId.get(id);
}
