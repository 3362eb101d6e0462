// The zoom's pointer gestures: a two-finger pinch, a one-finger pan once the
// view is zoomed, a double tap, and in edit mode a touch held back for a
// moment so it can still become a pan instead of grabbing a piece.
import { Point } from 'pixi.js';
import { markSyntheticPointer } from '../ui/syntheticPointer';
import { applyZoom, layout, range, setTransition, storeLevel, whole, zoomTo, type Tracked, type ZoomCore } from './zoomView';
import { doubleTapLevel } from './zoomMath';

const PAN_PX = 8;
const TAP_SLOP = 12;
const DOUBLE_MS = 320;
const DOUBLE_PX = 36;
const EDIT_HOLD_MS = 140;

function onCat(z: ZoomCore, x: number, y: number): boolean {
  const events = z.stage.app.renderer.events;
  const point = new Point();
  events.mapPositionToPoint(point, x, y);
  return events.rootBoundary.hitTest(point.x, point.y) != null;
}

export function dropHeld(z: ZoomCore): void {
  if (z.held) clearTimeout(z.held.timer);
  z.held = null;
}

function forwardHeld(z: ZoomCore): void {
  if (!z.held) return;
  const e = z.held.event;
  dropHeld(z);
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
  z.forwarding = true;
  try {
    z.canvas.dispatchEvent(copy);
  } finally {
    z.forwarding = false;
  }
}

function midpoint(z: ZoomCore): { x: number; y: number; d: number } {
  const [a, b] = [...z.pointers.values()];
  return { x: (a!.x + b!.x) / 2, y: (a!.y + b!.y) / 2, d: Math.hypot(a!.x - b!.x, a!.y - b!.y) };
}

function startPinch(z: ZoomCore): void {
  dropHeld(z);
  if (z.o.dragging()) z.o.cancelDrag();
  z.o.cancelPresses();
  z.lastTap = null;
  z.mode = 'pinch';
  const m = midpoint(z);
  z.pinch = { distance: Math.max(1, m.d), level: z.level, d0: range(z).d0, mid: { x: m.x, y: m.y } };
  z.frozen = layout(z);
  setTransition(z, false);
}

const stop = (e: Event): void => {
  e.stopPropagation();
  e.preventDefault();
};

function onDown(z: ZoomCore, e: PointerEvent): void {
  if (z.forwarding || !z.enabled || e.target !== z.canvas || (e.pointerType === 'mouse' && e.button !== 0)) return;
  const editing = z.o.editing();
  const t: Tracked = {
    x: e.clientX,
    y: e.clientY,
    sx: e.clientX,
    sy: e.clientY,
    type: e.pointerType,
    onCat: false,
    editPan: false,
  };
  z.pointers.set(e.pointerId, t);
  if (z.pointers.size >= 2) {
    stop(e);
    if (z.pointers.size === 2 && z.mode !== 'pinch') startPinch(z);
    return;
  }
  z.mode = 'none';
  if (editing) {
    t.editPan = whole(z) > 0 && z.o.canPanInEdit(e.clientX, e.clientY);
    // Held back from the game only: the holder's listener stops it there, so
    // the page's outside-press handlers still see the player's touch.
    if (e.pointerType === 'touch') z.held = { event: e, timer: setTimeout(() => forwardHeld(z), EDIT_HOLD_MS) };
  } else {
    t.onCat = onCat(z, e.clientX, e.clientY);
  }
}

