// Where the beans came from and where they went: four totals, a bar chart by
// hour, day or month with the focus time of each bar, and the ledger of
// purchases, sales, treats and gifts, newest first. It reads the save once
// when it opens.
import { formatDate, formatNumber, PHRASE_SEPARATOR, translate } from '../core/i18n';
import { createDoneButton, giveFocusBack } from './modalStack';
import { axisMax, beanStats, formatFocusTime, historySeries, ledgerNewestFirst, type HistoryBar } from '../game/rules/economy';
import type { DeepReadonly, Transactions, TxEntry } from '../game/save';
import { dialogPanel, ensureStyle, focusQuietly, make, makeButton, NOTCH_2, noHover, setAttr, setText } from './dom';
import { lowerIntoCafe } from './cafeDrop';
import { FLOAT_MARGIN, keepInViewport } from './firstRun';
import { setPixelText } from './pixelText';

export type HistoryRange = 'day' | 'week' | 'month';
const RANGES: readonly HistoryRange[] = ['day', 'week', 'month'];
const LIST_MAX = 180;
const LIST_FLOOR = 64;
/** The margin at the window's top that the ledger's fitting keeps. */
const TOP_MARGIN = 4;

export interface HistoryPanelOptions {
  now?: () => number;
  onClose?: () => void;
  onShare?: () => void;
  paper?: { label: string; note: string; onOpen: () => void };
}

const touchDevice = noHover();

export const PANEL_WRAP_CSS = `
.sv-hist-wrap, .sv-help-wrap { position: absolute; right: 0; bottom: calc(100% + 4px + var(--sv-nav-h, 0px) / var(--sv-text-scale, 1)); z-index: 20;
  width: 380px; max-width: calc(100vw - 16px); }
/* Help opens over whatever panel stays up under it (the cats, the souvenir shelf). */
.sv-help-wrap { z-index: 22; }
:root.sv-large-text .sv-hist-wrap, :root.sv-large-text .sv-help-wrap { zoom: var(--sv-text-scale, 1); max-width: calc((100vw - 16px) / var(--sv-text-scale, 1)); }
:root.sv-large-text .sv-hist-wrap > *, :root.sv-large-text .sv-help-wrap > * { max-width: 100%; }
.sv-done { flex: none; min-width: 56px; min-height: 26px; margin-left: auto; padding: 0 10px; border: 2px solid var(--outline); background: var(--surface-alt);
  color: var(--on-surface); font: 500 16px/1 var(--font-pixel); cursor: pointer; }
.sv-done:focus-visible { outline: 2px solid var(--focus-ring); outline-offset: 1px; }
@media (pointer: coarse) { .sv-done { min-width: 64px; min-height: 44px; } }
`;

