// The click-through mask: the rectangles of the strip that must catch the
// mouse (the room's opaque shapes, the cats, every visible piece of the
// interface), in whole physical pixels of the window's client area. The host
// polls the latest mask; this side sends it at once after a layout change and
// otherwise at most every 100 ms, and only when it changed. Beside it goes the
// shape of what the page draws, without the margin that makes small targets
// easy to hit: without a compositor the host cuts the window to that shape,
// and a margin there would show as a black frame round every card.
import type { HitMask, HitRect } from './hostBridge';
import { paintedBoxes } from './paintedBoxes';
import { viewportRect } from '../ui/viewportRect';

export const HIT_MARGIN = 6;
export const HIT_MIN_INTERVAL_MS = 100;
/** How often a stage tick looks at the whole mask when the stage's own part of it did not change. */
export const HIT_RECHECK_MS = 1000;

/**
 * What marks a solid interface element; the peek bar counts only while open.
 * A cat's name plate takes no clicks but is drawn, so it stays in the cut
 * where it reaches past the room.
 */
const SOLID = '[data-hit-solid], .sv-tooltip';
const POPUP_SELECTOR = '.sv-music__pop, .sv-peek__tip, [role="menu"]';

export interface CanvasInfo {
  /** Client area in physical pixels. */
  width: number;
  height: number;
  /** Client-area offset in page pixels (always 0, 0 for the strip). */
  offsetX: number;
  offsetY: number;
  dpr: number;
  scale: number;
}

/** A rectangle the strip collects: drawn, and catching the mouse `pad` pixels beyond its edges. */
export interface MaskPiece extends HitRect {
  pad?: number;
  /** Catches the mouse but draws nothing (a bridge over a gap, the whole window during a drag). */
  hitOnly?: boolean;
  /** Draws but lets the mouse through (a cheer toast that never takes a click). */
  drawnOnly?: boolean;
}

function running(el: Element): boolean {
  const anims = typeof el.getAnimations === 'function' ? el.getAnimations() : [];
  return anims.some((a) => a.playState === 'running' || a.pending);
}

/** Whether an element is on screen: laid out, shown, not faded out at rest. */
function isShown(el: Element): boolean {
  if (el.classList.contains('sv-peek') && !el.classList.contains('is-open')) return false;
  // Zoom never makes an empty box a full one: the engine's own answer tells.
  const r = el.getBoundingClientRect();
  if (!(r.width > 0) || !(r.height > 0)) return false;
  const style = getComputedStyle(el);
  if (style.display === 'none' || style.visibility === 'hidden' || style.visibility === 'collapse') return false;
  const opacity = Number.parseFloat(style.opacity);
  if (Number.isFinite(opacity) && opacity <= 0) return running(el);
  return true;
}

const takesPointer = (el: Element): boolean => getComputedStyle(el).pointerEvents !== 'none';

/**
 * Whether a panel is fading in or out as a whole (the element or a child of
 * it, mid-animation and part-clear). Without a compositor the web view lays
 * each part-clear frame over what it showed there before, so the panel
 * catches the pointer but joins the window's cut only once it is opaque.
 */
function fadingWhole(el: Element): boolean {
  if (typeof el.getAnimations !== 'function') return false;
  return el.getAnimations({ subtree: true }).some((a) => {
    const target = typeof KeyframeEffect !== 'undefined' && a.effect instanceof KeyframeEffect ? a.effect.target : null;
    if (!target || (target !== el && target.parentElement !== el)) return false;
    if (!(a.playState === 'running' || a.pending)) return false;
    const opacity = Number.parseFloat(getComputedStyle(target).opacity);
    return Number.isFinite(opacity) && opacity < 1;
  });
}

/**
 * Whether an animation that ended or was cancelled on `target` may have held
 * a solid panel out of the window's cut (it ran on the panel or a child of
 * it). That panel joins the cut now, so the mask must not wait for the
 * sender's interval: the page already paints the panel whole.
 */
export function endsWholeFade(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  return target.matches(SOLID) || !!target.parentElement?.matches(SOLID);
}

/** Whether an element counts for the hit mask: on screen and touchable. */
export function isHitVisible(el: Element): boolean {
  return isShown(el) && takesPointer(el);
}

/** The solid interface elements on screen, in document order. */
function shownElements(doc: Document): Element[] {
  return [...doc.querySelectorAll(SOLID)].filter(isShown);
}

