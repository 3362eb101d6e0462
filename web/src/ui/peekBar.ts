// The café's heads-up display: folds out above the game's host element while
// the pointer rests on the café, while keyboard focus is inside it, or while
// the shell pins it. The bottom navigation, when the page has one, lives in
// the same element under the panel.
import { formatDuration, translate } from '../core/i18n';
import { FOCUS_RETURN_EVENT } from './modalStack';
import { ensureStyle, make, makeButton, NOTCH_2, setAttr, setClass, setHidden, setText } from './dom';
import { statusTip, type HudState } from './hud';
import { pixelMapRects, pixelSvg, setPixelText, snapToDevicePixels } from './pixelText';

export const PEEK_COMPACT_KEY = 'sorvane.peekCompact';
const OPEN_DELAY_MS = 300;
const CLOSE_GRACE_MS = 700;
const TIP_LIFE_MS = 9000;

export interface PeekBarOptions {
  host: HTMLElement;
  nav?: HTMLElement | null;
  onFeed: () => void;
  onEdit: () => void;
  onHistory?: () => void;
  onFocusAction?: () => void;
}

export interface PeekBar {
  el: HTMLElement;
  update(state: HudState): void;
  setSuppressed(on: boolean): void;
  setPinned(on: boolean): void;
  setNavPinned(on: boolean): void;
  destroy(): void;
}

function readCompact(win: Window | null): boolean {
  try {
    return win?.localStorage.getItem(PEEK_COMPACT_KEY) === '1';
  } catch {
    return false;
  }
}

function storeCompact(win: Window | null, on: boolean): void {
  try {
    win?.localStorage.setItem(PEEK_COMPACT_KEY, on ? '1' : '0');
  } catch {
    // A private window without storage keeps the choice for this page only.
  }
}

const FLAME_OUTER = [
  [3, 0, 1, 1],
  [3, 1, 2, 1],
  [2, 2, 3, 1],
  [2, 3, 4, 1],
  [1, 4, 5, 1],
  [1, 5, 6, 1],
  [0, 6, 8, 3],
  [1, 9, 6, 1],
];
const FLAME_INNER = [
  [3, 5, 1, 1],
  [3, 6, 2, 2],
  [2, 7, 4, 2],
];

// A coffee bean with its S-shaped seam, in the pill's two sizes.
const BEAN_SMALL = ['..111.', '.11111', '11.111', '11.111', '111.11', '111.11', '11111.', '.111..'];
const BEAN_LARGE = [
  '...111..',
  '..11111.',
  '.11.1111',
  '11.11111',
  '11.11111',
  '111.1111',
  '111.1111',
  '1111.11.',
  '.111111.',
  '..111...',
];

function beanIcon(doc: Document, rows: readonly string[], className: string): SVGSVGElement {
  return pixelSvg(doc, rows[0]!.length, rows.length, pixelMapRects(rows), className);
}

function flameIcon(doc: Document): SVGSVGElement {
  const NS = 'http://www.w3.org/2000/svg';
  const svg = doc.createElementNS(NS, 'svg');
  svg.setAttribute('viewBox', '0 0 8 10');
  svg.setAttribute('width', '10');
  svg.setAttribute('height', '12');
  svg.setAttribute('shape-rendering', 'crispEdges');
  svg.setAttribute('aria-hidden', 'true');
  svg.classList.add('sv-peek__flame');
  for (const [cls, list] of [
    ['out', FLAME_OUTER],
    ['in', FLAME_INNER],
  ] as const) {
    for (const [x, y, w, h] of list) {
      const r = doc.createElementNS(NS, 'rect');
      r.setAttribute('class', cls);
      r.setAttribute('x', String(x));
      r.setAttribute('y', String(y));
      r.setAttribute('width', String(w));
      r.setAttribute('height', String(h));
      svg.appendChild(r);
    }
  }
  return svg;
}

const PILL_CUT =
  'polygon(0 4px, 2px 4px, 2px 2px, 4px 2px, 4px 0, calc(100% - 4px) 0, calc(100% - 4px) 2px, calc(100% - 2px) 2px, calc(100% - 2px) 4px, 100% 4px, 100% calc(100% - 4px), calc(100% - 2px) calc(100% - 4px), calc(100% - 2px) calc(100% - 2px), calc(100% - 4px) calc(100% - 2px), calc(100% - 4px) 100%, 4px 100%, 4px calc(100% - 2px), 2px calc(100% - 2px), 2px calc(100% - 4px), 0 calc(100% - 4px))';

