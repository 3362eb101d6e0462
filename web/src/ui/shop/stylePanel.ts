// The café style panel: try on and buy the four parts of the café's look.
// The room repaints live with the look on trial; closing hands the applied
// look back, so unbought try-ons come off.
import { formatNumber, translate } from '../../core/i18n';
import { localizeContent } from '../../core/i18n/messages';
import {
  sameStyle,
  styleById,
  styleId,
  styleSlots,
  stylesForSlot,
  type StyleDef,
  type StyleSlot,
} from '../../game/content/styles';
import { createDoneButton } from '../modalStack';
import type { CafeStyle } from '../../game/save';
import { dialogPanel, ensureStyle, focusQuietly, make, makeButton, setAttr, setClass, setText } from '../dom';
import { growForWords } from '../wordRoom';
import { setPixelText } from '../pixelText';
import { styleSwatch } from '../../room/styleSwatch';
import { lowerIntoCafe } from '../cafeDrop';
import { fitScroller } from '../codexFrame';
import { STYLE_CSS } from './shopStyle';

export interface StylePanelOptions {
  host: HTMLElement;
  theme: () => CafeStyle;
  beans: () => number;
  owns: (id: string) => boolean;
  buy: (id: string) => boolean;
  apply: (partial: Partial<CafeStyle>) => boolean;
  preview: (style: CafeStyle) => void;
  onClose?: () => void;
}

export interface StylePanelHandle {
  el: HTMLElement;
  refresh(): void;
  close(): void;
}

// ---- footer rules ----

export interface StyleFooter {
  button: string;
  disabled: boolean;
  primary: boolean;
  status: string;
}

const styleName = (d: StyleDef) => localizeContent(`theme.${d.id}.name`, d.name);
const styleBlurb = (d: StyleDef) => localizeContent(`theme.${d.id}.blurb`, d.blurb);
const slotName = (s: StyleSlot) => translate(`cafeStyle.slot.${s}`);

/** The button and status for the applied look A, the trial look T and the current slot. */
export function styleFooter(
  a: CafeStyle,
  t: CafeStyle,
  slot: StyleSlot,
  beans: number,
  owns: (id: string) => boolean,
  listFormat: (items: string[]) => string,
): StyleFooter {
  const current = styleById(styleId(slot, t[slot]));
  const changed = styleSlots.filter((s) => a[s] !== t[s]);
  const unowned = changed.filter((s) => !owns(styleId(s, t[s])));
  const status = unowned.length
    ? translate('cafeStyle.tryingUnbought', { items: listFormat(unowned.map((s) => styleName(styleById(styleId(s, t[s]))!))) })
    : changed.length
      ? translate('cafeStyle.trying')
      : translate('cafeStyle.current', { slot: slotName(slot), name: current ? styleName(current) : t[slot] });
  if (!current || owns(current.id)) {
    if (!changed.length) return { button: translate('cafeStyle.inUse'), disabled: true, primary: false, status };
    const all = changed.length > 1 && unowned.length === 0;
    return { button: translate(all ? 'cafeStyle.applyAll' : 'cafeStyle.apply'), disabled: false, primary: true, status };
  }
  const short = current.price - beans;
  if (short > 0)
    return { button: translate('cafeStyle.need', { n: formatNumber(short) }), disabled: true, primary: true, status };
  return {
    button: translate('cafeStyle.buyApply', { price: formatNumber(current.price) }),
    disabled: false,
    primary: true,
    status,
  };
}

// ---- panel ----

/** What changes while the panel is open. */
interface StyleState {
  slot: StyleSlot;
  /** The look on trial: picked parts, bought or not. */
  trial: CafeStyle;
  /** The chip under the mouse or focus, shown on the room over the trial. */
  candidate: { slot: StyleSlot; key: string } | null;
  /** The look last handed to the room. */
  handed: CafeStyle | null;
  closed: boolean;
  gridSig: string;
}