/** The visible solid interface elements that catch the mouse, in document order. */
export function uiElements(doc: Document = document): Element[] {
  return shownElements(doc).filter(takesPointer);
}

const grow = (r: HitRect, m: number): HitRect => ({ x: r.x - m, y: r.y - m, w: r.w + 2 * m, h: r.h + 2 * m });

const boxOf = (r: DOMRect): HitRect => ({ x: r.left, y: r.top, w: r.width, h: r.height });

// The gap between a bar and its parent, as wide as the bar.
function bridge(bar: DOMRect, parent: DOMRect): HitRect {
  const top = Math.min(bar.bottom, parent.bottom);
  const bottom = Math.max(bar.top, parent.top);
  return { x: bar.left, y: Math.min(top, bottom), w: bar.width, h: Math.abs(bottom - top) };
}

/**
 * Page-pixel rectangles of the visible solid interface, each catching the
 * mouse a margin beyond its edges. What lets the mouse through is still
 * drawn, so it stays in the window's cut without catching anything.
 */
export function collectUiRects(doc: Document = document, margin = HIT_MARGIN): MaskPiece[] {
  const out: MaskPiece[] = [];
  for (const el of shownElements(doc)) {
    const fading = fadingWhole(el);
    if (!takesPointer(el)) {
      if (!fading) for (const p of paintedBoxes(el)) out.push({ ...boxOf(p), drawnOnly: true });
      continue;
    }
    const parent = el.parentElement;
    // Only what paints catches the mouse: the clear gaps of a wrapper let
    // clicks through to the window below.
    for (const p of paintedBoxes(el)) out.push({ ...boxOf(p), pad: margin, ...(fading ? { hitOnly: true } : {}) });
    // A bar that bridges to its parent keeps the pointer over the gap between
    // them, within the bar's own width.
    if (el.hasAttribute('data-hit-bridge') && parent)
      out.push({ ...bridge(viewportRect(el), viewportRect(parent)), pad: margin, hitOnly: true });
    for (const pop of el.querySelectorAll(POPUP_SELECTOR)) {
      if ((pop as HTMLElement).hidden || !isHitVisible(pop)) continue;
      out.push({ ...boxOf(viewportRect(pop)), pad: margin });
    }
  }
  return out;
}

/** A collected rectangle from page pixels into physical pixels. */
export function toPhysical(piece: MaskPiece, dpr: number): MaskPiece {
  const out: MaskPiece = { x: piece.x * dpr, y: piece.y * dpr, w: piece.w * dpr, h: piece.h * dpr };
  if (piece.pad) out.pad = piece.pad * dpr;
  if (piece.hitOnly) out.hitOnly = true;
  if (piece.drawnOnly) out.drawnOnly = true;
  return out;
}

/** Whether a mask catches the pointer at a point in physical pixels of the client area; no mask yet catches everywhere. */
export function maskCatches(mask: HitMask | null, x: number, y: number): boolean {
  if (!mask) return true;
  const px = x - mask.origin.x;
  const py = y - mask.origin.y;
  return mask.rects.some((r) => px >= r.x && px < r.x + r.w && py >= r.y && py < r.y + r.h);
}

/**
 * The hit rectangles (each grown by its margin), clipped to the client area
 * and snapped outward to whole pixels, and the drawn shape (drawn rectangles
 * as they are), clipped and cut to the pixels they cover whole.
 */
export function buildMask(pieces: readonly MaskPiece[], canvas: CanvasInfo): HitMask {
  return {
    rects: snapRects(
      pieces.filter((p) => !p.drawnOnly).map((p) => (p.pad ? grow(p, p.pad) : p)),
      canvas,
    ),
    shape: coveredPixels(
      pieces.filter((p) => !p.hitOnly),
      canvas,
    ),
    scale: canvas.scale,
    origin: { x: Math.round(canvas.offsetX * canvas.dpr), y: Math.round(canvas.offsetY * canvas.dpr) },
  };
}

