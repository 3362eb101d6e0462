// Where the shop drawer sits: on the desktop a panel the player may drag by
// its header, put back with a double-click and minimise to that header; on a
// phone a bottom sheet with a drag handle.
import { translate } from '../../../core/i18n';
import { makeButton, setAttr } from '../../dom';
import { ownPixels } from '../../viewportRect';
import { clampOffset, handleGesture, loadDrawerPos, saveDrawerPos, type HandleOutcome, type Offset } from './frameRules';
import { chevronIcon } from '../icons';

const NO_DRAG = 'button, input, select, textarea, a, [role="tab"]';

type Listener = readonly [EventTarget, string, (e: never) => void];

/** Adds the listeners and returns the function that removes them again. */
function listen(list: readonly Listener[]): () => void {
  for (const [target, type, fn] of list) target.addEventListener(type, fn as EventListener);
  return () => {
    for (const [target, type, fn] of list) target.removeEventListener(type, fn as EventListener);
  };
}

/** Sets a chevron button's icon, title, label and expanded state from the mode table. */
export function setChevron(
  button: HTMLButtonElement,
  dir: 'up' | 'down',
  labelKey: string,
  expanded: boolean,
  big = false,
): void {
  const doc = button.ownerDocument;
  button.replaceChildren(chevronIcon(doc, dir, big));
  const label = translate(labelKey);
  setAttr(button, 'title', label);
  setAttr(button, 'aria-label', label);
  setAttr(button, 'aria-expanded', String(expanded));
}

export interface MovableDrawer {
  offset(): Offset;
  clamp(): void;
  destroy(): void;
}

export function makeDrawerMovable(o: {
  wrap: HTMLElement;
  panel: HTMLElement;
  head: HTMLElement;
  before: Element | null;
  onChange: () => void;
}): MovableDrawer {
  const { wrap, panel, head } = o;
  const doc = wrap.ownerDocument;
  const win = doc.defaultView!;
  // Where the player put the drawer, and where it stands now: the page's
  // layout may change under it (a panel placed beside the café, a smaller
  // window), and each clamp starts again from the player's place.
  let wanted = loadDrawerPos();
  let offset = wanted;
  let frame = 0;
  let dragging: { id: number; x: number; y: number; from: Offset; k: number } | null = null;
  let changeQueued = 0;

  wrap.classList.add('is-movable');
  const grip = doc.createElement('span');
  grip.className = 'sv-build__grip';
  grip.title = translate('drawerMove.grip');
  grip.setAttribute('aria-hidden', 'true');
  head.insertBefore(grip, head.firstChild);
  const minimise = makeButton(doc, 'sv-build__min');
  const syncMin = () => {
    const min = panel.classList.contains('is-min');
    setChevron(minimise, min ? 'down' : 'up', min ? 'drawerMove.show' : 'drawerMove.minimise', !min);
  };
  syncMin();
  head.insertBefore(minimise, o.before && o.before.parentNode === head ? o.before : null);

  const apply = () => {
    wrap.style.transform = offset.x === 0 && offset.y === 0 ? '' : `translate(${offset.x}px, ${offset.y}px)`;
  };
  // The offset is in the drawer's own pixels, which Larger text zooms.
  const clamp = () => {
    const k = ownPixels(wrap);
    const r = wrap.getBoundingClientRect();
    const box = { left: r.left / k - offset.x, top: r.top / k - offset.y, width: r.width / k, height: r.height / k };
    offset = clampOffset(wanted, box, { width: win.innerWidth / k, height: win.innerHeight / k });
    apply();
  };
  const save = () => saveDrawerPos(offset);
  const changeSoon = () => {
    if (changeQueued) return;
    changeQueued = win.requestAnimationFrame(() => {
      changeQueued = 0;
      o.onChange();
    });
  };

  const onDown = (e: PointerEvent) => {
    if (e.button !== 0 || (e.target as Element).closest?.(NO_DRAG)) return;
    dragging = { id: e.pointerId, x: e.clientX, y: e.clientY, from: { ...offset }, k: ownPixels(wrap) };
    try {
      head.setPointerCapture(e.pointerId);
    } catch {
      // Synthetic pointers cannot be captured; the drag still follows them.
    }
    wrap.classList.add('is-dragging');
    e.preventDefault();
    o.onChange();
  };
  const onMove = (e: PointerEvent) => {
    if (!dragging || e.pointerId !== dragging.id) return;
    wanted = {
      x: dragging.from.x + (e.clientX - dragging.x) / dragging.k,
      y: dragging.from.y + (e.clientY - dragging.y) / dragging.k,
    };
    clamp();
    changeSoon();
  };
  const onUp = (e: PointerEvent) => {
    if (!dragging || e.pointerId !== dragging.id) return;
    dragging = null;
    wrap.classList.remove('is-dragging');
    wanted = offset;
    save();
    o.onChange();
  };
  const onDouble = (e: MouseEvent) => {
    if ((e.target as Element).closest?.('button, input, select, a')) return;
    offset = wanted = { x: 0, y: 0 };
    apply();
    save();
    o.onChange();
  };
  const onMinimise = () => {
    panel.classList.toggle('is-min');
    syncMin();
    win.requestAnimationFrame(() => {
      clamp();
      o.onChange();
    });
  };
  const onResize = () => clamp();

  const unlisten = listen([
    [head, 'pointerdown', onDown],
    [head, 'pointermove', onMove],
    [head, 'pointerup', onUp],
    [head, 'pointercancel', onUp],
    [head, 'dblclick', onDouble],
    [minimise, 'click', onMinimise],
    [win, 'resize', onResize],
  ]);
  apply();
  frame = win.requestAnimationFrame(() => {
    frame = 0;
    clamp();
  });

  return {
    offset: () => ({ ...offset }),
    clamp,
    destroy() {
      if (frame) win.cancelAnimationFrame(frame);
      if (changeQueued) win.cancelAnimationFrame(changeQueued);
      unlisten();
      grip.remove();
      minimise.remove();
      wrap.classList.remove('is-movable', 'is-dragging');
    },
  };
}

