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
import { ensureStyle, focusQuietly, make, makeButton, setAttr, setClass, setText } from '../dom';
import { styleSwatch } from '../../room/styleSwatch';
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

export function createStylePanel(o: StylePanelOptions): StylePanelHandle {
  const doc = o.host.ownerDocument;
  const win = doc.defaultView!;
  ensureStyle(doc, 'sv-style-style', STYLE_CSS);
  let slot: StyleSlot = 'wallColor';
  let trial: CafeStyle = { ...o.theme() };
  let candidate: { slot: StyleSlot; key: string } | null = null;
  let handed: CafeStyle | null = null;
  let closed = false;
  let gridSig = '';
  const listFormat = (items: string[]) => {
    try {
      return new Intl.ListFormat(doc.documentElement.lang || undefined, { type: 'unit' }).format(items);
    } catch {
      return items.join(', ');
    }
  };

  const wrap = make(doc, 'div', 'sv-style-wrap');
  const panel = make(doc, 'div', 'sv-style');
  panel.setAttribute('role', 'dialog');
  panel.setAttribute('aria-label', translate('cafeStyle.title'));
  panel.tabIndex = -1;
  wrap.appendChild(panel);
  const head = make(doc, 'div', 'sv-style__head');
  const beans = make(doc, 'span', 'sv-style__beans');
  const done = createDoneButton(undefined, translate('cafeStyle.close'));
  done.addEventListener('click', () => close());
  head.append(make(doc, 'h2', 'sv-style__title', translate('cafeStyle.title')), beans, done);
  const tabs = make(doc, 'div', 'sv-style__tabs');
  tabs.setAttribute('role', 'tablist');
  tabs.setAttribute('aria-label', translate('cafeStyle.partsAria'));
  const tabButtons = new Map<StyleSlot, HTMLButtonElement>();
  for (const s of styleSlots) {
    const b = makeButton(doc, 'sv-style__tab', translate(`cafeStyle.tab.${s}`));
    b.setAttribute('role', 'tab');
    b.addEventListener('click', () => {
      slot = s;
      candidate = null;
      render();
      showLook();
    });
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

  const shownLook = (): CafeStyle => (candidate ? { ...trial, [candidate.slot]: candidate.key } : trial);
  function showLook(): void {
    const look = shownLook();
    if (handed && sameStyle(handed, look)) return;
    handed = { ...look };
    o.preview(handed);
  }

  function buildGrid(applied: CafeStyle): void {
    const styles = stylesForSlot(slot);
    const sig = [slot, ...styleSlots.map((s) => applied[s]), trial[slot], ...styles.map((d) => (o.owns(d.id) ? 1 : 0))].join('|');
    if (sig === gridSig) return;
    gridSig = sig;
    const hadFocus = grid.contains(doc.activeElement);
    grid.replaceChildren();
    grid.setAttribute('aria-label', slotName(slot));
    for (const d of styles) {
      const chip = makeButton(doc, 'sv-style__chip');
      chip.setAttribute('role', 'option');
      chip.dataset.key = d.key;
      const inUse = applied[slot] === d.key;
      const owned = o.owns(d.id);
      chip.setAttribute('aria-selected', String(trial[slot] === d.key));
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
        candidate = { slot, key: d.key };
        showLook();
      };
      chip.addEventListener('pointerenter', (e) => {
        if (e.pointerType === 'mouse') candidateOn();
      });
      chip.addEventListener('focus', candidateOn);
      chip.addEventListener('blur', () => {
        if (candidate?.key === d.key && candidate.slot === slot) {
          candidate = null;
          showLook();
        }
      });
      chip.addEventListener('click', () => {
        trial = { ...trial, [slot]: d.key };
        candidate = null;
        render();
        showLook();
        focusQuietly(grid.querySelector<HTMLElement>('[aria-selected="true"]') ?? grid);
      });
      grid.appendChild(chip);
    }
    if (hadFocus) focusQuietly(grid.querySelector<HTMLElement>('[aria-selected="true"]'));
  }

  function render(): void {
    if (closed) return;
    const applied = o.theme();
    setText(beans, translate('cafeStyle.beans', { n: formatNumber(o.beans()) }));
    setAttr(beans, 'aria-label', translate('cafeStyle.beansAria', { n: formatNumber(o.beans()) }));
    for (const [s, b] of tabButtons) {
      setAttr(b, 'aria-selected', String(s === slot));
      b.tabIndex = s === slot ? 0 : -1;
    }
    buildGrid(applied);
    const f = styleFooter(applied, trial, slot, o.beans(), o.owns, listFormat);
    setText(status, f.status);
    setText(action, f.button);
    action.disabled = f.disabled;
    setClass(action, 'is-primary', f.primary);
  }

  action.addEventListener('click', () => {
    const def = styleById(styleId(slot, trial[slot]));
    if (def && !o.owns(def.id) && !o.buy(def.id)) {
      render();
      return;
    }
    const applied = o.theme();
    const patch: Partial<CafeStyle> = {};
    for (const s of styleSlots) if (applied[s] !== trial[s] && o.owns(styleId(s, trial[s]))) patch[s] = trial[s];
    if (Object.keys(patch).length) o.apply(patch);
    render();
    handed = null;
    showLook();
  });

  grid.addEventListener('pointerleave', () => {
    if (!candidate) return;
    candidate = null;
    showLook();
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
    const i = styleSlots.indexOf(slot);
    slot = styleSlots[(i + (e.key === 'ArrowRight' ? 1 : -1) + styleSlots.length) % styleSlots.length]!;
    candidate = null;
    render();
    showLook();
    focusQuietly(tabButtons.get(slot));
  });

  // Keeps the panel's top 4 px inside the page by shrinking the grid, never below 96 px.
  function fit(): void {
    if (closed) return;
    const top = panel.getBoundingClientRect().top;
    if (top < 4 - 0.5) {
      const h = grid.getBoundingClientRect().height;
      grid.style.maxHeight = `${Math.max(96, Math.floor(h - (4 - top)))}px`;
    }
  }
  const onResize = () => {
    grid.style.maxHeight = '';
    fit();
  };
  const onKey = (e: KeyboardEvent) => {
    if (e.key === 'Escape' && !e.defaultPrevented) {
      e.preventDefault();
      close();
    }
  };
  const fitTimer = win.setInterval(fit, 400);
  const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(() => fit()) : null;
  observer?.observe(panel);
  win.addEventListener('resize', onResize);
  doc.addEventListener('keydown', onKey);

  function close(): void {
    if (closed) return;
    closed = true;
    win.clearInterval(fitTimer);
    observer?.disconnect();
    win.removeEventListener('resize', onResize);
    doc.removeEventListener('keydown', onKey);
    wrap.remove();
    const applied = o.theme();
    if (!handed || !sameStyle(handed, applied)) o.preview({ ...applied });
    o.onClose?.();
  }

  o.host.appendChild(wrap);
  render();
  fit();
  win.requestAnimationFrame(() => {
    if (!closed) focusQuietly(panel);
  });
  return { el: wrap, refresh: render, close };
}