const HIST_CSS = `
.sv-hist { box-sizing: border-box; width: 100%; padding: 10px 12px; background: var(--surface); color: var(--on-surface); border: 2px solid var(--outline);
  clip-path: ${NOTCH_2}; font: 600 12px/1.35 var(--font-body); display: flex; flex-direction: column; gap: 8px; outline: none; }
/* The title gives way first, then the buttons take a row of their own: a long title and share label (French, Larger text) never push Done out. */
.sv-hist__head { display: flex; flex-wrap: wrap; align-items: center; gap: 4px 8px; }
.sv-hist__title { margin: 0; font: 600 18px/1.1 var(--font-pixel); }
.sv-hist__share { padding: 2px 8px; min-height: 26px; border: 2px solid var(--outline); background: var(--primary); color: var(--on-primary); font: 500 14px/1 var(--font-pixel); cursor: pointer; }
.sv-hist__head .sv-hist__title { flex: 1 1 0; }
.sv-hist__actions { display: flex; align-items: center; gap: 8px; margin-left: auto; }
.sv-hist__actions .sv-done { margin-left: 0; }
.sv-hist__stats { display: grid; grid-template-columns: repeat(4, 1fr); gap: 4px; }
@media (max-width: 400px) { .sv-hist__stats { grid-template-columns: repeat(2, 1fr); } }
.sv-hist__stat { background: var(--surface-alt); padding: 4px 6px; border: 2px solid var(--surface-sunk); }
.sv-hist__statLabel { display: block; color: var(--on-surface-muted); font-size: 11px; }
.sv-hist__statNum { display: block; min-height: 16px; font: 600 18px/1.1 var(--font-pixel); font-variant-numeric: tabular-nums; }
.sv-hist__paper { display: flex; gap: 8px; align-items: center; padding: 4px 8px; border: 2px solid var(--outline); background: var(--surface-alt);
  color: var(--on-surface); font: inherit; cursor: pointer; text-align: left; }
.sv-hist__paperIcon { width: 14px; height: 12px; background: var(--on-surface); box-shadow: inset 2px 2px 0 var(--surface-alt), inset -2px -6px 0 var(--surface-alt); flex: none; }
.sv-hist__chartHead { display: flex; align-items: center; justify-content: space-between; }
.sv-hist__section { margin: 0; font: 600 14px/1.2 var(--font-pixel); }
.sv-hist__ranges { display: flex; gap: 2px; }
.sv-hist__range { padding: 2px 8px; border: 2px solid var(--outline); background: var(--surface); color: var(--on-surface); font: 500 12px/1.2 var(--font-pixel); cursor: pointer; }
.sv-hist__range[aria-checked="true"] { background: var(--surface-sunk); box-shadow: inset 0 -2px 0 var(--primary); }
.sv-hist__readout { min-height: 1.35em; }
.sv-hist__plot { display: grid; grid-template-columns: auto 1fr; grid-template-rows: 96px auto auto; column-gap: 4px; }
.sv-hist__y { display: flex; flex-direction: column; justify-content: space-between; align-items: flex-end; font-size: 10px; color: var(--on-surface-muted); }
.sv-hist__bars { display: flex; align-items: stretch; gap: 1px; padding-right: 4px; border-bottom: 2px solid var(--outline); border-left: 2px solid var(--outline); }
.sv-hist__bar { flex: 1 1 0; min-width: 0; padding: 0; border: 0; background: transparent; display: flex; align-items: flex-end; cursor: pointer; }
.sv-hist__fill { display: block; width: 100%; background: var(--bean); }
.sv-hist__bar[data-zero] .sv-hist__fill { background: transparent; }
.sv-hist__bar:hover .sv-hist__fill, .sv-hist__bar[aria-pressed="true"] .sv-hist__fill { background: var(--primary); }
.sv-hist__bar:focus-visible { outline: 2px solid var(--focus-ring); }
.sv-hist__ytitle { grid-row: 2; font-size: 10px; color: var(--on-surface-muted); }
.sv-hist__x { grid-column: 2; display: flex; gap: 1px; padding: 0 4px 0 2px; font-size: 10px; color: var(--on-surface-muted); }
.sv-hist__x > span { flex: 1 1 0; min-width: 0; text-align: center; overflow: visible; white-space: nowrap; }
.sv-hist__x > .sv-pxt { justify-content: center; }
.sv-hist__xtitle { grid-column: 2; text-align: center; font-size: 10px; color: var(--on-surface-muted); }
.sv-hist__list { flex: none; list-style: none; margin: 0; padding: 0; overflow-y: auto; max-height: ${LIST_MAX}px; border-top: 2px solid var(--surface-sunk); }
.sv-hist__row { display: grid; grid-template-columns: auto 1fr auto; gap: 8px; padding: 3px 0; border-bottom: 1px solid var(--surface-sunk); align-items: center; }
.sv-hist__row[data-dev] { opacity: 0.75; }
.sv-hist__when { color: var(--on-surface-muted); font-size: 11px; white-space: nowrap; }
.sv-hist__kind { font: 500 11px/1 var(--font-pixel); padding: 1px 4px; background: var(--surface-sunk); margin-right: 4px; }
.sv-hist__amt { font: 600 13px/1 var(--font-pixel); font-variant-numeric: tabular-nums; display: inline-flex; align-items: center; gap: 4px; }
.sv-hist__amt::before { content: ''; width: 6px; height: 6px; background: var(--success); }
.sv-hist__amt[data-dir="out"]::before { background: var(--error); }
.sv-hist__empty { color: var(--on-surface-muted); padding: 6px 0; }
@media (pointer: coarse) { .sv-hist { font-size: 13px; } .sv-hist__range { min-width: 44px; min-height: 44px; } }
`;

