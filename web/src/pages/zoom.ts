// Zoom and pan for the pocket's full view: pinches, drags, double taps, the
// wheel and three buttons. The stage keeps drawing at its own whole scale; the
// zoom only moves, scales and clips the canvas element, in steps of one device
// pixel per base pixel. In edit mode a touch is held back for a moment so it
// can still become a pan instead of grabbing a piece.
import type { Stage } from '../stage/stage';
import { dropHeld, gestureListeners } from './zoomGestures';
import { applyZoom, newZoomCore, range, storeLevel, updateButtons, whole, zoomBy, zoomTo } from './zoomView';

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

export function createZoomController(o: ZoomInputs): ZoomController {
  const z = newZoomCore(o);
  const { stage, canvas, buttons } = z;
  const onWheel = (e: WheelEvent): void => {
    if (!z.enabled || e.deltaY === 0) return;
    e.preventDefault();
    zoomBy(z, e.deltaY < 0 ? 1 : -1, { x: e.clientX, y: e.clientY });
  };
  const refresh = (): void => {
    z.frozen = null;
    applyZoom(z, false);
  };
  const win = z.doc.defaultView ?? window;
  const listeners: [EventTarget, string, EventListener, AddEventListenerOptions | boolean][] = [
    ...gestureListeners(z),
    [canvas, 'wheel', onWheel as EventListener, { passive: false }],
    [win, 'resize', refresh, false],
  ];
  for (const [target, type, fn, opt] of listeners) target.addEventListener(type, fn, opt);
  const offResize = stage.onResize(refresh);
  buttons.zin.addEventListener('click', () => zoomBy(z, 1));
  buttons.zout.addEventListener('click', () => zoomBy(z, -1));
  buttons.fit.addEventListener('click', () => {
    if (!z.enabled) return;
    zoomTo(z, 0, null, true);
    storeLevel(0);
  });
  updateButtons(z);

  return {
    setEnabled(on) {
      if (on !== z.enabled) {
        z.enabled = on;
        if (!on) {
          z.pointers.clear();
          z.mode = 'none';
          dropHeld(z);
        }
      }
      refresh();
    },
    refresh,
    zoomBy: (delta, point) => zoomBy(z, delta, point),
    setSteps(steps) {
      zoomTo(z, Math.round(steps), null, z.enabled);
      storeLevel(z.level);
    },
    steps: () => whole(z),
    maxSteps: () => range(z).steps,
    destroy() {
      for (const [target, type, fn, opt] of listeners) target.removeEventListener(type, fn, opt);
      offResize();
      dropHeld(z);
      if (z.transitionTimer) clearTimeout(z.transitionTimer);
      buttons.group.remove();
      canvas.style.transform = '';
      canvas.style.clipPath = '';
      canvas.style.transition = '';
    },
  };
}
