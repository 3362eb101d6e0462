// How big the strip draws and how big its window is: the stage's scale limit
// for the work area, the headroom above the stage for panels, and the window
// size that holds both.
import { defaultStageScale } from '../stage/stage';

export const STRIP_BASE_WIDTH = 204;
export const STRIP_BASE_HEIGHT = 186;
export const MIN_HEADROOM = 170;
export const MAX_HEADROOM = 310;
export const MIN_WINDOW_WIDTH = 364;

export interface WorkArea {
  w: number;
  h: number;
}

export const pageDpr = () => (window.devicePixelRatio > 0 ? window.devicePixelRatio : 1);

/** The largest scale at which the stage plus the minimum headroom fits the work area (physical pixels). */
export function stripScaleLimit(work: WorkArea | null, baseWidth: number, baseHeight: number, dpr: number): number | null {
  if (!work || !(work.w > 0) || !(work.h > 0) || !(dpr > 0)) return null;
  const byWidth = Math.floor(work.w / baseWidth);
  const byHeight = Math.floor((work.h - Math.round(MIN_HEADROOM * dpr)) / baseHeight);
  return Math.max(1, Math.min(byWidth, byHeight));
}

/** Page pixels above the stage for panels; the most when the work area is unknown. */
export function stripHeadroom(workHeightPage: number | null, physicalHeight: number, dpr: number): number {
  if (workHeightPage === null || !(workHeightPage > 0)) return MAX_HEADROOM;
  return Math.floor(Math.min(MAX_HEADROOM, Math.max(MIN_HEADROOM, workHeightPage - physicalHeight / dpr)));
}

/** The window size in physical pixels for a stage size and headroom. */
export function stripWindowSize(
  physicalWidth: number,
  physicalHeight: number,
  headroom: number,
  dpr: number,
): { width: number; height: number } {
  return {
    width: Math.max(physicalWidth, Math.ceil(MIN_WINDOW_WIDTH * dpr)),
    height: physicalHeight + Math.floor(headroom * dpr),
  };
}

/** The strip draws one step larger than the stage's own default, unless the limit lowers it. */
export const stripScaleOverride = (dpr: number) => defaultStageScale(dpr) + 1;
