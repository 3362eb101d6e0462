// Zoom and pan for the pocket's full view: pinches, drags, double taps, the
// wheel and three buttons. The stage keeps drawing at its own whole scale; the
// zoom only moves, scales and clips the canvas element, in steps of one device
// pixel per base pixel. In edit mode a touch is held back for a moment so it
// can still become a pan instead of grabbing a piece.
import { Point } from 'pixi.js';
import { translate } from '../core/i18n';
import type { Stage } from '../stage/stage';
import { el, make, makeButton } from '../ui/dom';
import { markSyntheticPointer } from '../ui/syntheticPointer';
import { clampAxis, doubleTapLevel, readZoomLevel, snap, zoomRange, ZOOM_KEY } from './zoomMath';

const PAN_PX = 8;
const TAP_SLOP = 12;
const DOUBLE_MS = 320;
const DOUBLE_PX = 36;
const EDIT_HOLD_MS = 140;
const ANIMATION = 'transform 160ms ease-out, clip-path 160ms ease-out';

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export interface ZoomInputs {
  stage: Stage;
  holder: HTMLElement;
  buttonsParent: HTMLElement;
  viewport: () => Box;
  editing: () => boolean;
  dragging: () => boolean;
  cancelDrag: () => void;
  cancelPresses: () => void;
  canPanInEdit: (x: number, y: number) => boolean;
}

export interface ZoomController {
  setEnabled(on: boolean): void;
  refresh(): void;
  zoomBy(delta: number, point?: { x: number; y: number }): void;
  /** Goes to a whole level about the view's centre and keeps it, also while disabled (shown once enabled). */
  setSteps(steps: number): void;
  steps(): number;
  maxSteps(): number;
  destroy(): void;
}

interface Tracked {
  x: number;
  y: number;
  sx: number;
  sy: number;
  type: string;
  onCat: boolean;
  editPan: boolean;
}

type Mode = 'none' | 'pan' | 'pinch' | 'spent';

function storeLevel(level: number): void {
  try {
    localStorage.setItem(ZOOM_KEY, String(Math.round(level)));
  } catch {
    // Not remembered; the zoom still works.
  }
}

function storedLevel(): number {
  try {
    return readZoomLevel(localStorage.getItem(ZOOM_KEY));
  } catch {
    return 0;
  }
}

function zoomButtons(doc: Document, parent: HTMLElement) {
  const group = el(doc, 'div', { className: 'pk-zoom', attrs: { role: 'group', 'aria-label': translate('zoom.group') } });
  const make3 = (cls: string, key: string, glyph: string) => {
    const b = makeButton(doc, `pk-zoom__btn ${cls}`, glyph);
    b.setAttribute('aria-label', translate(key));
    b.title = translate(key);
    return b;
  };
  const zin = make3('pk-zoom__in', 'zoom.in', '+');
  const zout = make3('pk-zoom__out', 'zoom.out', '−');
  const fit = make3('pk-zoom__fit', 'zoom.fit', '');
  fit.append(make(doc, 'span', 'pk-zoom__brackets'));
  group.append(zin, zout, fit);
  parent.append(group);
  return { group, zin, zout, fit };
}

