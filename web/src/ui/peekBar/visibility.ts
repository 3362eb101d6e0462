// When the peek bar is open: hover with a short delay and a grace period on
// leaving, keyboard focus inside it, and the mount's pins and suppression.
import { translate } from '../../core/i18n';
import { FOCUS_RETURN_EVENT } from '../modalStack';
import { setAttr, setClass, setText } from '../dom';
import { snapToDevicePixels } from '../pixelArtFit';
import type { PointerReport } from '../../core/pointerTruth';
import type { PeekCore } from './state';
import { closeTip, closeTipOnPressOutside } from './tip';

const OPEN_DELAY_MS = 300;
const CLOSE_GRACE_MS = 700;
// A move into the click-through area is the last the page hears of the
// pointer, whether it left the window or is crossing the clear corner
// between the café and the bar at a slow hand's pace: it gets longer.
const UNSEEN_GRACE_MS = 2_000;
// Keyboard focus inside the bar holds it open this long after the last key.
const KEY_HOLD_MS = 10_000;

/** Where the pointer counts as being once it has left the page. */
const OUTSIDE = { x: Number.NaN, y: Number.NaN };

/**
 * The pointer is on the café or the bar. Where the window lets the pointer
 * through to the desktop, the web view hears no more of it and its hover
 * stays where the pointer last moved: a pointer last seen there has left.
 */
export function hovered(core: PeekCore): boolean {
  if (restsWhereFolded(core)) return true;
  const told = core.pointer?.current();
  if (told) return told.inside && onCafe(core, told.x, told.y);
  return hoveredAt(core, core.state.pointerAt);
}

/** Where the pointer is now as far as the page knows, or null when it is out of the window. */
function pointerNow(core: PeekCore): { x: number; y: number } | null {
  const told = core.pointer?.current();
  if (told) return told.inside ? { x: told.x, y: told.y } : null;
  const at = core.state.pointerAt;
  return at && at !== OUTSIDE ? at : null;
}

/**
 * Folding shrinks the bar from under the pointer that clicked ▴ (its head
 * drops and narrows): until that pointer moves on, it still counts as on
 * the bar, so the folded bar stays in view.
 */
function restsWhereFolded(core: PeekCore): boolean {
  const at = core.state.foldedAt;
  if (!at) return false;
  const now = pointerNow(core);
  if (now && Math.abs(now.x - at.x) <= 2 && Math.abs(now.y - at.y) <= 2) return true;
  core.state.foldedAt = null;
  return false;
}

/** Whether a page point lies on the café or the bar where the window takes the pointer. */
function onCafe(core: PeekCore, x: number, y: number): boolean {
  if (core.catchesPointer && !core.catchesPointer(x, y)) return false;
  const under = core.doc.elementFromPoint(x, y);
  return under !== null && core.host.contains(under);
}

/** `hovered` as it was with the pointer last seen at `at`. */
function hoveredAt(core: PeekCore, at: PeekCore['state']['pointerAt']): boolean {
  if (at === OUTSIDE) return false;
  if (at && core.catchesPointer && !core.catchesPointer(at.x, at.y)) return false;
  try {
    return core.host.matches(':hover');
  } catch {
    return false;
  }
}

export function focusVisibleInside(core: PeekCore): boolean {
  const active = core.doc.activeElement;
  if (!active || !core.view.root.contains(active)) return false;
  try {
    return active.matches(':focus-visible');
  } catch {
    return true;
  }
}

const isOpen = (core: PeekCore): boolean => core.view.root.classList.contains('is-open');

/** Puts the classes and the fold button in line with the state. */
export function applyOpenState(core: PeekCore): void {
  const { state, view } = core;
  const open = state.pinned || (state.shown && !state.suppressed) || state.navPinned;
  const navOnly = state.navPinned && !state.pinned;
  const compact = state.compactChosen && !state.pinned;
  const wasOpen = isOpen(core);
  setClass(view.root, 'is-open', open);
  setClass(view.root, 'is-nav-only', navOnly);
  setClass(view.root, 'is-compact', compact);
  if ((wasOpen && !open) || navOnly || compact) closeTip(core);
  setText(view.fold, compact ? '▾' : '▴');
  const foldLabel = translate(compact ? 'peekBar.unfold' : 'peekBar.fold');
  setAttr(view.fold, 'title', foldLabel);
  setAttr(view.fold, 'aria-label', foldLabel);
  setAttr(view.fold, 'aria-expanded', compact ? 'false' : 'true');
  snapPill(core);
}

