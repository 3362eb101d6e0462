// The zoom's view: the level and focus point, and how they move, scale and
// clip the stage's canvas element; plus the shared record the pointer
// gestures work over.
import type { Stage } from '../stage/stage';
import { translate } from '../core/i18n';
import { el, makeButton } from '../ui/dom';
import { pixelSvg } from '../ui/pixelText';
import type { Box, ZoomInputs } from './zoom';
import { PAGE_KEYS, readPageText, writePageText } from '../core/pageStorage';
import { clampAxis, readZoomLevel, snap, zoomRange } from './zoomMath';

const ANIMATION = 'transform 160ms ease-out, clip-path 160ms ease-out';

export interface Tracked {
  x: number;
  y: number;
  sx: number;
  sy: number;
  type: string;
  onCat: boolean;
  editPan: boolean;
}

type Mode = 'none' | 'pan' | 'pinch' | 'spent';
type Point = { x: number; y: number };

/** Everything the zoom knows, shared by the view and the gestures. */
export interface ZoomCore {
  o: ZoomInputs;
  stage: Stage;
  doc: Document;
  canvas: HTMLCanvasElement;
  buttons: ReturnType<typeof zoomButtons>;
  enabled: boolean;
  level: number;
  focus: Point | null;
  current: { x: number; y: number; g: number };
  /** The layout held still while a pan or pinch is under way. */
  frozen: { holder: DOMRect; view: Box } | null;
  transitionTimer: ReturnType<typeof setTimeout> | null;
  pointers: Map<number, Tracked>;
  mode: Mode;
  pinch: { distance: number; level: number; d0: number; mid: Point };
  lastTap: { t: number; x: number; y: number } | null;
  /** An edit-mode touch held back until it is known not to be a pan. */
  held: { event: PointerEvent; timer: ReturnType<typeof setTimeout> } | null;
  forwarding: boolean;
}

/** Storage that refuses it only means the level is not remembered; the zoom still works. */
export function storeLevel(level: number): void {
  writePageText(PAGE_KEYS.pocketZoom, String(Math.round(level)));
}

function storedLevel(): number {
  return readZoomLevel(readPageText(PAGE_KEYS.pocketZoom));
}

type Cells = readonly [number, number, number, number][];

// The buttons' 12 × 12 pixel drawings (x, y, width, height), shown at 18 px in the text colour.
const PLUS: Cells = [
  [5, 1, 2, 10],
  [1, 5, 10, 2],
];
const MINUS: Cells = [[1, 5, 10, 2]];
const BRACKETS: Cells = [
  [0, 0, 4, 2],
  [0, 0, 2, 4],
  [8, 0, 4, 2],
  [10, 0, 2, 4],
  [0, 10, 4, 2],
  [0, 8, 2, 4],
  [8, 10, 4, 2],
  [10, 8, 2, 4],
];

function zoomButtons(doc: Document, parent: HTMLElement) {
  const group = el(doc, 'div', { className: 'pk-zoom', attrs: { role: 'group', 'aria-label': translate('zoom.group') } });
  const make3 = (cls: string, key: string, cells: Cells) => {
    const b = makeButton(doc, `pk-zoom__btn ${cls}`);
    b.setAttribute('aria-label', translate(key));
    b.title = translate(key);
    b.append(pixelSvg(doc, 12, 12, cells, 'pk-zoom__icon'));
    return b;
  };
  const zin = make3('pk-zoom__in', 'zoom.in', PLUS);
  const zout = make3('pk-zoom__out', 'zoom.out', MINUS);
  const fit = make3('pk-zoom__fit', 'zoom.fit', BRACKETS);
  group.append(zin, zout, fit);
  parent.append(group);
  return { group, zin, zout, fit };
}

export function newZoomCore(o: ZoomInputs): ZoomCore {
  const doc = o.holder.ownerDocument;
  return {
    o,
    stage: o.stage,
    doc,
    canvas: o.stage.canvas,
    buttons: zoomButtons(doc, o.buttonsParent),
    enabled: false,
    level: storedLevel(),
    focus: null,
    current: { x: 0, y: 0, g: 1 },
    frozen: null,
    transitionTimer: null,
    pointers: new Map(),
    mode: 'none',
    pinch: { distance: 1, level: 0, d0: 1, mid: { x: 0, y: 0 } },
    lastTap: null,
    held: null,
    forwarding: false,
  };
}

