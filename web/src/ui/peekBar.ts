// The café's heads-up display: folds out above the game's host element while
// the pointer rests on the café, while keyboard focus is inside it, or while
// the mount pins it. The bottom navigation, when the page has one, lives in
// the same element under the panel.
import { translate } from '../core/i18n';
import type { PointerTruth } from '../core/pointerTruth';
import { currentLocale } from '../core/i18n/locale';
import { PAGE_KEYS, readPageText, writePageText } from '../core/pageStorage';
import type { HudState } from './hud';
import { renderHud } from './peekBar/render';
import { newPeekState, type PeekCore } from './peekBar/state';
import { closeTip, openTip, wireTipOpeners } from './peekBar/tip';
import { buildPeekView } from './peekBar/view';
import {
  applyOpenState,
  cancelTimers,
  setNavPinned,
  setPinned,
  setSuppressed,
  snapPill,
  wireVisibility,
} from './peekBar/visibility';

export interface PeekBarOptions {
  host: HTMLElement;
  nav?: HTMLElement | null;
  onFeed: () => void;
  onEdit: () => void;
  onHistory?: () => void;
  onFocusAction?: () => void;
  /** Whether the window catches the pointer at a page point; the strip lets it through elsewhere. */
  catchesPointer?: (x: number, y: number) => boolean;
  /** Where the pointer really is; hover follows it once it has reported. */
  pointer?: PointerTruth;
}

export interface PeekBar {
  el: HTMLElement;
  update(state: HudState): void;
  setSuppressed(on: boolean): void;
  setPinned(on: boolean): void;
  setNavPinned(on: boolean): void;
  destroy(): void;
}

const readCompact = (): boolean => readPageText(PAGE_KEYS.peekCompact) === '1';

// A private window without storage keeps the choice for this page only.
const storeCompact = (on: boolean): void => void writePageText(PAGE_KEYS.peekCompact, on ? '1' : '0');

function wireButtons(core: PeekCore, options: PeekBarOptions): void {
  const { pill, feed } = core.view;
  const openHistory = (): void => options.onHistory?.();
  if (options.onHistory) {
    pill.setAttribute('role', 'button');
    pill.tabIndex = 0;
    pill.title = translate('peekBar.beanHistory');
    pill.addEventListener('click', openHistory);
    pill.addEventListener('keydown', (e) => {
      if (e.key === 'Enter' || e.key === ' ') {
        e.preventDefault();
        openHistory();
      }
    });
  }
  feed.addEventListener('click', (e) => {
    e.stopPropagation();
    if (core.state.feedReason !== null) openTip(core, feed, core.state.feedReason);
    else options.onFeed();
  });
  pill.addEventListener('animationend', () => pill.classList.remove('is-pulse'));
}

// The navigation's height lifts the panels that open above it, and the panel
// is anchored by its right edge, so any row that changes its width (a new
// text, a web font arriving late) moves the pill: snap it again.
function watchSizes(core: PeekCore, nav: HTMLElement | null | undefined): () => void {
  const { host, win } = core;
  let navFrame = 0;
  let resizeObserver: ResizeObserver | null = null;
  const measureNav = (): void => {
    if (!nav) return;
    const h = `${Math.ceil(nav.getBoundingClientRect().height)}px`;
    if (host.style.getPropertyValue('--sv-nav-h') !== h) host.style.setProperty('--sv-nav-h', h);
  };
  if (nav) {
    navFrame = win?.requestAnimationFrame(measureNav) ?? 0;
    if (win && 'ResizeObserver' in win) {
      resizeObserver = new win.ResizeObserver(measureNav);
      resizeObserver.observe(nav);
    }
  }
  const panelObserver = win && 'ResizeObserver' in win ? new win.ResizeObserver(() => snapPill(core)) : null;
  panelObserver?.observe(core.view.panel, { box: 'border-box' });
  return () => {
    if (navFrame) win?.cancelAnimationFrame(navFrame);
    resizeObserver?.disconnect();
    panelObserver?.disconnect();
  };
}

export function createPeekBar(options: PeekBarOptions): PeekBar {
  const { host, nav } = options;
  const doc = host.ownerDocument;
  const win = doc.defaultView;
  const view = buildPeekView(doc, options);
  const core: PeekCore = {
    host,
    doc,
    win,
    view,
    state: newPeekState(readCompact()),
    catchesPointer: options.catchesPointer,
    pointer: options.pointer,
  };
  const { state } = core;

  wireTipOpeners(core);
  const unwireVisibility = wireVisibility(core, storeCompact);
  wireButtons(core, options);
  const unwatchSizes = watchSizes(core, nav);

  applyOpenState(core);
  host.appendChild(view.root);

  return {
    el: view.root,
    update(hud) {
      if (state.destroyed) return;
      // Every tick brings a record, and while nobody works it is the same
      // record each second: rows written from it again would come out the same.
      const key = `${currentLocale()}\u0000${JSON.stringify(hud)}`;
      if (key === state.renderedKey) return;
      state.renderedKey = key;
      renderHud(core, hud);
      snapPill(core);
    },
    setSuppressed: (on) => setSuppressed(core, on),
    setPinned: (on) => setPinned(core, on),
    setNavPinned(on) {
      if (!nav || state.navPinned === on) return;
      setNavPinned(core, on);
    },
    destroy() {
      state.destroyed = true;
      cancelTimers(core);
      closeTip(core);
      unwatchSizes();
      unwireVisibility();
      view.root.remove();
    },
  };
}
