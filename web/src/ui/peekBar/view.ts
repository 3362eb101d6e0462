// The peek bar's look and its elements: the style sheet, the pixel icons and
// the one DOM build every other part of the bar works over.
import { PHRASE_SEPARATOR, translate } from '../../core/i18n';
import { ensureStyle, make, makeButton, NOTCH_2 } from '../dom';
import { BEAN_SMALL, pixelMapRects, pixelSvg } from '../pixelText';
import { pixelPath, pixelSvgRoot, type GridRect } from '../pixelSvg';

const FLAME_OUTER: readonly GridRect[] = [
  [3, 0, 1, 1],
  [3, 1, 2, 1],
  [2, 2, 3, 1],
  [2, 3, 4, 1],
  [1, 4, 5, 1],
  [1, 5, 6, 1],
  [0, 6, 8, 3],
  [1, 9, 6, 1],
];
const FLAME_INNER: readonly GridRect[] = [
  [3, 5, 1, 1],
  [3, 6, 2, 2],
  [2, 7, 4, 2],
];

// The coffee bean in the pill's larger size.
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
  const svg = pixelSvgRoot(doc, 8, 10, 'sv-peek__flame', [10, 12]);
  svg.append(pixelPath(doc, FLAME_OUTER, 'out'), pixelPath(doc, FLAME_INNER, 'in'));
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
.sv-peek__streak { display: flex; flex-wrap: wrap; align-items: center; gap: 0 6px; }
/* The flame and the streak's words are one item: a long text wraps beside the flame instead of leaving it alone on a line. */
.sv-peek__streakLead { display: flex; align-items: center; gap: 6px; min-width: 0; max-width: 100%; }
.sv-peek__flame { flex: none; }
.sv-peek__streakText, .sv-peek__next { min-width: 0; max-width: 100%; }
.sv-peek__phrase { white-space: nowrap; }
.sv-peek__flame .out { fill: var(--warning); }
.sv-peek__flame .in { fill: var(--primary); }
.sv-peek__streak[data-tone="cooling"] .sv-peek__flame .out { fill: var(--disabled); }
.sv-peek__streak[data-tone="cooling"] .sv-peek__flame .in { fill: var(--on-surface-muted); }
.sv-peek__next { color: var(--on-surface-muted); }
/* Inline text, not flex items: the separator's no-break space holds it to the figure after it. */
.sv-peek__meta { color: var(--on-surface-muted); }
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
.sv-peek .sv-peek__btn:focus-visible, .sv-peek .sv-peek__fold:focus-visible { outline: 2px solid var(--focus-ring); outline-offset: 2px; }
/* The tip wraps in the width the rows give the bar, never widening it: a wider bar would move the rows, right-aligned,
   from under the pointer as a tip opens, and off it as the tip closes. */
.sv-peek__tip { contain: inline-size; padding: 6px 8px; background: var(--surface-sunk); border: 2px solid var(--outline); font-size: 12px; }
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

/** Every element of the bar the behaviour and the rendering touch. */
export interface PeekView {
  root: HTMLElement;
  panel: HTMLElement;
  pill: HTMLElement;
  pillNum: HTMLElement;
  pillUnit: HTMLElement;
  status: HTMLElement;
  statusText: HTMLElement;
  fold: HTMLButtonElement;
  streakRow: HTMLElement;
  streakText: HTMLElement;
  streakNext: HTMLElement;
  meta: HTMLElement;
  hourLine: HTMLElement;
  sep: HTMLElement;
  todayLine: HTMLElement;
  intentionLine: HTMLElement;
  growthLine: HTMLElement;
  errandLine: HTMLElement;
  regularLine: HTMLElement;
  feed: HTMLButtonElement;
  tip: HTMLElement;
  focusLink: HTMLButtonElement | null;
  /** The rows that explain themselves in the tip when clicked. */
  openers: HTMLElement[];
}