/** The open panel: what it was given, its elements and its state. */
interface StylePanel {
  readonly o: StylePanelOptions;
  readonly doc: Document;
  readonly win: Window & typeof globalThis;
  readonly ui: ReturnType<typeof buildStyleSkeleton>;
  readonly s: StyleState;
  /** Undoes the listeners and timers outside the panel's own elements. */
  readonly offs: Array<() => void>;
  /** Shrinks the chip grid so the whole panel, footer included, stays in view. */
  fit(): void;
}

export function createStylePanel(o: StylePanelOptions): StylePanelHandle {
  const doc = o.host.ownerDocument;
  const win = doc.defaultView!;
  ensureStyle(doc, 'sv-style-style', STYLE_CSS);
  const s: StyleState = { slot: 'wallColor', trial: { ...o.theme() }, candidate: null, handed: null, closed: false, gridSig: '' };
  const ui = buildStyleSkeleton(doc);
  // Never below 96 px, nor below one whole row of chips (long names make them taller).
  const gridFloor = (): number => Math.max(96, Math.ceil(ui.grid.firstElementChild?.getBoundingClientRect().height ?? 0));
  const fitter = fitScroller(
    ui.panel,
    ui.grid,
    () => (win.matchMedia?.('(max-width: 480px)').matches ? 156 : 248),
    gridFloor,
    () => ui.grid.children,
  );
  const p: StylePanel = {
    o,
    doc,
    win,
    ui,
    s,
    offs: [fitter.stop],
    fit: () => {
      if (s.closed) return;
      growForWords(ui.grid, '.sv-style__name', '.sv-style__chip', '--sv-word-col');
      // Above a grown café the room over the navigation may not hold a row of chips.
      lowerIntoCafe(ui.wrap, o.host, ui.panel.offsetHeight - ui.grid.offsetHeight + gridFloor());
      fitter.refit();
    },
  };
  wirePanel(p);
  wireFit(p);
  o.host.appendChild(p.ui.wrap);
  render(p);
  p.fit();
  win.requestAnimationFrame(() => {
    if (!s.closed) focusQuietly(p.ui.panel);
  });
  return { el: p.ui.wrap, refresh: () => render(p), close: () => close(p) };
}

function buildStyleSkeleton(doc: Document) {
  const { wrap, panel } = dialogPanel(doc, {
    wrap: 'sv-style-wrap',
    panel: 'sv-style',
    label: translate('cafeStyle.title'),
    tag: 'div',
  });
  const head = make(doc, 'div', 'sv-style__head');
  const beans = make(doc, 'span', 'sv-style__beans');
  const done = createDoneButton(undefined, translate('cafeStyle.close'));
  head.append(make(doc, 'h2', 'sv-style__title', translate('cafeStyle.title')), beans, done);
  const tabs = make(doc, 'div', 'sv-style__tabs');
  tabs.setAttribute('role', 'tablist');
  tabs.setAttribute('aria-label', translate('cafeStyle.partsAria'));
  const tabButtons = new Map<StyleSlot, HTMLButtonElement>();
  for (const s of styleSlots) {
    const b = makeButton(doc, 'sv-style__tab', translate(`cafeStyle.tab.${s}`));
    b.setAttribute('role', 'tab');
    tabs.appendChild(b);
    tabButtons.set(s, b);
  }
  const grid = make(doc, 'div', 'sv-style__grid');
  grid.setAttribute('role', 'listbox');
  const foot = make(doc, 'div', 'sv-style__foot');
  const status = make(doc, 'p', 'sv-style__status');
  status.setAttribute('aria-live', 'polite');
  const action = makeButton(doc, 'sv-style__action');
  foot.append(status, action);
  panel.append(head, tabs, grid, foot);
  return { wrap, panel, beans, done, tabs, tabButtons, grid, status, action };
}

const listFormat = (doc: Document) => (items: string[]) => {
  try {
    return new Intl.ListFormat(doc.documentElement.lang || undefined, { type: 'unit' }).format(items);
  } catch {
    return items.join(', ');
  }
};

/** Hands the room the look to show, unless it shows it already. */
function showLook(p: StylePanel): void {
  const { s } = p;
  const look = s.candidate ? { ...s.trial, [s.candidate.slot]: s.candidate.key } : s.trial;
  if (s.handed && sameStyle(s.handed, look)) return;
  s.handed = { ...look };
  p.o.preview(s.handed);
}