/** Which bars of a range carry an x-axis label. */
export function xLabelShown(range: HistoryRange, index: number, count: number): boolean {
  if (range === 'week') return true;
  if (range === 'day') return index % 6 === 0;
  return (count - 1 - index) % 5 === 0;
}

function twoDigitTime(ms: number): string {
  return formatDate(ms, { hour: '2-digit', minute: '2-digit', hourCycle: 'h23' });
}

/** When a ledger entry happened, as short as today's date allows. */
export function whenText(ts: string, now: number): string {
  const at = Date.parse(ts);
  if (!Number.isFinite(at)) return ts;
  const d = new Date(at);
  const n = new Date(now);
  if (d.getFullYear() === n.getFullYear() && d.getMonth() === n.getMonth() && d.getDate() === n.getDate())
    return twoDigitTime(at);
  const month = formatDate(at, { month: 'short' });
  if (d.getFullYear() === n.getFullYear())
    return translate('history.when.date', { day: d.getDate(), month, time: twoDigitTime(at) });
  return translate('history.when.year', { day: d.getDate(), month, year: d.getFullYear() });
}

export function amountText(amount: number): string {
  if (amount > 0) return `+${formatNumber(amount)}`;
  if (amount < 0) return `\u2212${formatNumber(-amount)}`;
  return '0';
}

function kindTag(entry: TxEntry): string {
  return entry.dev ? translate('history.kind.dev') : translate(`history.kind.${entry.kind}`);
}

const dates = {
  weekday: (ms: number) => formatDate(ms, { weekday: 'short' }),
  month: (ms: number) => formatDate(ms, { month: 'short' }),
};

function buildHead(doc: Document, o: HistoryPanelOptions): { head: HTMLElement; done: HTMLButtonElement } {
  const head = make(doc, 'div', 'sv-hist__head');
  head.appendChild(make(doc, 'h2', 'sv-hist__title', translate('history.title')));
  const actions = make(doc, 'div', 'sv-hist__actions');
  if (o.onShare) {
    const share = makeButton(doc, 'sv-hist__share', translate('history.share'));
    share.setAttribute('aria-label', translate('history.shareAria'));
    share.addEventListener('click', () => o.onShare?.());
    actions.appendChild(share);
  }
  const done = createDoneButton(translate('common.done'), translate('history.closeAria'));
  actions.appendChild(done);
  head.appendChild(actions);
  return { head, done };
}

/** The four totals: today, this week, earned and spent over the café's life. */
function buildStats(doc: Document, tx: DeepReadonly<Transactions>, lifetimeBeansEarned: number, now: number): HTMLElement {
  const stats = beanStats(tx, lifetimeBeansEarned, now);
  const statsEl = make(doc, 'div', 'sv-hist__stats');
  statsEl.setAttribute('role', 'group');
  statsEl.setAttribute('aria-label', translate('history.statAria'));
  const cells: [string, number, string][] = [
    ['history.stat.today', stats.today, translate('history.stat.todayTitle')],
    ['history.stat.week', stats.week, translate('history.stat.weekTitle')],
    ['history.stat.earned', stats.lifetimeEarned, translate('history.stat.earnedTitle')],
    [
      'history.stat.spent',
      stats.lifetimeSpent,
      stats.lifetimeRefunded > 0
        ? translate('history.stat.refunded', { beans: translate('history.beans', { n: stats.lifetimeRefunded }) })
        : translate('history.stat.spentTitle'),
    ],
  ];
  for (const [key, value, title] of cells) {
    const cell = make(doc, 'div', 'sv-hist__stat');
    const label = translate(key);
    cell.dataset.stat = key.slice('history.stat.'.length);
    cell.title = title;
    cell.setAttribute(
      'aria-label',
      translate('history.statAriaTitle', { label, beans: translate('history.beans', { n: value }), title }),
    );
    const num = make(doc, 'span', 'sv-hist__statNum');
    setPixelText(num, formatNumber(value), 2);
    cell.append(make(doc, 'span', 'sv-hist__statLabel', label), num);
    statsEl.appendChild(cell);
  }
  return statsEl;
}

