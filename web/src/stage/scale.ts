// The integer pixel scale: every base pixel covers a whole number of device
// pixels so the art stays crisp. Pure functions, shared by the stage and the
// pages that size the window for it.

export interface StageSize {
  baseWidth: number;
  baseHeight: number;
  /** Device pixels per base pixel, 1..4. */
  scale: number;
  physicalWidth: number;
  physicalHeight: number;
  /** Page size of the canvas: physical ÷ the ratio used (fractions allowed). */
  cssWidth: number;
  cssHeight: number;
}

/** Whether two sizes draw the same canvas at the same place on the page. */
export function sameStageSize(a: StageSize, b: StageSize): boolean {
  return (Object.keys(a) as (keyof StageSize)[]).every((k) => a[k] === b[k]);
}

const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
const positiveRatio = (r: number) => (finite(r) && r > 0 ? r : 1);

/** Override rounded, else floor(2 × ratio); always 2..4 (only a limit goes lower). */
export function defaultStageScale(dpr: number, override?: number | null): number {
  const s = finite(override) ? Math.round(override) : Math.floor(2 * positiveRatio(dpr));
  return Math.min(4, Math.max(2, s));
}

export function stageSize(
  baseWidth: number,
  baseHeight: number,
  dpr: number,
  override?: number | null,
  limit?: number | null,
): StageSize {
  const bw = Math.max(1, Math.round(baseWidth));
  const bh = Math.max(1, Math.round(baseHeight));
  let scale = defaultStageScale(dpr, override);
  if (finite(limit)) scale = Math.max(1, Math.min(scale, Math.floor(limit)));
  const ratio = positiveRatio(dpr);
  return {
    baseWidth: bw,
    baseHeight: bh,
    scale,
    physicalWidth: bw * scale,
    physicalHeight: bh * scale,
    cssWidth: (bw * scale) / ratio,
    cssHeight: (bh * scale) / ratio,
  };
}

/**
 * With the ratio capped, the largest scale k ≤ `scale` at which each base pixel
 * still covers a whole number of real device pixels (k × real ÷ cap whole).
 */
export function exactRatioScale(realDpr: number, maxDpr: number, scale: number): number | undefined {
  if (!(maxDpr > 0) || !(realDpr > maxDpr)) return undefined;
  const r = realDpr / maxDpr;
  for (let k = Math.floor(scale); k >= 1; k--) {
    const v = k * r;
    if (Math.abs(v - Math.round(v)) <= 1e-6) return k;
  }
  return undefined;
}

/** The café's base size on the browser, phone and pocket pages, in art pixels. */
export const PAGE_CAFE_WIDTH = 204;
export const PAGE_CAFE_HEIGHT = 186;

export const STRIP_TILE_WIDTH = 48;
export const STRIP_HEIGHT = 56;
export const DEFAULT_TILES = 9;

export type ScaleLimit = (baseWidth: number, baseHeight: number, dpr: number) => number | null | undefined;

export interface LayoutInputs {
  base?: { w: number; h: number };
  tiles: number;
  override?: number | null;
  limit?: ScaleLimit | null;
  /** Cap on the device pixel ratio; 0 or none means no cap. */
  maxDpr?: number | null;
}

/** The size a stage lays out to for a real device pixel ratio and its inputs. */
export function layoutSize(dpr: number, inputs: LayoutInputs): StageSize {
  const sizeFor = (d: number, ceiling?: number): StageSize => {
    if (!inputs.base)
      return stageSize(Math.max(1, Math.floor(inputs.tiles)) * STRIP_TILE_WIDTH, STRIP_HEIGHT, d, inputs.override);
    const l = inputs.limit ? inputs.limit(inputs.base.w, inputs.base.h, d) : undefined;
    const lim = ceiling === undefined ? l : finite(l) ? Math.min(ceiling, l) : ceiling;
    return stageSize(inputs.base.w, inputs.base.h, d, inputs.override, lim);
  };
  const cap = inputs.maxDpr ?? 0;
  if (inputs.base && cap > 0 && dpr > cap) {
    const forCap = sizeFor(cap);
    const k = exactRatioScale(dpr, cap, forCap.scale);
    if (k !== undefined) return sizeFor(cap, k);
  }
  return sizeFor(dpr);
}