/** Moves one tracked pointer under the current mode; dx, dy is its step since the last move. */
function moveInMode(z: ZoomCore, e: PointerEvent, t: Tracked, dx: number, dy: number): void {
  if (z.mode === 'pinch') {
    stop(e);
    if (z.pointers.size < 2) return;
    const m = midpoint(z);
    const { current, pinch } = z;
    z.current = { ...current, x: current.x + m.x - pinch.mid.x, y: current.y + m.y - pinch.mid.y };
    pinch.mid = { x: m.x, y: m.y };
    const wanted = ((pinch.d0 + pinch.level) * m.d) / pinch.distance;
    zoomTo(z, wanted - range(z).d0, { x: m.x, y: m.y }, false);
  } else if (z.mode === 'spent') {
    stop(e);
  } else if (z.mode === 'none') {
    const moved = Math.hypot(t.x - t.sx, t.y - t.sy);
    const allowed = whole(z) > 0 && (!z.o.editing() || t.editPan) && !t.onCat && z.pointers.size === 1;
    if (allowed && moved >= PAN_PX) {
      z.mode = 'pan';
      z.lastTap = null;
      z.frozen = layout(z);
      setTransition(z, false);
    }
  } else if (z.mode === 'pan') {
    stop(e);
    if (z.focus) z.focus = { x: z.focus.x - dx / z.current.g, y: z.focus.y - dy / z.current.g };
    applyZoom(z, false);
  }
}

function onMove(z: ZoomCore, e: PointerEvent): void {
  const t = z.pointers.get(e.pointerId);
  if (!t) return;
  const dx = e.clientX - t.x;
  const dy = e.clientY - t.y;
  t.x = e.clientX;
  t.y = e.clientY;
  if (z.held && z.held.event.pointerId === e.pointerId) {
    if (Math.hypot(t.x - t.sx, t.y - t.sy) > PAN_PX) {
      if (t.editPan) dropHeld(z);
      else forwardHeld(z);
    } else {
      stop(e);
      return;
    }
  }
  moveInMode(z, e, t, dx, dy);
}

// A second tap close in time and place zooms in a step, or back out from the top.
function tapped(z: ZoomCore, t: Tracked): void {
  const now = performance.now();
  const { lastTap } = z;
  if (lastTap && now - lastTap.t <= DOUBLE_MS && Math.hypot(t.x - lastTap.x, t.y - lastTap.y) <= DOUBLE_PX) {
    const { d0, steps } = range(z);
    zoomTo(z, doubleTapLevel(whole(z), d0, steps), { x: t.x, y: t.y }, true);
    storeLevel(z.level);
    z.lastTap = null;
  } else {
    z.lastTap = { t: now, x: t.x, y: t.y };
  }
}

function onUp(z: ZoomCore, e: PointerEvent): void {
  const t = z.pointers.get(e.pointerId);
  if (!t) return;
  if (z.held && z.held.event.pointerId === e.pointerId) {
    if (e.type === 'pointerup') forwardHeld(z);
    else dropHeld(z);
  }
  z.pointers.delete(e.pointerId);
  if (z.mode === 'pinch') {
    if (z.pointers.size < 2) {
      z.frozen = null;
      zoomTo(z, Math.round(z.level), z.pinch.mid, true);
      storeLevel(z.level);
      z.mode = z.pointers.size === 1 ? 'spent' : 'none';
    }
    return;
  }
  const wasNone = z.mode === 'none';
  if (z.pointers.size === 0) {
    z.mode = 'none';
    z.frozen = null;
  }
  const tap = wasNone && e.type === 'pointerup' && !z.o.editing() && !t.onCat && Math.hypot(t.x - t.sx, t.y - t.sy) <= TAP_SLOP;
  if (tap) tapped(z, t);
}

/** The window's pointer listeners (capturing, ahead of the game) and the holder's own. */
export function gestureListeners(z: ZoomCore): [EventTarget, string, EventListener, AddEventListenerOptions | boolean][] {
  const win = z.doc.defaultView ?? window;
  const up = ((e: PointerEvent) => onUp(z, e)) as EventListener;
  // The holder's own listener stops the held-back touch before the game sees it.
  const onHolderDown = (e: PointerEvent): void => {
    if (z.held && z.held.event === e) e.stopPropagation();
  };
  return [
    [win, 'pointerdown', ((e: PointerEvent) => onDown(z, e)) as EventListener, true],
    [win, 'pointermove', ((e: PointerEvent) => onMove(z, e)) as EventListener, true],
    [win, 'pointerup', up, true],
    [win, 'pointercancel', up, true],
    [z.o.holder, 'pointerdown', onHolderDown as EventListener, true],
  ];
}