function buildPaperLink(doc: Document, paper: NonNullable<HistoryPanelOptions['paper']>): HTMLButtonElement {
  const b = makeButton(doc, 'sv-hist__paper');
  b.setAttribute('aria-label', translate('history.paperAria', { label: paper.label, note: paper.note }));
  const texts = make(doc, 'span', 'sv-hist__paperText');
  texts.append(make(doc, 'strong', undefined, paper.label), doc.createTextNode(`${PHRASE_SEPARATOR}${paper.note}`));
  b.append(make(doc, 'span', 'sv-hist__paperIcon'), texts);
  b.addEventListener('click', () => paper.onOpen());
  return b;
}

function ledgerRow(doc: Document, e: TxEntry, at: number): HTMLElement {
  const row = make(doc, 'li', 'sv-hist__row');
  const when = make(doc, 'time', 'sv-hist__when', whenText(e.ts, at));
  when.dateTime = e.ts;
  const what = make(doc, 'span', 'sv-hist__what');
  what.append(make(doc, 'span', 'sv-hist__kind', kindTag(e)), doc.createTextNode(e.label));
  const amount = amountText(e.amount);
  const amt = make(doc, 'span', 'sv-hist__amt');
  setPixelText(amt, amount, 1);
  amt.dataset.dir = e.amount >= 0 ? 'in' : 'out';
  if (e.dev) row.dataset.dev = '';
  row.setAttribute(
    'aria-label',
    translate('history.rowAria', {
      when: when.textContent ?? '',
      kind: e.dev ? translate('history.kindDevLower') : kindTag(e),
      label: e.label,
      amount,
    }),
  );
  row.append(when, what, amt);
  return row;
}

function buildLedger(doc: Document, tx: DeepReadonly<Transactions>, now: () => number): HTMLElement {
  const list = make(doc, 'ul', 'sv-hist__list');
  list.tabIndex = 0;
  list.setAttribute('aria-label', translate('history.listAria'));
  const entries = ledgerNewestFirst(tx);
  if (entries.length === 0) {
    list.appendChild(make(doc, 'li', 'sv-hist__empty', translate('history.empty')));
  } else {
    const at = now();
    for (const e of entries) list.appendChild(ledgerRow(doc, e, at));
  }
  return list;
}

interface ChartParts {
  rangeButtons: Map<HistoryRange, HTMLButtonElement>;
  readout: HTMLElement;
  yTop: HTMLElement;
  yMid: HTMLElement;
  barsEl: HTMLElement;
  xAxis: HTMLElement;
  xTitle: HTMLElement;
}

function buildChart(doc: Document, panel: HTMLElement, setRange: (r: HistoryRange) => void): ChartParts {
  const chartHead = make(doc, 'div', 'sv-hist__chartHead');
  chartHead.appendChild(make(doc, 'h3', 'sv-hist__section', translate('history.brewed')));
  const rangesEl = make(doc, 'div', 'sv-hist__ranges');
  rangesEl.setAttribute('role', 'radiogroup');
  rangesEl.setAttribute('aria-label', translate('history.rangeAria'));
  const rangeButtons = new Map<HistoryRange, HTMLButtonElement>();
  for (const r of RANGES) {
    const b = makeButton(doc, 'sv-hist__range', translate(`history.range.${r}`));
    b.setAttribute('role', 'radio');
    b.dataset.range = r;
    b.addEventListener('click', () => setRange(r));
    rangeButtons.set(r, b);
    rangesEl.appendChild(b);
  }
  chartHead.appendChild(rangesEl);
  panel.appendChild(chartHead);

  const readout = make(doc, 'div', 'sv-hist__readout');
  readout.setAttribute('aria-live', 'polite');
  panel.appendChild(readout);

  const plot = make(doc, 'div', 'sv-hist__plot');
  plot.setAttribute('aria-label', translate('history.areaAria'));
  const yAxis = make(doc, 'div', 'sv-hist__y');
  const yTop = make(doc, 'span');
  const yMid = make(doc, 'span');
  const yZero = make(doc, 'span');
  setPixelText(yZero, '0', 1);
  yAxis.append(yTop, yMid, yZero);
  const barsEl = make(doc, 'div', 'sv-hist__bars');
  const yTitle = make(doc, 'div', 'sv-hist__ytitle', translate('history.yTitle'));
  const xAxis = make(doc, 'div', 'sv-hist__x');
  const xTitle = make(doc, 'div', 'sv-hist__xtitle');
  plot.append(yAxis, barsEl, yTitle, xAxis, xTitle);
  panel.appendChild(plot);
  return { rangeButtons, readout, yTop, yMid, barsEl, xAxis, xTitle };
}