// Device pixels, not the stage's capped ratio: the steps are the screen's own.
const dpr = (z: ZoomCore): number => (z.doc.defaultView ?? window).devicePixelRatio || 1;
export const range = (z: ZoomCore): ReturnType<typeof zoomRange> => zoomRange(z.stage.size.cssWidth, z.stage.baseWidth, dpr(z));
export const layout = (z: ZoomCore): { holder: DOMRect; view: Box } =>
  z.frozen ?? { holder: z.o.holder.getBoundingClientRect(), view: z.o.viewport() };
export const whole = (z: ZoomCore): number => Math.round(z.level);

export function setTransition(z: ZoomCore, animate: boolean): void {
  const calm = matchMedia('(prefers-reduced-motion: reduce)').matches;
  z.canvas.style.transition = animate && !calm && z.mode === 'none' ? ANIMATION : '';
  if (z.transitionTimer) clearTimeout(z.transitionTimer);
  z.transitionTimer = animate ? setTimeout(() => (z.canvas.style.transition = ''), 200) : null;
}

export function updateButtons(z: ZoomCore): void {
  const w = whole(z);
  const { buttons, enabled } = z;
  buttons.zout.disabled = !enabled || w <= 0;
  buttons.zin.disabled = !enabled || w >= range(z).steps;
  buttons.fit.hidden = !enabled || w <= 0;
  buttons.group.dataset.zoomed = String(w > 0);
}

export function applyZoom(z: ZoomCore, animate: boolean): void {
  const { stage, canvas } = z;
  if (!(stage.size.cssWidth > 0)) return;
  const { k0, d0, steps } = range(z);
  z.level = Math.min(steps, Math.max(0, z.level));
  const { holder: h, view } = layout(z);
  setTransition(z, animate);
  if (!z.enabled || z.level <= 0.001) {
    z.focus = null;
    canvas.style.transform = '';
    canvas.style.clipPath = '';
    z.current = { x: h.left, y: h.top, g: k0 };
    updateButtons(z);
    return;
  }
  const g = (d0 + z.level) / dpr(z);
  const w = stage.baseWidth * g;
  const hgt = stage.baseHeight * g;
  const f = z.focus ?? { x: stage.baseWidth / 2, y: stage.baseHeight / 2 };
  const cx = (view.left + view.right) / 2;
  const cy = (view.top + view.bottom) / 2;
  const x = snap(clampAxis(cx - f.x * g, w, view.left, view.right), dpr(z));
  const y = snap(clampAxis(cy - f.y * g, hgt, view.top, view.bottom), dpr(z));
  z.focus = { x: (cx - x) / g, y: (cy - y) / g };
  z.current = { x, y, g };
  const s = g / k0;
  canvas.style.transformOrigin = '0 0';
  canvas.style.transform = `translate(${x - h.left}px, ${y - h.top}px) scale(${s})`;
  const inset = [view.top - y, x + w - view.right, y + hgt - view.bottom, view.left - x].map((v) =>
    Math.max(0, v / s).toFixed(2),
  );
  canvas.style.clipPath = `inset(${inset.map((v) => `${v}px`).join(' ')})`;
  updateButtons(z);
}

/** Goes to a level keeping the given point (the view's centre without one) where it is. */
export function zoomTo(z: ZoomCore, to: number, point: Point | null, animate: boolean): void {
  if (!(z.stage.size.cssWidth > 0)) return;
  const { d0, steps } = range(z);
  z.level = Math.min(steps, Math.max(0, to));
  const u = (d0 + z.level) / dpr(z);
  const { view } = layout(z);
  const p = point ?? { x: (view.left + view.right) / 2, y: (view.top + view.bottom) / 2 };
  const { current } = z;
  const ox = p.x - ((p.x - current.x) * u) / current.g;
  const oy = p.y - ((p.y - current.y) * u) / current.g;
  z.focus = { x: ((view.left + view.right) / 2 - ox) / u, y: ((view.top + view.bottom) / 2 - oy) / u };
  applyZoom(z, animate);
}

export function zoomBy(z: ZoomCore, delta: number, point?: Point): void {
  if (!z.enabled) return;
  let p = point ?? null;
  if (!p) {
    const r = whole(z) > 0 ? layout(z).view : z.canvas.getBoundingClientRect();
    p = { x: (r.left + r.right) / 2, y: (r.top + r.bottom) / 2 };
  }
  zoomTo(z, whole(z) + delta, p, true);
  storeLevel(z.level);
}
