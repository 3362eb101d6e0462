// The pocket zoom's arithmetic: the range of whole device scales, keeping the
// café inside the visible box, and snapping to device pixels so the pixel art
// stays crisp wherever it rests.
export const OVERSCROLL = 24;

export interface ZoomRange {
  /** Resting page scale: page pixels per base pixel. */
  k0: number;
  /** Resting device scale, whole. */
  d0: number;
  /** Zoom steps above rest (at least 2). */
  steps: number;
}

export function zoomRange(pageWidth: number, baseWidth: number, dpr: number): ZoomRange {
  const k0 = pageWidth / baseWidth;
  const d0 = Math.max(1, Math.round(k0 * dpr));
  const top = Math.max(d0 + 2, Math.floor(3 * d0), Math.ceil(3 * dpr));
  return { k0, d0, steps: top - d0 };
}

/** One axis: a content larger than the span may leave at most 24 px beside it; a smaller one stays inside. */
export function clampAxis(p: number, n: number, lo: number, hi: number): number {
  if (n >= hi - lo) return Math.min(lo + OVERSCROLL, Math.max(hi - OVERSCROLL - n, p));
  return Math.min(hi - n, Math.max(lo, p));
}

export const snap = (p: number, dpr: number) => Math.round(p * dpr) / dpr;

/** The stored level: whole steps; anything that is not a finite number above 0 reads as 0. */
export function readZoomLevel(raw: string | null): number {
  const n = raw === null ? NaN : Number(raw);
  return Number.isFinite(n) && n > 0 ? n : 0;
}

/** The level a double tap goes to: back to rest when zoomed, else twice the resting scale where the range allows. */
export function doubleTapLevel(level: number, d0: number, steps: number): number {
  return level > 0 ? 0 : Math.max(1, Math.min(steps, d0));
}