interface Edges {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** Drops unusable rectangles and clips the rest to the client area. */
function clipped(rects: readonly HitRect[], canvas: CanvasInfo): Edges[] {
  const out: Edges[] = [];
  for (const r of rects) {
    if (![r.x, r.y, r.w, r.h].every(Number.isFinite) || !(r.w > 0) || !(r.h > 0)) continue;
    const e = {
      left: Math.max(0, r.x),
      top: Math.max(0, r.y),
      right: Math.min(canvas.width, r.x + r.w),
      bottom: Math.min(canvas.height, r.y + r.h),
    };
    if (e.right > e.left && e.bottom > e.top) out.push(e);
  }
  return out;
}

/** Clips to the client area and snaps outward to whole pixels: every pixel the rectangle touches. */
function snapRects(rects: readonly HitRect[], canvas: CanvasInfo): HitRect[] {
  return clipped(rects, canvas).map((e) => {
    const x = Math.floor(e.left);
    const y = Math.floor(e.top);
    return { x, y, w: Math.ceil(e.right) - x, h: Math.ceil(e.bottom) - y };
  });
}

/** Layout arithmetic leaves edges a hair off whole pixels; within this they count as whole. */
const HAIR = 1e-3;

const holds = (all: readonly Edges[], area: Edges): boolean =>
  all.some(
    (b) =>
      b.left <= area.left + HAIR && b.top <= area.top + HAIR && b.right >= area.right - HAIR && b.bottom >= area.bottom - HAIR,
  );

/**
 * Clips to the client area and keeps the pixels each rectangle covers whole.
 * An edge that falls inside a pixel (a zoomed panel, a fractional screen
 * scale) paints that pixel in part, and the web view, painting directly
 * without a compositor, lays a part-clear pixel over whatever it held there
 * before: left in the window's cut, a closed receipt would show through the
 * open bar's edge. Such a pixel row or column stays when another rectangle
 * covers the rest of it, so two boxes meeting inside a pixel leave no seam.
 */
function coveredPixels(rects: readonly HitRect[], canvas: CanvasInfo): HitRect[] {
  const all = clipped(rects, canvas);
  const out: HitRect[] = [];
  for (const e of all) {
    let left = Math.max(0, Math.ceil(e.left - HAIR));
    let top = Math.max(0, Math.ceil(e.top - HAIR));
    let right = Math.floor(e.right + HAIR);
    let bottom = Math.floor(e.bottom + HAIR);
    if (right <= left || bottom <= top) continue;
    if (left > e.left + HAIR && holds(all, { left: left - 1, top, right: e.left, bottom })) left -= 1;
    if (right < e.right - HAIR && holds(all, { left: e.right, top, right: right + 1, bottom })) right += 1;
    if (top > e.top + HAIR && holds(all, { left, top: top - 1, right, bottom: e.top })) top -= 1;
    if (bottom < e.bottom - HAIR && holds(all, { left, top: e.bottom, right, bottom: bottom + 1 })) bottom += 1;
    out.push({ x: left, y: top, w: right - left, h: bottom - top });
  }
  return out;
}

function rectsEqual(a: readonly HitRect[], b: readonly HitRect[]): boolean {
  if (a.length !== b.length) return false;
  return a.every((r, i) => {
    const o = b[i]!;
    return r.x === o.x && r.y === o.y && r.w === o.w && r.h === o.h;
  });
}

const contains = (outer: HitRect, r: HitRect): boolean =>
  r.x >= outer.x && r.y >= outer.y && r.x + r.w <= outer.x + outer.w && r.y + r.h <= outer.y + outer.h;

export function masksEqual(a: HitMask | null, b: HitMask | null): boolean {
  if (!a || !b) return false;
  if (a.scale !== b.scale || a.origin.x !== b.origin.x || a.origin.y !== b.origin.y) return false;
  if ((a.shape === undefined) !== (b.shape === undefined)) return false;
  return rectsEqual(a.rects, b.rects) && rectsEqual(a.shape ?? [], b.shape ?? []);
}

/**
 * Whether the drawn shape of `after` reaches where that of `before` did not:
 * some rectangle of it lies outside every rectangle before. A mask without a
 * drawn shape is the whole window.
 */
export function shapeGrew(before: HitMask | null, after: HitMask): boolean {
  if (!before) return true;
  if (!after.shape) return !!before.shape;
  if (!before.shape) return false;
  const old = before.shape;
  return after.shape.some((r) => !old.some((o) => contains(o, r)));
}

/**
 * `mask` with its drawn shape cut to `within` (rectangles that may overlap):
 * a rectangle one of them holds whole is kept as it is, any other is cut
 * into its overlaps with each, none twice.
 */
export function shapeOverlap(mask: HitMask, within: readonly HitRect[]): HitMask {
  const whole = { x: 0, y: 0, w: Number.MAX_SAFE_INTEGER, h: Number.MAX_SAFE_INTEGER };
  const shape = new Map<string, HitRect>();
  const keep = (r: HitRect) => shape.set(`${r.x},${r.y},${r.w},${r.h}`, r);
  for (const a of mask.shape ?? [whole]) {
    if (within.some((b) => contains(b, a))) {
      keep(a);
      continue;
    }
    for (const b of within) {
      const x = Math.max(a.x, b.x);
      const y = Math.max(a.y, b.y);
      const w = Math.min(a.x + a.w, b.x + b.w) - x;
      const h = Math.min(a.y + a.h, b.y + b.h) - y;
      if (w > 0 && h > 0) keep({ x, y, w, h });
    }
  }
  return { ...mask, shape: [...shape.values()] };
}

export interface HitMaskSenderOptions {
  collect: () => MaskPiece[];
  canvas: () => CanvasInfo;
  send: (mask: HitMask) => void;
  minIntervalMs?: number;
  now?: () => number;
  timers?: { set(fn: () => void, ms: number): unknown; clear(handle: unknown): void };
}

const defaultTimers = {
  set: (fn: () => void, ms: number): unknown => setTimeout(fn, ms),
  clear: (handle: unknown) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export class HitMaskSender {
  private last: HitMask | null = null;
  private lastSent = -Infinity;
  private trailing: unknown = null;
  private readonly minInterval: number;
  private readonly now: () => number;
  private readonly timers: NonNullable<HitMaskSenderOptions['timers']>;

  constructor(private readonly options: HitMaskSenderOptions) {
    this.minInterval = options.minIntervalMs ?? HIT_MIN_INTERVAL_MS;
    this.now = options.now ?? (() => performance.now());
    this.timers = options.timers ?? defaultTimers;
  }

  get current(): HitMask | null {
    return this.last;
  }

  /** Builds and sends now, even when nothing changed. */
  layoutChanged(): void {
    this.cancelTrailing();
    this.emit(this.build());
  }

  /** Sends when the interval allows and the mask changed; otherwise one trailing check follows. */
  tick(): void {
    const wait = this.minInterval - (this.now() - this.lastSent);
    if (wait <= 0) {
      this.cancelTrailing();
      const mask = this.build();
      if (!masksEqual(mask, this.last)) this.emit(mask);
      return;
    }
    if (this.trailing === null) {
      this.trailing = this.timers.set(() => {
        this.trailing = null;
        this.tick();
      }, wait);
    }
  }

  /**
   * A change in the page's elements. What it drops leaves the mask at once:
   * the page stops painting it on its next frame, and a window cut that still
   * holds it shows it black without a compositor until the interval is over.
   * Anything else waits for the interval as a tick does.
   */
  pageChanged(): void {
    if (this.now() - this.lastSent >= this.minInterval || !this.last) return this.tick();
    const mask = this.build();
    if (masksEqual(mask, this.last) || shapeGrew(this.last, mask)) return this.tick();
    this.cancelTrailing();
    this.emit(mask);
  }

  dispose(): void {
    this.cancelTrailing();
  }

  private build(): HitMask {
    const canvas = this.options.canvas();
    return buildMask(this.options.collect(), canvas);
  }

  private emit(mask: HitMask): void {
    this.last = mask;
    this.lastSent = this.now();
    this.options.send(mask);
  }

  private cancelTrailing(): void {
    if (this.trailing === null) return;
    this.timers.clear(this.trailing);
    this.trailing = null;
  }
}

function sameNumbers(a: readonly number[], b: readonly number[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

/**
 * Lets a stage tick through to the mask only when what the stage adds to it
 * (the room's shapes, the cats) moved, or the last look is a while ago. A
 * cat at rest turns its frames several times a second; building the whole
 * mask each time reads the interface's layout and makes hundreds of
 * rectangles for nothing. Interface changes reach the sender on their own.
 */
export class StageTickGate {
  private last: readonly number[] = [];
  private at = -Infinity;

  constructor(
    private readonly everyMs = HIT_RECHECK_MS,
    private readonly now: () => number = () => performance.now(),
  ) {}

  pass(key: readonly number[]): boolean {
    const t = this.now();
    if (t - this.at < this.everyMs && sameNumbers(key, this.last)) return false;
    this.last = key;
    this.at = t;
    return true;
  }
}