export function createZoomController(o: ZoomInputs): ZoomController {
  const { stage, holder } = o;
  const doc = holder.ownerDocument;
  const canvas = stage.canvas;
  const buttons = zoomButtons(doc, o.buttonsParent);
  let enabled = false;
  let level = storedLevel();
  let focus: { x: number; y: number } | null = null;
  let current = { x: 0, y: 0, g: 1 };
  let frozen: { holder: DOMRect; view: Box } | null = null;
  const pointers = new Map<number, Tracked>();
  let mode: Mode = 'none';
  let pinch = { distance: 1, level: 0, d0: 1, mid: { x: 0, y: 0 } };
  let lastTap: { t: number; x: number; y: number } | null = null;
  let held: { event: PointerEvent; timer: ReturnType<typeof setTimeout> } | null = null;
  let forwarding = false;
  let transitionTimer: ReturnType<typeof setTimeout> | null = null;

  // Device pixels, not the stage's capped ratio: the steps are the screen's own.
  const dpr = () => (doc.defaultView ?? window).devicePixelRatio || 1;
  const range = () => zoomRange(stage.size.cssWidth, stage.baseWidth, dpr());
  const layout = () => frozen ?? { holder: holder.getBoundingClientRect(), view: o.viewport() };
  const whole = () => Math.round(level);

  const setTransition = (animate: boolean) => {
    const calm = matchMedia('(prefers-reduced-motion: reduce)').matches;
    canvas.style.transition = animate && !calm && mode === 'none' ? ANIMATION : '';
    if (transitionTimer) clearTimeout(transitionTimer);
    transitionTimer = animate ? setTimeout(() => (canvas.style.transition = ''), 200) : null;
  };

  const updateButtons = () => {
    const w = whole();
    buttons.zout.disabled = !enabled || w <= 0;
    buttons.zin.disabled = !enabled || w >= range().steps;
    buttons.fit.hidden = !enabled || w <= 0;
    buttons.group.dataset.zoomed = String(w > 0);
  };

  const apply = (animate: boolean) => {
    if (!(stage.size.cssWidth > 0)) return;
    const { k0, d0, steps } = range();
    level = Math.min(steps, Math.max(0, level));
    const { holder: h, view } = layout();
    setTransition(animate);
    if (!enabled || level <= 0.001) {
      focus = null;
      canvas.style.transform = '';
      canvas.style.clipPath = '';
      current = { x: h.left, y: h.top, g: k0 };
      updateButtons();
      return;
    }
    const g = (d0 + level) / dpr();
    const w = stage.baseWidth * g;
    const hgt = stage.baseHeight * g;
    const f = focus ?? { x: stage.baseWidth / 2, y: stage.baseHeight / 2 };
    const cx = (view.left + view.right) / 2;
    const cy = (view.top + view.bottom) / 2;
    const x = snap(clampAxis(cx - f.x * g, w, view.left, view.right), dpr());
    const y = snap(clampAxis(cy - f.y * g, hgt, view.top, view.bottom), dpr());
    focus = { x: (cx - x) / g, y: (cy - y) / g };
    current = { x, y, g };
    const s = g / k0;
    canvas.style.transformOrigin = '0 0';
    canvas.style.transform = `translate(${x - h.left}px, ${y - h.top}px) scale(${s})`;
    const inset = [view.top - y, x + w - view.right, y + hgt - view.bottom, view.left - x].map((v) =>
      Math.max(0, v / s).toFixed(2),
    );
    canvas.style.clipPath = `inset(${inset.map((v) => `${v}px`).join(' ')})`;
    updateButtons();
  };

  const zoomTo = (to: number, point: { x: number; y: number } | null, animate: boolean) => {
    if (!(stage.size.cssWidth > 0)) return;
    const { d0, steps } = range();
    level = Math.min(steps, Math.max(0, to));
    const u = (d0 + level) / dpr();
    const { view } = layout();
    const p = point ?? { x: (view.left + view.right) / 2, y: (view.top + view.bottom) / 2 };
    const ox = p.x - ((p.x - current.x) * u) / current.g;
    const oy = p.y - ((p.y - current.y) * u) / current.g;
    focus = { x: ((view.left + view.right) / 2 - ox) / u, y: ((view.top + view.bottom) / 2 - oy) / u };
    apply(animate);
  };

  const zoomBy = (delta: number, point?: { x: number; y: number }) => {
    if (!enabled) return;
    let p = point ?? null;
    if (!p) {
      const r = whole() > 0 ? layout().view : canvas.getBoundingClientRect();
      p = { x: (r.left + r.right) / 2, y: (r.top + r.bottom) / 2 };
    }
    zoomTo(whole() + delta, p, true);
    storeLevel(level);
  };

  const onCat = (x: number, y: number): boolean => {
    const events = stage.app.renderer.events;
    const point = new Point();
    events.mapPositionToPoint(point, x, y);
    return events.rootBoundary.hitTest(point.x, point.y) != null;
  };

  const dropHeld = () => {
    if (held) clearTimeout(held.timer);
    held = null;
  };
  const forwardHeld = () => {
    if (!held) return;
    const e = held.event;
    dropHeld();
    const copy = new PointerEvent('pointerdown', {
      bubbles: true,
      cancelable: true,
      clientX: e.clientX,
      clientY: e.clientY,
      screenX: e.screenX,
      screenY: e.screenY,
      pointerId: e.pointerId,
      pointerType: e.pointerType,
      isPrimary: e.isPrimary,
      button: 0,
      buttons: 1,
      width: e.width,
      height: e.height,
      pressure: e.pressure,
    });
    markSyntheticPointer(copy);
    forwarding = true;
    try {
      canvas.dispatchEvent(copy);
    } finally {
      forwarding = false;
    }
  };

  const midpoint = () => {
    const [a, b] = [...pointers.values()];
    return { x: (a!.x + b!.x) / 2, y: (a!.y + b!.y) / 2, d: Math.hypot(a!.x - b!.x, a!.y - b!.y) };
  };
  const startPinch = () => {
    dropHeld();
    if (o.dragging()) o.cancelDrag();
    o.cancelPresses();
    lastTap = null;
    mode = 'pinch';
    const m = midpoint();
    pinch = { distance: Math.max(1, m.d), level, d0: range().d0, mid: { x: m.x, y: m.y } };
    frozen = layout();
    setTransition(false);
  };

  const stop = (e: Event) => {
    e.stopPropagation();
    e.preventDefault();
  };

  const onDown = (e: PointerEvent) => {
    if (forwarding || !enabled || e.target !== canvas || (e.pointerType === 'mouse' && e.button !== 0)) return;
    const editing = o.editing();
    const t: Tracked = {
      x: e.clientX,
      y: e.clientY,
      sx: e.clientX,
      sy: e.clientY,
      type: e.pointerType,
      onCat: false,
      editPan: false,
    };
    pointers.set(e.pointerId, t);
    if (pointers.size >= 2) {
      stop(e);
      if (pointers.size === 2 && mode !== 'pinch') startPinch();
      return;
    }
    mode = 'none';
    if (editing) {
      t.editPan = whole() > 0 && o.canPanInEdit(e.clientX, e.clientY);
      if (e.pointerType === 'touch') {
        e.stopPropagation();
        held = { event: e, timer: setTimeout(forwardHeld, EDIT_HOLD_MS) };
      }
    } else {
      t.onCat = onCat(e.clientX, e.clientY);
    }
  };
  // The holder's own listener stops the held-back touch before the game sees it.
  const onHolderDown = (e: PointerEvent) => {
    if (held && held.event === e) e.stopPropagation();
  };

  const onMove = (e: PointerEvent) => {
    const t = pointers.get(e.pointerId);
    if (!t) return;
    const dx = e.clientX - t.x;
    const dy = e.clientY - t.y;
    t.x = e.clientX;
    t.y = e.clientY;
    if (held && held.event.pointerId === e.pointerId) {
      if (Math.hypot(t.x - t.sx, t.y - t.sy) > PAN_PX) {
        if (t.editPan) dropHeld();
        else forwardHeld();
      } else {
        stop(e);
        return;
      }
    }
    if (mode === 'pinch') {
      stop(e);
      if (pointers.size < 2) return;
      const m = midpoint();
      current = { ...current, x: current.x + m.x - pinch.mid.x, y: current.y + m.y - pinch.mid.y };
      pinch.mid = { x: m.x, y: m.y };
      const wanted = ((pinch.d0 + pinch.level) * m.d) / pinch.distance;
      zoomTo(wanted - range().d0, { x: m.x, y: m.y }, false);
    } else if (mode === 'spent') {
      stop(e);
    } else if (mode === 'none') {
      const moved = Math.hypot(t.x - t.sx, t.y - t.sy);
      const allowed = whole() > 0 && (!o.editing() || t.editPan) && !t.onCat && pointers.size === 1;
      if (allowed && moved >= PAN_PX) {
        mode = 'pan';
        lastTap = null;
        frozen = layout();
        setTransition(false);
      }
    } else if (mode === 'pan') {
      stop(e);
      if (focus) focus = { x: focus.x - dx / current.g, y: focus.y - dy / current.g };
      apply(false);
    }
  };

  const onUp = (e: PointerEvent) => {
    const t = pointers.get(e.pointerId);
    if (!t) return;
    if (held && held.event.pointerId === e.pointerId) {
      if (e.type === 'pointerup') forwardHeld();
      else dropHeld();
    }
    pointers.delete(e.pointerId);
    if (mode === 'pinch') {
      if (pointers.size < 2) {
        frozen = null;
        zoomTo(Math.round(level), pinch.mid, true);
        storeLevel(level);
        mode = pointers.size === 1 ? 'spent' : 'none';
      }
      return;
    }
    const wasNone = mode === 'none';
    if (pointers.size === 0) {
      mode = 'none';
      frozen = null;
    }
    const tap = wasNone && e.type === 'pointerup' && !o.editing() && !t.onCat && Math.hypot(t.x - t.sx, t.y - t.sy) <= TAP_SLOP;
    if (!tap) return;
    const now = performance.now();
    if (lastTap && now - lastTap.t <= DOUBLE_MS && Math.hypot(t.x - lastTap.x, t.y - lastTap.y) <= DOUBLE_PX) {
      const { d0, steps } = range();
      zoomTo(doubleTapLevel(whole(), d0, steps), { x: t.x, y: t.y }, true);
      storeLevel(level);
      lastTap = null;
    } else {
      lastTap = { t: now, x: t.x, y: t.y };
    }
  };

  const onWheel = (e: WheelEvent) => {
    if (!enabled || e.deltaY === 0) return;
    e.preventDefault();
    zoomBy(e.deltaY < 0 ? 1 : -1, { x: e.clientX, y: e.clientY });
  };

  const refresh = () => {
    frozen = null;
    apply(false);
  };
  const win = doc.defaultView ?? window;
  const listeners: [EventTarget, string, EventListener, AddEventListenerOptions | boolean][] = [
    [win, 'pointerdown', onDown as EventListener, true],
    [win, 'pointermove', onMove as EventListener, true],
    [win, 'pointerup', onUp as EventListener, true],
    [win, 'pointercancel', onUp as EventListener, true],
    [holder, 'pointerdown', onHolderDown as EventListener, true],
    [canvas, 'wheel', onWheel as EventListener, { passive: false }],
    [win, 'resize', refresh, false],
  ];
  for (const [target, type, fn, opt] of listeners) target.addEventListener(type, fn, opt);
  const offResize = stage.onResize(refresh);
  buttons.zin.addEventListener('click', () => zoomBy(1));
  buttons.zout.addEventListener('click', () => zoomBy(-1));
  buttons.fit.addEventListener('click', () => {
    if (!enabled) return;
    zoomTo(0, null, true);
    storeLevel(0);
  });
  updateButtons();

  return {
    setEnabled(on) {
      if (on !== enabled) {
        enabled = on;
        if (!on) {
          pointers.clear();
          mode = 'none';
          dropHeld();
        }
      }
      refresh();
    },
    refresh,
    zoomBy,
    setSteps(steps) {
      zoomTo(Math.round(steps), null, enabled);
      storeLevel(level);
    },
    steps: whole,
    maxSteps: () => range().steps,
    destroy() {
      for (const [target, type, fn, opt] of listeners) target.removeEventListener(type, fn, opt);
      offResize();
      dropHeld();
      if (transitionTimer) clearTimeout(transitionTimer);
      buttons.group.remove();
      canvas.style.transform = '';
      canvas.style.clipPath = '';
      canvas.style.transition = '';
    },
  };
}