// The bar's width follows its texts, so the pill's digits are put back on
// the device grid whenever the bar opens or its texts change.
export function snapPill(core: PeekCore): void {
  const art = core.view.pillNum.querySelector('svg');
  if (art && isOpen(core)) snapToDevicePixels(art);
}

function requestOpen(core: PeekCore): void {
  if (core.state.suppressed && !core.state.pinned) return;
  core.state.shown = true;
  applyOpenState(core);
  scheduleClose(core);
}

function requestClose(core: PeekCore): void {
  if (core.state.pinned) return;
  core.state.shown = false;
  closeTip(core);
  applyOpenState(core);
}

export function cancelTimers(core: PeekCore): void {
  const { state } = core;
  if (state.openTimer) clearTimeout(state.openTimer);
  if (state.closeTimer) clearTimeout(state.closeTimer);
  state.openTimer = state.closeTimer = null;
}

// Whether the player is still at the bar: the pointer on it, or keyboard
// focus in it while keys are being pressed.
function stillWanted(core: PeekCore): boolean {
  const { state } = core;
  if (hovered(core)) return true;
  return state.keyboardLast && Date.now() - state.lastKeyAt < KEY_HOLD_MS && focusVisibleInside(core);
}

/**
 * Closes the bar once the player has left it, checked again after every
 * grace period while it stays open. The web view reports no leave when the
 * pointer goes out of the window through the click-through area, so the
 * hover is read rather than waited for.
 */
function scheduleClose(core: PeekCore, graceMs = CLOSE_GRACE_MS): void {
  const { state } = core;
  if (state.openTimer) clearTimeout(state.openTimer);
  state.openTimer = null;
  if (state.closeTimer) clearTimeout(state.closeTimer);
  state.closeTimer = setTimeout(() => {
    state.closeTimer = null;
    if (state.destroyed || !state.shown) return;
    if (stillWanted(core)) scheduleClose(core);
    else requestClose(core);
  }, graceMs);
}

function openAfterDelay(core: PeekCore): void {
  const { state } = core;
  if (state.closeTimer) clearTimeout(state.closeTimer);
  state.closeTimer = null;
  if (isOpen(core) && state.shown) return;
  if (state.openTimer) return;
  state.openTimer = setTimeout(() => {
    state.openTimer = null;
    requestOpen(core);
  }, OPEN_DELAY_MS);
}

function wireFocus(core: PeekCore): void {
  const { root } = core.view;
  const { state, doc } = core;
  // Focus a closing panel hands back to the bar opens it only after a key,
  // or while the pointer rests on the café.
  const wantsFocusOpen = (): boolean => state.keyboardLast || hovered(core) || isOpen(core);
  root.addEventListener('focusin', () => {
    cancelTimers(core);
    if (wantsFocusOpen()) requestOpen(core);
  });
  root.addEventListener('focusout', (e) => {
    if (e.relatedTarget instanceof Node && root.contains(e.relatedTarget)) return;
    // A closed bar drops its hidden focus a moment late: there is nothing to
    // close then, and a hover's pending open must stand.
    if (state.shown) scheduleClose(core);
  });
  root.addEventListener(FOCUS_RETURN_EVENT, () => {
    if (state.keyboardLast || hovered(core)) requestOpen(core);
  });
  root.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape' || e.defaultPrevented || state.pinned || state.navPinned) return;
    const active = doc.activeElement;
    if (active instanceof HTMLElement && root.contains(active)) active.blur();
    requestClose(core);
  });
}

/**
 * Follows the told pointer: onto the café opens the bar after the delay;
 * off it, the bar closes after the grace. Over the window's clear parts (a
 * slow hand crossing the corner between the café and the bar) the grace is
 * longer; out of the window, the usual one counts from there.
 */
function followTold(core: PeekCore, told: PointerReport): void {
  const { state } = core;
  if (hovered(core)) {
    state.toldLeaving = false;
    openAfterDelay(core);
    return;
  }
  if (state.openTimer) clearTimeout(state.openTimer);
  state.openTimer = null;
  if (!state.shown) return;
  // The open bar's own recurring check is replaced; a grace already running is kept.
  if (!told.inside) scheduleClose(core);
  else if (!state.toldLeaving) scheduleClose(core, UNSEEN_GRACE_MS);
  state.toldLeaving = true;
}