const PEEK_CSS = `
.sv-peek { position: absolute; right: 0; bottom: 100%; padding-bottom: 4px; display: flex; flex-direction: column; align-items: flex-end;
  opacity: 0; pointer-events: none; visibility: hidden; transform: translateY(2px); z-index: 10;
  transition: opacity 120ms steps(3), transform 120ms steps(2), visibility 0s linear 120ms; font-family: var(--font-body); }
.sv-peek.is-open { display: flex; opacity: 1; pointer-events: auto; visibility: visible; transform: none; transition: opacity 120ms steps(3), transform 120ms steps(2); }
.sv-peek__panel { box-sizing: border-box; width: max-content; max-width: min(340px, calc(100vw - 16px)); padding: 8px 10px;
  background: var(--surface); color: var(--on-surface); border: 2px solid var(--outline); clip-path: ${NOTCH_2};
  display: flex; flex-direction: column; flex-wrap: nowrap; align-items: stretch; gap: 4px; font-size: 12px; line-height: 16px; /* whole pixels: the pill sits on the grid */
  text-align: left; box-shadow: none; }
.sv-peek.is-nav-only .sv-peek__panel { display: none; }
.sv-peek__head { display: flex; align-items: center; gap: 8px; }
.sv-pill { display: inline-flex; align-items: center; gap: 5px; height: 24px; padding: 0 8px; background: var(--bean); color: var(--on-bean);
  clip-path: ${PILL_CUT}; font: 600 18px/1 var(--font-pixel); font-variant-numeric: tabular-nums; border: 0; cursor: default; }
.sv-pill[role="button"] { cursor: pointer; }
.sv-pill:focus-visible { outline: 2px solid var(--focus-ring); outline-offset: 1px; }
.sv-pill__icon { width: 6px; height: 8px; fill: var(--on-bean); flex: none; }
.sv-pill__icon--large { display: none; width: 8px; height: 10px; }
.sv-pill__unit { font: 600 12px/1 var(--font-body); }
.sv-pill.is-pulse { animation: sv-pill-pulse 420ms steps(5) 1; }
@keyframes sv-pill-pulse { 0% { transform: none; filter: none; } 35% { transform: translateY(-2px); filter: brightness(1.3); } 100% { transform: none; filter: none; } }
.sv-peek__status { display: inline-flex; align-items: center; gap: 5px; font-weight: 700; }
.sv-peek__dot { width: 8px; height: 8px; background: var(--disabled); flex: none; }
.sv-peek__status[data-tone="brewing"] .sv-peek__dot { background: var(--success); }
.sv-peek__status[data-tone="session"] .sv-peek__dot { background: var(--info); }
.sv-peek__status[data-tone="capped"] .sv-peek__dot { background: var(--warning); }
.sv-peek__status[data-tone="paused"] .sv-peek__dot { background: var(--disabled); }
.sv-peek__status[data-tone="idle"] .sv-peek__statusText { color: var(--on-surface-muted); }
.sv-peek .sv-peek__fold { min-width: 0; min-height: 0; margin-left: auto; width: 22px; height: 22px; padding: 0; border: 2px solid var(--outline); background: var(--surface-alt);
  color: var(--on-surface); font: 600 12px/1 var(--font-pixel); cursor: pointer; }
.sv-peek__streak { display: flex; align-items: center; gap: 6px; }
.sv-peek__flame .out { fill: var(--warning); }
.sv-peek__flame .in { fill: var(--primary); }
.sv-peek__streak[data-tone="cooling"] .sv-peek__flame .out { fill: var(--disabled); }
.sv-peek__streak[data-tone="cooling"] .sv-peek__flame .in { fill: var(--on-surface-muted); }
.sv-peek__next { color: var(--on-surface-muted); }
.sv-peek__meta { display: flex; gap: 4px; color: var(--on-surface-muted); flex-wrap: wrap; }
.sv-peek__hour[data-full="true"] { color: var(--on-surface); }
.sv-peek__line { color: var(--on-surface); }
.sv-peek__info { cursor: pointer; }
.sv-peek__info:focus-visible { outline: 2px solid var(--focus-ring); outline-offset: 1px; }
.sv-peek__btns { display: flex; gap: 6px; justify-content: flex-end; }
.sv-peek .sv-peek__btn { min-width: 0; min-height: 26px; padding: 2px 10px; border: 2px solid var(--outline); background: var(--primary); color: var(--on-primary);
  font: 500 14px/1 var(--font-pixel); cursor: pointer; }
.sv-peek .sv-peek__btn:active { transform: translateY(1px); }
.sv-peek .sv-peek__btn.is-disabled { background: var(--disabled); color: var(--on-disabled); cursor: default; }
.sv-peek .sv-peek__btn--edit, .sv-peek .sv-peek__btn--history { background: var(--surface-alt); color: var(--on-surface); }
.sv-peek__tip { padding: 6px 8px; background: var(--surface-sunk); border: 2px solid var(--outline); font-size: 12px; }
.sv-peek .sv-peek__focus { min-width: 0; min-height: 0; align-self: flex-end; padding: 0; border: 0; background: none; color: var(--on-surface); text-decoration: underline; cursor: pointer; font: inherit; }
.sv-peek.is-compact .sv-peek__panel > :not(.sv-peek__head) { display: none; }
.sv-peek.is-compact .sv-pill__unit, .sv-peek.is-compact .sv-peek__statusText { display: none; }
.sv-peek.is-compact .sv-pill { height: 28px; font-size: 22px; }
.sv-peek.is-compact .sv-pill__icon:not(.sv-pill__icon--large) { display: none; }
.sv-peek.is-compact .sv-pill__icon--large { display: block; }
.sv-peek [hidden] { display: none !important; }
:root.sv-calm .sv-peek, :root.sv-calm .sv-peek.is-open { transform: none; }
:root.sv-calm .sv-pill.is-pulse { animation: sv-pill-flash 420ms steps(2) 1; }
@keyframes sv-pill-flash { 50% { filter: brightness(1.3); } }
@media (prefers-reduced-motion: reduce) {
  .sv-peek, .sv-peek.is-open { transform: none; transition: opacity 1ms, visibility 0s; }
  .sv-pill.is-pulse { animation: sv-pill-flash 420ms steps(2) 1; }
}
:root.sv-large-text .sv-peek__panel { zoom: var(--sv-text-scale, 1); max-width: calc(min(340px, calc(100vw - 16px)) / var(--sv-text-scale, 1)); }
@media (pointer: coarse) {
  .sv-peek__info { min-height: 24px; display: inline-flex; align-items: center; }
  .sv-peek__fold { width: 32px; height: 32px; position: relative; }
  .sv-peek__fold::after { content: ''; position: absolute; inset: -6px; }
}
`;