export interface PeekViewOptions {
  nav?: HTMLElement | null;
  onEdit: () => void;
  onHistory?: () => void;
  onFocusAction?: () => void;
}

function buildHead(doc: Document): Pick<PeekView, 'pill' | 'pillNum' | 'pillUnit' | 'status' | 'statusText' | 'fold'> & {
  head: HTMLElement;
} {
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
  return { head, pill, pillNum, pillUnit, status, statusText, fold };
}

// Without a navigation the bar carries the shop and history buttons itself.
function buildButtons(doc: Document, options: PeekViewOptions): { btns: HTMLElement; feed: HTMLButtonElement } {
  const btns = make(doc, 'div', 'sv-peek__btns');
  const feed = makeButton(doc, 'sv-peek__btn sv-peek__btn--feed', translate('peekBar.feed'));
  btns.appendChild(feed);
  if (!options.nav) {
    const shopBtn = makeButton(doc, 'sv-peek__btn sv-peek__btn--edit', translate('peekBar.shop'));
    shopBtn.addEventListener('click', () => options.onEdit());
    btns.appendChild(shopBtn);
    if (options.onHistory) {
      const hist = makeButton(doc, 'sv-peek__btn sv-peek__btn--history', translate('peekBar.history'));
      hist.title = translate('peekBar.historyTitle');
      hist.addEventListener('click', () => options.onHistory?.());
      btns.appendChild(hist);
    }
  }
  return { btns, feed };
}

export function buildPeekView(doc: Document, options: PeekViewOptions): PeekView {
  ensureStyle(doc, 'sv-peek-style', PEEK_CSS);
  const root = make(doc, 'div', 'sv-peek');
  // Catches the mouse while open (the hit mask skips it closed).
  root.setAttribute('data-hit-solid', '');
  root.setAttribute('role', 'toolbar');
  root.setAttribute('aria-label', translate('peekBar.label'));
  root.setAttribute('data-hit-bridge', '');
  const panel = make(doc, 'div', 'sv-peek__panel');
  root.appendChild(panel);

  const { head, ...headParts } = buildHead(doc);

  const streakRow = make(doc, 'div', 'sv-peek__streak sv-peek__info');
  const streakLead = make(doc, 'span', 'sv-peek__streakLead');
  const streakText = make(doc, 'span', 'sv-peek__streakText');
  const streakNext = make(doc, 'span', 'sv-peek__next');
  streakLead.append(flameIcon(doc), streakText);
  streakRow.append(streakLead, streakNext);

  const meta = make(doc, 'div', 'sv-peek__meta');
  const hourLine = make(doc, 'span', 'sv-peek__hour sv-peek__info');
  const sep = make(doc, 'span', 'sv-peek__sep', PHRASE_SEPARATOR);
  const todayLine = make(doc, 'span', 'sv-peek__today');
  meta.append(hourLine, sep, todayLine);

  const intentionLine = make(doc, 'div', 'sv-peek__line sv-peek__intention');
  const growthLine = make(doc, 'div', 'sv-peek__line sv-peek__growth sv-peek__info');
  const errandLine = make(doc, 'div', 'sv-peek__line sv-peek__errand sv-peek__info');
  const regularLine = make(doc, 'div', 'sv-peek__line sv-peek__regular');

  const { btns, feed } = buildButtons(doc, options);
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
  if (options.nav) root.appendChild(options.nav);
  const { status } = headParts;
  for (const n of [streakRow, meta, intentionLine, growthLine, errandLine, regularLine, status, hourLine]) n.hidden = true;

  growthLine.dataset.tip = translate('peekBar.growthTip');
  streakRow.dataset.tip = translate('peekBar.streakTip');

  return {
    root,
    panel,
    ...headParts,
    streakRow,
    streakText,
    streakNext,
    meta,
    hourLine,
    sep,
    todayLine,
    intentionLine,
    growthLine,
    errandLine,
    regularLine,
    feed,
    tip,
    focusLink,
    openers: [status, hourLine, growthLine, errandLine, streakRow],
  };
}