function selectSlot(p: StylePanel, slot: StyleSlot): void {
  p.s.slot = slot;
  p.s.candidate = null;
  render(p);
  showLook(p);
}

/** Buys the part on show when it must, then applies every owned part on trial. */
function applyTrial(p: StylePanel): void {
  const { o, s } = p;
  const def = styleById(styleId(s.slot, s.trial[s.slot]));
  if (def && !o.owns(def.id) && !o.buy(def.id)) {
    render(p);
    return;
  }
  const applied = o.theme();
  const patch: Partial<CafeStyle> = {};
  for (const slot of styleSlots)
    if (applied[slot] !== s.trial[slot] && o.owns(styleId(slot, s.trial[slot]))) patch[slot] = s.trial[slot];
  if (Object.keys(patch).length) o.apply(patch);
  render(p);
  s.handed = null;
  showLook(p);
}

function buildGrid(p: StylePanel, applied: CafeStyle): void {
  const { o, s, doc } = p;
  const { grid } = p.ui;
  const styles = stylesForSlot(s.slot);
  const sig = [s.slot, ...styleSlots.map((x) => applied[x]), s.trial[s.slot], ...styles.map((d) => (o.owns(d.id) ? 1 : 0))].join(
    '|',
  );
  if (sig === s.gridSig) return;
  s.gridSig = sig;
  const hadFocus = grid.contains(doc.activeElement);
  grid.replaceChildren();
  grid.setAttribute('aria-label', slotName(s.slot));
  for (const d of styles) grid.appendChild(styleChip(p, d, applied));
  if (hadFocus) focusQuietly(grid.querySelector<HTMLElement>('[aria-selected="true"]'));
}

/** One style of the slot on show: its swatch, name and price or state; hover and focus try it on. */
function styleChip(p: StylePanel, d: StyleDef, applied: CafeStyle): HTMLElement {
  const { o, s, doc } = p;
  const { grid } = p.ui;
  const { slot } = s;
  const chip = makeButton(doc, 'sv-style__chip');
  chip.setAttribute('role', 'option');
  chip.dataset.key = d.key;
  const inUse = applied[slot] === d.key;
  const owned = o.owns(d.id);
  chip.setAttribute('aria-selected', String(s.trial[slot] === d.key));
  setClass(chip, 'is-inuse', inUse);
  chip.title = styleBlurb(d);
  const img = make(doc, 'img', 'sv-style__swatch');
  img.alt = '';
  img.src = styleSwatch(d, applied.wallColor, doc);
  const tagText = inUse
    ? translate('cafeStyle.tag.inUse')
    : owned
      ? translate(d.price === 0 ? 'cafeStyle.tag.free' : 'cafeStyle.tag.owned')
      : formatNumber(d.price);
  const tag = make(doc, 'span', 'sv-style__tag', tagText);
  // At this size the outline pixel face's 5 reads as an S: prices are in the app's own pixel digits.
  if (!owned && !inUse) setPixelText(tag, tagText, 1);
  setClass(tag, 'is-muted', owned);
  if (!owned && !inUse) tag.setAttribute('aria-label', translate('cafeStyle.priceAria', { n: formatNumber(d.price) }));
  chip.append(img, make(doc, 'span', 'sv-style__name', styleName(d)), tag);
  const name = styleName(d);
  const blurb = styleBlurb(d);
  chip.setAttribute(
    'aria-label',
    inUse
      ? translate('cafeStyle.chipInUse', { name, blurb })
      : owned
        ? translate('cafeStyle.chipOwned', { name, blurb })
        : translate('cafeStyle.chipPrice', { name, n: formatNumber(d.price), blurb }),
  );
  const candidateOn = () => {
    s.candidate = { slot, key: d.key };
    showLook(p);
  };
  chip.addEventListener('pointerenter', (e) => {
    if (e.pointerType === 'mouse') candidateOn();
  });
  chip.addEventListener('focus', candidateOn);
  chip.addEventListener('blur', () => {
    if (s.candidate?.key === d.key && s.candidate.slot === slot) {
      s.candidate = null;
      showLook(p);
    }
  });
  chip.addEventListener('click', () => {
    s.trial = { ...s.trial, [slot]: d.key };
    s.candidate = null;
    render(p);
    showLook(p);
    focusQuietly(grid.querySelector<HTMLElement>('[aria-selected="true"]') ?? grid);
  });
  return chip;
}