/**
 * The sheet's drag handle: reports what a press, drag or keyboard click asks
 * for; the drawer owns the peek state and acts on the outcome.
 */
export function wireSheetHandle(
  handle: HTMLElement,
  peeked: () => boolean,
  act: (outcome: Exclude<HandleOutcome, null>) => void,
): () => void {
  let press: { id: number; y: number } | null = null;
  // The click that follows a handled press is ignored once, however long the
  // drag took. A drag may leave no click behind, so the next press clears the
  // mark, and a keyboard's click (detail 0) is never taken for it.
  let handled = false;
  const onDown = (e: PointerEvent) => {
    handled = false;
    press = { id: e.pointerId, y: e.clientY };
    try {
      handle.setPointerCapture(e.pointerId);
    } catch {
      // Synthetic pointers cannot be captured.
    }
  };
  const decide = (e: PointerEvent, phase: 'move' | 'up') => {
    if (!press || e.pointerId !== press.id) return;
    const outcome = handleGesture(e.clientY - press.y, peeked(), phase);
    if (outcome === null) return;
    press = null;
    handled = true;
    act(outcome);
  };
  const onMove = (e: PointerEvent) => decide(e, 'move');
  const onUp = (e: PointerEvent) => decide(e, 'up');
  const onCancel = () => {
    press = null;
  };
  const onClick = (e: MouseEvent) => {
    const ignore = handled && e.detail !== 0;
    handled = false;
    if (!ignore) act('toggle');
  };
  return listen([
    [handle, 'pointerdown', onDown],
    [handle, 'pointermove', onMove],
    [handle, 'pointerup', onUp],
    [handle, 'pointercancel', onCancel],
    [handle, 'click', onClick],
  ]);
}
