// The peek bar's tip: one line under the buttons that explains whichever row
// opened it, closing by itself after a while.
import { scrollToShow, setAttr, setHidden, setText } from '../dom';
import type { PeekCore } from './state';

const TIP_LIFE_MS = 9000;

function tipTextOf(o: HTMLElement): string {
  return o.dataset.tip ?? o.title ?? '';
}

export function openTip(core: PeekCore, o: HTMLElement, text?: string): void {
  const { state, view } = core;
  if (state.tipOpener && state.tipOpener !== o) setAttr(state.tipOpener, 'aria-expanded', 'false');
  state.tipOpener = o;
  setAttr(o, 'aria-expanded', 'true');
  setText(view.tip, text ?? tipTextOf(o));
  setHidden(view.tip, false);
  showWhole(core);
  if (state.tipTimer) clearTimeout(state.tipTimer);
  state.tipTimer = setTimeout(() => closeTip(core), TIP_LIFE_MS);
}

export function closeTip(core: PeekCore): void {
  const { state, view } = core;
  if (state.tipTimer) clearTimeout(state.tipTimer);
  state.tipTimer = null;
  if (state.tipOpener) setAttr(state.tipOpener, 'aria-expanded', 'false');
  state.tipOpener = null;
  setHidden(view.tip, true);
}

function toggleTip(core: PeekCore, o: HTMLElement): void {
  if (core.state.tipOpener === o) closeTip(core);
  else openTip(core, o);
}

/** A row's explanation changed: the open tip follows it. */
export function setTip(core: PeekCore, o: HTMLElement, text: string): void {
  if (o.dataset.tip !== text) o.dataset.tip = text;
  if (core.state.tipOpener !== o || core.view.tip.textContent === text) return;
  setText(core.view.tip, text);
  showWhole(core);
}

/**
 * The tip sits at the panel's foot: where the panel scrolls (the strip's
 * short headroom), it scrolls until the tip shows whole.
 */
function showWhole(core: PeekCore): void {
  scrollToShow(core.view.panel, core.view.tip);
}

/**
 * A press outside the bar closes the tip at once. Inside it, a press on the
 * tip or on a row that explains itself leaves the tip to that row's click
 * (which takes it over, or closes it on its own row), and any other press
 * closes it when the press ends: closed at the press, the tip would take its
 * height out of the bar and move what is under the pointer, and the click
 * would land beside what was pressed.
 */
export function closeTipOnPressOutside(core: PeekCore, e: Event): void {
  if (!core.state.tipOpener) return;
  if ((e as Event & { svForwarded?: boolean }).svForwarded) return;
  const t = e.target;
  const { root, tip, openers } = core.view;
  if (!(t instanceof Node) || !root.contains(t)) closeTip(core);
  else if (![tip, ...openers].some((part) => part.contains(t))) closeAtPressEnd(core);
}

function closeAtPressEnd(core: PeekCore): void {
  const doc = core.view.root.ownerDocument;
  const opener = core.state.tipOpener;
  const end = (): void => {
    doc.removeEventListener('pointerup', end, true);
    doc.removeEventListener('pointercancel', end, true);
    if (core.state.tipOpener === opener) closeTip(core);
  };
  doc.addEventListener('pointerup', end, true);
  doc.addEventListener('pointercancel', end, true);
}

export function wireTipOpeners(core: PeekCore): void {
  for (const o of core.view.openers) {
    o.setAttribute('role', 'button');
    o.tabIndex = 0;
    o.setAttribute('aria-expanded', 'false');
    o.addEventListener('click', (e) => {
      e.stopPropagation();
      toggleTip(core, o);
    });
    o.addEventListener('keydown', (e) => {
      if (e.key === 'Enter' || e.key === ' ') {
        e.preventDefault();
        toggleTip(core, o);
      }
    });
  }
}
