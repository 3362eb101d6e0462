// The peek bar's tip: one line under the buttons that explains whichever row
// opened it, closing by itself after a while.
import { setAttr, setHidden, setText } from '../dom';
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
  if (core.state.tipOpener === o) setText(core.view.tip, text);
}

/** A press anywhere but on the tip or its row closes it. */
export function closeTipOnPressOutside(core: PeekCore, e: Event): void {
  const opener = core.state.tipOpener;
  if (!opener) return;
  if ((e as Event & { svForwarded?: boolean }).svForwarded) return;
  const t = e.target;
  if (t instanceof Node && (core.view.tip.contains(t) || opener.contains(t))) return;
  closeTip(core);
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