function render(p: StylePanel): void {
  const { o, s } = p;
  const { beans, tabButtons, status, action } = p.ui;
  if (s.closed) return;
  const applied = o.theme();
  setText(beans, translate('cafeStyle.beans', { n: formatNumber(o.beans()) }));
  setAttr(beans, 'aria-label', translate('cafeStyle.beansAria', { n: formatNumber(o.beans()) }));
  for (const [slot, b] of tabButtons) {
    setAttr(b, 'aria-selected', String(slot === s.slot));
    b.tabIndex = slot === s.slot ? 0 : -1;
  }
  buildGrid(p, applied);
  p.fit();
  const f = styleFooter(applied, s.trial, s.slot, o.beans(), o.owns, listFormat(p.doc));
  setText(status, f.status);
  setText(action, f.button);
  action.disabled = f.disabled;
  setClass(action, 'is-primary', f.primary);
}

/** The buttons, the pointer leaving the grid, and the arrow keys on the grid and the tabs. */
function wirePanel(p: StylePanel): void {
  const { s, doc } = p;
  const { done, tabs, tabButtons, grid, action } = p.ui;
  done.addEventListener('click', () => close(p));
  for (const [slot, b] of tabButtons) b.addEventListener('click', () => selectSlot(p, slot));
  action.addEventListener('click', () => applyTrial(p));
  grid.addEventListener('pointerleave', () => {
    if (!s.candidate) return;
    s.candidate = null;
    showLook(p);
  });
  grid.addEventListener('keydown', (e) => {
    const chips = [...grid.querySelectorAll<HTMLElement>('.sv-style__chip')];
    const i = chips.indexOf(doc.activeElement as HTMLElement);
    if (i < 0 || !chips.length) return;
    const row = Math.max(1, Math.round(grid.clientWidth / (chips[0]!.offsetWidth || 1)));
    const step: Record<string, number> = { ArrowRight: 1, ArrowLeft: -1, ArrowDown: row, ArrowUp: -row };
    if (!(e.key in step)) return;
    e.preventDefault();
    focusQuietly(chips[Math.max(0, Math.min(chips.length - 1, i + step[e.key]!))]);
  });
  tabs.addEventListener('keydown', (e) => {
    if (e.key !== 'ArrowRight' && e.key !== 'ArrowLeft') return;
    e.preventDefault();
    const i = styleSlots.indexOf(s.slot);
    selectSlot(p, styleSlots[(i + (e.key === 'ArrowRight' ? 1 : -1) + styleSlots.length) % styleSlots.length]!);
    focusQuietly(tabButtons.get(s.slot));
  });
}

/** Fits the panel as the page and the panel change size (the fitter refits on resize itself); Escape closes it. */
function wireFit(p: StylePanel): void {
  const { win, doc, offs } = p;
  const onKey = (e: KeyboardEvent) => {
    if (e.key === 'Escape' && !e.defaultPrevented) {
      e.preventDefault();
      close(p);
    }
  };
  const fitTimer = win.setInterval(p.fit, 400);
  offs.push(() => win.clearInterval(fitTimer));
  const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(p.fit) : null;
  observer?.observe(p.ui.panel);
  offs.push(() => observer?.disconnect());
  doc.addEventListener('keydown', onKey);
  offs.push(() => doc.removeEventListener('keydown', onKey));
}

function close(p: StylePanel): void {
  const { o, s } = p;
  if (s.closed) return;
  s.closed = true;
  for (const off of p.offs.splice(0)) off();
  p.ui.wrap.remove();
  const applied = o.theme();
  if (!s.handed || !sameStyle(s.handed, applied)) o.preview({ ...applied });
  o.onClose?.();
}