export function createPeekBar(options: PeekBarOptions): PeekBar {
  const { host, nav } = options;
  const doc = host.ownerDocument;
  const win = doc.defaultView;
  ensureStyle(doc, 'sv-peek-style', PEEK_CSS);

  const root = make(doc, 'div', 'sv-peek');
  root.setAttribute('role', 'toolbar');
  root.setAttribute('aria-label', translate('peekBar.label'));
  root.setAttribute('data-hit-bridge', '');
  const panel = make(doc, 'div', 'sv-peek__panel');
  root.appendChild(panel);

  // Head: pill, status, fold.
  const head = make(doc, 'div', 'sv-peek__head');
  const pill = make(doc, 'div', 'sv-pill');
  const pillNum = make(doc, 'span', 'sv-pill__num', '0');
  const pillUnit = make(doc, 'span', 'sv-pill__unit');
  pill.append(
    beanIcon(doc, BEAN_SMALL, 'sv-pill__icon'),
    beanIcon(doc, BEAN_LARGE, 'sv-pill__icon sv-pill__icon--large'),
    pillNum,
    pillUnit,
  );
  const status = make(doc, 'div', 'sv-peek__status sv-peek__info');
  const dot = make(doc, 'span', 'sv-peek__dot');
  const statusText = make(doc, 'span', 'sv-peek__statusText');
  status.append(dot, statusText);
  const fold = makeButton(doc, 'sv-peek__fold');
  head.append(pill, status, fold);

  const streakRow = make(doc, 'div', 'sv-peek__streak sv-peek__info');
  const streakText = make(doc, 'span', 'sv-peek__streakText');
  const streakNext = make(doc, 'span', 'sv-peek__next');
  streakRow.append(flameIcon(doc), streakText, streakNext);

  const meta = make(doc, 'div', 'sv-peek__meta');
  const hourLine = make(doc, 'span', 'sv-peek__hour sv-peek__info');
  const sep = make(doc, 'span', 'sv-peek__sep', '·');
  const todayLine = make(doc, 'span', 'sv-peek__today');
  meta.append(hourLine, sep, todayLine);

  const intentionLine = make(doc, 'div', 'sv-peek__line sv-peek__intention');
  const growthLine = make(doc, 'div', 'sv-peek__line sv-peek__growth sv-peek__info');
  const errandLine = make(doc, 'div', 'sv-peek__line sv-peek__errand sv-peek__info');
  const regularLine = make(doc, 'div', 'sv-peek__line sv-peek__regular');

  const btns = make(doc, 'div', 'sv-peek__btns');
  const feed = makeButton(doc, 'sv-peek__btn sv-peek__btn--feed', translate('peekBar.feed'));
  btns.appendChild(feed);
  let shopBtn: HTMLButtonElement | null = null;
  if (!nav) {
    shopBtn = makeButton(doc, 'sv-peek__btn sv-peek__btn--edit', translate('peekBar.shop'));
    shopBtn.addEventListener('click', () => options.onEdit());
    btns.appendChild(shopBtn);
    if (options.onHistory) {
      const hist = makeButton(doc, 'sv-peek__btn sv-peek__btn--history', translate('peekBar.history'));
      hist.title = translate('peekBar.historyTitle');
      hist.addEventListener('click', () => options.onHistory?.());
      btns.appendChild(hist);
    }
  }
  const tip = make(doc, 'div', 'sv-peek__tip');
  tip.setAttribute('role', 'status');
  tip.hidden = true;
  let focusLink: HTMLButtonElement | null = null;
  if (options.onFocusAction) {
    focusLink = makeButton(doc, 'sv-peek__focus');
    focusLink.hidden = true;
    focusLink.addEventListener('click', () => options.onFocusAction?.());
  }
  panel.append(head, streakRow, meta, intentionLine, growthLine, errandLine, regularLine, btns, tip);
  if (focusLink) panel.appendChild(focusLink);
  if (nav) root.appendChild(nav);
  for (const n of [streakRow, meta, intentionLine, growthLine, errandLine, regularLine, status, hourLine]) n.hidden = true;

  growthLine.dataset.tip = translate('peekBar.growthTip');
  streakRow.dataset.tip = translate('peekBar.streakTip');

  // ---- state ----
  let shown = false;
  let suppressed = false;
  let pinned = false;
  let navPinned = false;
  let compactChosen = readCompact(win);
  let prevBeans: number | null = null;
  let tipOpener: HTMLElement | null = null;
  let tipTimer: ReturnType<typeof setTimeout> | null = null;
  let openTimer: ReturnType<typeof setTimeout> | null = null;
  let closeTimer: ReturnType<typeof setTimeout> | null = null;
  let feedReason: string | null = null;
  let destroyed = false;

  const openers = [status, hourLine, growthLine, errandLine, streakRow];
  for (const o of openers) {
    o.setAttribute('role', 'button');
    o.tabIndex = 0;
    o.setAttribute('aria-expanded', 'false');
    o.addEventListener('click', (e) => {
      e.stopPropagation();
      toggleTip(o);
    });
    o.addEventListener('keydown', (e) => {
      if (e.key === 'Enter' || e.key === ' ') {
        e.preventDefault();
        toggleTip(o);
      }
    });
  }

  function tipTextOf(o: HTMLElement): string {
    return o.dataset.tip ?? o.title ?? '';
  }

  function openTip(o: HTMLElement, text?: string): void {
    if (tipOpener && tipOpener !== o) setAttr(tipOpener, 'aria-expanded', 'false');
    tipOpener = o;
    setAttr(o, 'aria-expanded', 'true');
    setText(tip, text ?? tipTextOf(o));
    setHidden(tip, false);
    if (tipTimer) clearTimeout(tipTimer);
    tipTimer = setTimeout(closeTip, TIP_LIFE_MS);
  }

  function closeTip(): void {
    if (tipTimer) clearTimeout(tipTimer);
    tipTimer = null;
    if (tipOpener) setAttr(tipOpener, 'aria-expanded', 'false');
    tipOpener = null;
    setHidden(tip, true);
  }

  function toggleTip(o: HTMLElement): void {
    if (tipOpener === o) closeTip();
    else openTip(o);
  }

  function setTip(o: HTMLElement, text: string): void {
    if (o.dataset.tip !== text) o.dataset.tip = text;
    if (tipOpener === o) setText(tip, text);
  }

  function hovered(): boolean {
    try {
      return host.matches(':hover');
    } catch {
      return false;
    }
  }

  function focusVisibleInside(): boolean {
    const active = doc.activeElement;
    if (!active || !root.contains(active)) return false;
    try {
      return active.matches(':focus-visible');
    } catch {
      return true;
    }
  }

  function apply(): void {
    const open = pinned || (shown && !suppressed) || navPinned;
    const navOnly = navPinned && !pinned;
    const compact = compactChosen && !pinned;
    const wasOpen = root.classList.contains('is-open');
    setClass(root, 'is-open', open);
    setClass(root, 'is-nav-only', navOnly);
    setClass(root, 'is-compact', compact);
    if ((wasOpen && !open) || navOnly || compact) closeTip();
    setText(fold, compact ? '▾' : '▴');
    const foldLabel = translate(compact ? 'peekBar.unfold' : 'peekBar.fold');
    setAttr(fold, 'title', foldLabel);
    setAttr(fold, 'aria-label', foldLabel);
    setAttr(fold, 'aria-expanded', compact ? 'false' : 'true');
    snapPill();
  }

  // The bar's width follows its texts, so the pill's digits are put back on
  // the device grid whenever the bar opens or its texts change.
  function snapPill(): void {
    const art = pillNum.querySelector('svg');
    if (art && root.classList.contains('is-open')) snapToDevicePixels(art);
  }

  function requestOpen(): void {
    if (suppressed && !pinned) return;
    shown = true;
    apply();
  }

  function requestClose(): void {
    if (pinned) return;
    shown = false;
    closeTip();
    apply();
  }

  function cancelTimers(): void {
    if (openTimer) clearTimeout(openTimer);
    if (closeTimer) clearTimeout(closeTimer);
    openTimer = closeTimer = null;
  }

  function scheduleClose(): void {
    if (openTimer) clearTimeout(openTimer);
    openTimer = null;
    if (closeTimer) clearTimeout(closeTimer);
    closeTimer = setTimeout(() => {
      closeTimer = null;
      // Focus left behind by a click does not hold the bar open; keyboard focus does.
      if (!hovered() && !focusVisibleInside()) requestClose();
    }, CLOSE_GRACE_MS);
  }

  const onEnter = (): void => {
    if (closeTimer) clearTimeout(closeTimer);
    closeTimer = null;
    if (root.classList.contains('is-open') && shown) return;
    if (openTimer) return;
    openTimer = setTimeout(() => {
      openTimer = null;
      requestOpen();
    }, OPEN_DELAY_MS);
  };
  host.addEventListener('pointerenter', onEnter);
  host.addEventListener('pointerleave', scheduleClose);

  // Whether the last input was a key: focus a closing panel hands back to the
  // bar opens it only then, or while the pointer rests on the café.
  let keyboardLast = false;
  const wantsFocusOpen = (): boolean => keyboardLast || hovered() || root.classList.contains('is-open');
  root.addEventListener('focusin', () => {
    cancelTimers();
    if (wantsFocusOpen()) requestOpen();
  });
  root.addEventListener('focusout', (e) => {
    if (e.relatedTarget instanceof Node && root.contains(e.relatedTarget)) return;
    scheduleClose();
  });
  root.addEventListener(FOCUS_RETURN_EVENT, () => {
    if (keyboardLast || hovered()) requestOpen();
  });
  root.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape' || e.defaultPrevented || pinned || navPinned) return;
    const active = doc.activeElement;
    if (active instanceof HTMLElement && root.contains(active)) active.blur();
    requestClose();
  });

  const onDocKey = (e: KeyboardEvent): void => {
    keyboardLast = true;
    if (e.key !== 'Tab' || e.defaultPrevented || suppressed) return;
    if (root.classList.contains('is-open')) return;
    const active = doc.activeElement;
    if (active && active !== doc.body) return;
    requestOpen();
  };
  doc.addEventListener('keydown', onDocKey);

  const onDocPointer = (e: Event): void => {
    keyboardLast = false;
    if (!tipOpener) return;
    if ((e as Event & { svForwarded?: boolean }).svForwarded) return;
    const t = e.target;
    if (t instanceof Node && (tip.contains(t) || tipOpener.contains(t))) return;
    closeTip();
  };
  doc.addEventListener('pointerdown', onDocPointer, true);

  fold.addEventListener('click', (e) => {
    e.stopPropagation();
    compactChosen = !compactChosen;
    storeCompact(win, compactChosen);
    apply();
  });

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
    if (feedReason !== null) openTip(feed, feedReason);
    else options.onFeed();
  });
  pill.addEventListener('animationend', () => pill.classList.remove('is-pulse'));

  // The navigation's height lifts the panels that open above it.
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
  // The panel is anchored by its right edge, so any row that changes its
  // width (a new text, a web font arriving late) moves the pill: snap again.
  const panelObserver = win && 'ResizeObserver' in win ? new win.ResizeObserver(snapPill) : null;
  panelObserver?.observe(panel, { box: 'border-box' });

  apply();
  host.appendChild(root);

  return {
    el: root,
    update(state) {
      if (destroyed) return;
      if (prevBeans !== null && state.beans > prevBeans) {
        pill.classList.remove('is-pulse');
        void pill.offsetWidth;
        pill.classList.add('is-pulse');
      }
      prevBeans = state.beans;
      setPixelText(pillNum, String(Math.floor(state.beans)));
      setText(
        pillUnit,
        state.earnings || state.beans > 0 ? translate('peekBar.beanUnit', { n: state.beans }) : translate('peekBar.beanUnitZero'),
      );
      setText(todayLine, translate('peekBar.today', { time: formatDuration(state.todayFocusSeconds) }));

      const e = state.earnings;
      setHidden(status, !e);
      setHidden(hourLine, !e);
      setHidden(sep, !e);
      if (e) {
        setAttr(status, 'data-tone', e.status.tone);
        setText(statusText, e.status.text);
        setTip(status, statusTip(e.status.tone, e.cap));
        const beans = Math.min(e.cap, Math.max(0, e.beansThisHour));
        setText(hourLine, translate('peekBar.hourLine', { beans, cap: e.cap }));
        setTip(hourLine, translate('peekBar.hourTip', { cap: e.cap }));
        setAttr(hourLine, 'data-full', beans >= e.cap ? 'true' : null);
      }
      setHidden(meta, false);

      const streak = e ? state.streak : null;
      setHidden(streakRow, !streak);
      if (streak) {
        setText(streakText, streak.text);
        setText(streakNext, streak.next);
        setAttr(streakRow, 'data-tone', streak.tone);
      }
      for (const [line, text] of [
        [growthLine, state.growth],
        [regularLine, state.regular],
        [intentionLine, state.intention],
      ] as const) {
        setHidden(line, text === null);
        if (text !== null) setText(line, text);
      }
      setHidden(errandLine, state.errand === null);
      if (state.errand) {
        setText(errandLine, state.errand.text);
        setTip(errandLine, state.errand.tip);
      }
      if (focusLink) {
        setHidden(focusLink, state.focusAction === null);
        if (state.focusAction) {
          setText(focusLink, state.focusAction.label);
          setAttr(focusLink, 'title', state.focusAction.title);
        }
      }
      const reason = state.canFeed ? null : (state.feedBlocked ?? translate('peekBar.notEnoughBeans'));
      feedReason = reason;
      setAttr(feed, 'aria-disabled', reason === null ? 'false' : 'true');
      setClass(feed, 'is-disabled', reason !== null);
      setAttr(feed, 'title', reason ?? translate('peekBar.feedTitle'));
      if (tipOpener === feed) {
        if (reason === null) closeTip();
        else setText(tip, reason);
      }
      snapPill();
    },
    setSuppressed(on) {
      suppressed = on;
      if (on) {
        shown = false;
        closeTip();
      } else if (hovered()) {
        // A pointer still resting on the café when the drawer closes made no
        // new hover: the bar opens as if it had just arrived.
        shown = true;
      }
      apply();
    },
    setPinned(on) {
      pinned = on;
      if (!on && !hovered()) shown = false;
      apply();
    },
    setNavPinned(on) {
      if (!nav || navPinned === on) return;
      navPinned = on;
      if (!on) {
        const keep = !suppressed && (hovered() || focusVisibleInside());
        shown = keep;
        if (!keep) cancelTimers();
      }
      apply();
    },
    destroy() {
      destroyed = true;
      cancelTimers();
      closeTip();
      if (navFrame) win?.cancelAnimationFrame(navFrame);
      resizeObserver?.disconnect();
      panelObserver?.disconnect();
      doc.removeEventListener('keydown', onDocKey);
      doc.removeEventListener('pointerdown', onDocPointer, true);
      host.removeEventListener('pointerenter', onEnter);
      host.removeEventListener('pointerleave', scheduleClose);
      root.remove();
    },
  };
}

/** The bean pill of a bar, for the tour's first step. */
/** @public The panels that land next (codex, settings, receipt, style) read it. */
export function beanPill(bar: PeekBar): HTMLElement | null {
  return bar.el.querySelector<HTMLElement>('.sv-pill');
}