const describeBar = (b: HistoryBar): string =>
  translate('history.barDescribe', {
    title: b.title,
    beans: translate('history.beans', { n: b.beans }),
    focus: formatFocusTime(b.focusSeconds),
  });

/** The bar chart: a range picker, one bar per hour, day or month, and a readout of the bar in hand. */
function mountChart(doc: Document, panel: HTMLElement, tx: DeepReadonly<Transactions>, now: () => number): void {
  let range: HistoryRange = 'day';
  let bars: HistoryBar[] = [];
  let selected = -1;
  let barButtons: HTMLButtonElement[] = [];
  const parts = buildChart(doc, panel, (r) => {
    range = r;
    drawChart();
  });
  const { readout } = parts;

  function showReadout(index: number): void {
    readout.textContent = '';
    const bar = bars[index];
    if (bar) {
      readout.append(
        make(doc, 'strong', undefined, bar.title),
        doc.createTextNode(
          translate('history.readoutBar', {
            beans: translate('history.beans', { n: bar.beans }),
            focus: formatFocusTime(bar.focusSeconds),
          }),
        ),
      );
    } else {
      const total = bars.reduce((s, b) => s + b.beans, 0);
      readout.append(
        make(doc, 'strong', undefined, translate('history.beans', { n: total })),
        doc.createTextNode(translate('history.readoutTotal', { n: total, range, touch: touchDevice ? 'yes' : 'no' })),
      );
    }
  }

  function select(index: number): void {
    selected = selected === index ? -1 : index;
    barButtons.forEach((b, i) => setAttr(b, 'aria-pressed', i === selected ? 'true' : 'false'));
    showReadout(selected);
  }

  function barButton(bar: HistoryBar, i: number, max: number): HTMLButtonElement {
    const b = makeButton(doc, 'sv-hist__bar');
    const fill = make(doc, 'span', 'sv-hist__fill');
    fill.style.height = `${Math.min(100, (Math.max(0, bar.beans) / max) * 100)}%`;
    if (!(bar.beans > 0)) b.dataset.zero = '';
    const text = describeBar(bar);
    b.setAttribute('aria-label', text);
    b.title = text;
    b.setAttribute('aria-pressed', 'false');
    b.appendChild(fill);
    const hover = (): void => {
      if (selected < 0) showReadout(i);
    };
    const leave = (): void => {
      if (selected < 0) showReadout(-1);
    };
    b.addEventListener('pointerenter', hover);
    b.addEventListener('focus', hover);
    b.addEventListener('pointerleave', leave);
    b.addEventListener('blur', leave);
    b.addEventListener('click', () => select(i));
    return b;
  }

  function drawChart(): void {
    const { yTop, yMid, barsEl, xAxis, xTitle, rangeButtons } = parts;
    bars = historySeries(tx, range, now(), dates, (key, _english, params) => translate(key, params));
    const max = axisMax(Math.max(0, ...bars.map((b) => b.beans)));
    setPixelText(yTop, formatNumber(max), 1);
    setPixelText(yMid, formatNumber(max / 2), 1);
    barsEl.textContent = '';
    xAxis.textContent = '';
    barButtons = bars.map((bar, i) => {
      const b = barButton(bar, i, max);
      barsEl.appendChild(b);
      const xLabel = xAxis.appendChild(make(doc, 'span'));
      if (xLabelShown(range, i, bars.length)) setPixelText(xLabel, bar.label, 1);
      return b;
    });
    setText(xTitle, translate(`history.rangeX.${range}`));
    selected = -1;
    for (const [r, b] of rangeButtons) setAttr(b, 'aria-checked', r === range ? 'true' : 'false');
    showReadout(-1);
  }
  drawChart();
}