/** Hooks hover, focus and keys to the state; returns the unhooking. */
export function wireVisibility(core: PeekCore, storeCompact: (on: boolean) => void): () => void {
  const { host, doc, state, view } = core;
  // Once the pointer is told, the page's own pointer events say nothing more.
  const told = (): boolean => !!core.pointer?.current();
  const offTold = core.pointer?.onChange((p) => followTold(core, p)) ?? (() => {});
  const onEnter = (): void => {
    if (!told()) openAfterDelay(core);
  };
  const onLeave = (): void => {
    if (told()) return;
    // Gone from the café: the last move seen there no longer says where the pointer is.
    state.pointerAt = OUTSIDE;
    scheduleClose(core);
  };
  host.addEventListener('pointerenter', onEnter);
  host.addEventListener('pointerleave', onLeave);
  wireFocus(core);

  const onDocKey = (e: KeyboardEvent): void => {
    state.keyboardLast = true;
    state.lastKeyAt = Date.now();
    if (e.key !== 'Tab' || e.defaultPrevented || state.suppressed) return;
    if (isOpen(core)) return;
    // Focus left in the bar after it closed by itself counts as none.
    const active = doc.activeElement;
    if (active && active !== doc.body && !view.root.contains(active)) return;
    requestOpen(core);
  };
  doc.addEventListener('keydown', onDocKey);
  const onDocPointer = (e: Event): void => {
    state.keyboardLast = false;
    closeTipOnPressOutside(core, e);
  };
  doc.addEventListener('pointerdown', onDocPointer, true);
  const onDocMove = (e: PointerEvent): void => {
    if (told()) return;
    const before = state.pointerAt;
    state.pointerAt = { x: e.clientX, y: e.clientY };
    if (state.shown) {
      // Moved where the window lets it through: no leave will follow, so count
      // one now, with a whole grace from here. Where it was before is asked
      // only then: most moves need one mask lookup.
      if (!hovered(core) && (!state.closeTimer || hoveredAt(core, before))) scheduleClose(core, UNSEEN_GRACE_MS);
    } else if (!state.openTimer && !state.suppressed && hovered(core)) {
      // Back on the café after such a move: the web view never saw the pointer
      // leave, so no enter comes either, and the move itself opens the bar.
      openAfterDelay(core);
    }
  };
  doc.addEventListener('pointermove', onDocMove, true);

  view.fold.addEventListener('click', (e) => {
    e.stopPropagation();
    // A click of the pointer (not a key) holds the bar where it happened.
    state.foldedAt = e.detail > 0 ? pointerNow(core) : null;
    state.compactChosen = !state.compactChosen;
    storeCompact(state.compactChosen);
    applyOpenState(core);
  });

  return () => {
    offTold();
    doc.removeEventListener('keydown', onDocKey);
    doc.removeEventListener('pointerdown', onDocPointer, true);
    doc.removeEventListener('pointermove', onDocMove, true);
    host.removeEventListener('pointerenter', onEnter);
    host.removeEventListener('pointerleave', onLeave);
  };
}

export function setSuppressed(core: PeekCore, on: boolean): void {
  const { state } = core;
  state.suppressed = on;
  if (on) {
    state.shown = false;
    closeTip(core);
  } else if (hovered(core)) {
    // A pointer still resting on the café when the drawer closes made no
    // new hover: the bar opens as if it had just arrived.
    state.shown = true;
  }
  applyOpenState(core);
  if (!on && state.shown) scheduleClose(core);
}

export function setPinned(core: PeekCore, on: boolean): void {
  core.state.pinned = on;
  if (!on && !hovered(core)) core.state.shown = false;
  applyOpenState(core);
  if (!on && core.state.shown) scheduleClose(core);
}

export function setNavPinned(core: PeekCore, on: boolean): void {
  const { state } = core;
  state.navPinned = on;
  if (!on) {
    const keep = !state.suppressed && (hovered(core) || focusVisibleInside(core));
    state.shown = keep;
    if (!keep) cancelTimers(core);
  }
  applyOpenState(core);
  if (!on && state.shown) scheduleClose(core);
}
