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

/**
 * The least headroom the panels need, in page pixels. Larger text zooms the
 * peek bar and the panels by the text scale, so the room they need grows
 * with it: a work area just tall enough at plain text would leave the zoomed
 * bar's Feed button scrolled under the navigation and the bar against the
 * screen's top.
 */
export function minHeadroom(textScale = 1): number {
  return Math.ceil(MIN_HEADROOM * Math.max(1, Number.isFinite(textScale) ? textScale : 1));
}

/** The largest scale at which the stage plus the minimum headroom fits the work area (physical pixels). */
export function stripScaleLimit(
  work: WorkArea | null,
  baseWidth: number,
  baseHeight: number,
  dpr: number,
  textScale = 1,
): number | null {
  if (!work || !(work.w > 0) || !(work.h > 0) || !(dpr > 0)) return null;
  const byWidth = Math.floor(work.w / baseWidth);
  const byHeight = Math.floor((work.h - Math.round(minHeadroom(textScale) * dpr)) / baseHeight);
  return Math.max(1, Math.min(byWidth, byHeight));
}

/** Page pixels above the stage for panels; the most when the work area is unknown. */
export function stripHeadroom(workHeightPage: number | null, physicalHeight: number, dpr: number, textScale = 1): number {
  if (workHeightPage === null || !(workHeightPage > 0)) return MAX_HEADROOM;
  const least = Math.min(MAX_HEADROOM, minHeadroom(textScale));
  return Math.floor(Math.min(MAX_HEADROOM, Math.max(least, workHeightPage - physicalHeight / dpr)));
}

/** The page's text scale (Larger text sets it on the root), 1 when unset. */
export function pageTextScale(root: HTMLElement = document.documentElement): number {
  const scale = Number.parseFloat(root.style.getPropertyValue('--sv-text-scale'));
  return scale > 0 ? scale : 1;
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