// Fitting: the ledger shows up to 180 px and gives up height only as far as
// the panel would poke above the window's top, or past the frame a page caps
// it to (the strip's, the phone's); it never shrinks below 64 px, so a few
// rows stay readable while the frame scrolls.
// Above a grown café the frame may not hold even that with the rest of the
// panel: the panel then comes down over the café.
function fitLedger(host: HTMLElement, wrap: HTMLElement, panel: HTMLElement, list: HTMLElement): void {
  list.style.maxHeight = `${LIST_MAX}px`;
  lowerIntoCafe(wrap, host, panel.scrollHeight - list.offsetHeight + LIST_FLOOR);
  const d = Math.max(pokesAbove(wrap), hiddenInFrame(panel));
  if (d > 0) list.style.maxHeight = `${Math.max(LIST_FLOOR, LIST_MAX - d)}px`;
}

/** How far the panel's top lies above the window's top margin, before the keep-in-window nudge. */
function pokesAbove(wrap: HTMLElement): number {
  const nudge = wrap.style.getPropertyValue('translate');
  wrap.style.removeProperty('translate');
  const top = wrap.getBoundingClientRect().top;
  if (nudge) wrap.style.setProperty('translate', nudge);
  return Number.isFinite(top) ? TOP_MARGIN - top : 0;
}

/** What a page that caps the panel's frame (the strip, the phone) hides of it below the fold. */
function hiddenInFrame(panel: HTMLElement): number {
  return panel.clientHeight > 0 ? panel.scrollHeight - panel.clientHeight : 0;
}

export function createHistoryPanel(
  host: HTMLElement,
  data: { transactions: DeepReadonly<Transactions>; lifetimeBeansEarned: number },
  o: HistoryPanelOptions = {},
): () => void {
  const doc = host.ownerDocument;
  const win = doc.defaultView;
  ensureStyle(doc, 'sv-panel-style', PANEL_WRAP_CSS);
  ensureStyle(doc, 'sv-hist-style', HIST_CSS);
  const now = o.now ?? Date.now;
  const tx = data.transactions;

  const { wrap, panel } = dialogPanel(doc, { wrap: 'sv-hist-wrap', panel: 'sv-hist', label: translate('history.title') });

  const { head, done } = buildHead(doc, o);
  panel.appendChild(head);
  panel.appendChild(buildStats(doc, tx, data.lifetimeBeansEarned, now()));
  if (o.paper) panel.appendChild(buildPaperLink(doc, o.paper));
  const list = buildLedger(doc, tx, now);
  mountChart(doc, panel, tx, now);
  panel.appendChild(make(doc, 'h3', 'sv-hist__section', translate('history.purchases')));
  panel.appendChild(list);

  const fit = (): void => fitLedger(host, wrap, panel, list);
  win?.addEventListener('resize', fit);

  let closed = false;
  let stopKeep: (() => void) | null = null;
  const remove = (): void => {
    if (closed) return;
    closed = true;
    stopKeep?.();
    win?.removeEventListener('resize', fit);
    wrap.remove();
  };
  const close = (): void => {
    if (closed) return;
    remove();
    o.onClose?.();
  };
  done.addEventListener('click', close);
  // Escape reaches the panel before the page's panel stack: it gives focus back as the stack would.
  const opener = doc.activeElement;
  panel.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape' || e.defaultPrevented) return;
    e.preventDefault();
    close();
    giveFocusBack(doc, opener);
  });

  host.appendChild(wrap);
  fit();
  // Past the shrunken ledger, a window too low for the panel still keeps its head reachable.
  stopKeep = keepInViewport(wrap, FLOAT_MARGIN);
  focusQuietly(panel);
  return remove;
}
