// The welcome-back receipt: a small paper slip pinned above the café that
// names who dropped by, the focus and beans since the last receipt, the
// visitors (new ones marked), souvenirs, optional regular and season lines,
// "Collect gifts", and the optional picture and gazette buttons.
import { formatDate, formatDuration, formatTimeOfDay, translate } from '../../core/i18n';
import { currentLocale } from '../../core/i18n/locale';
import type { DeepReadonly, PendingReceipt } from '../../game/save';
import { ensureStyle, focusQuietly, make, makeButton } from '../dom';
import { keepInViewport } from '../firstRun';
import { setPixelNumbers, setPixelText } from '../pixelText';

export interface ReceiptView {
  greeting: string;
  lines: { label: string; value: string }[];
  visitors: { name: string; isNew: boolean }[];
}

export interface SouvenirRow {
  label: string;
  value: string;
  isNew: boolean;
  /** A 16 × 16 souvenir icon. */
  icon?: string;
}

export interface ReceiptDialogOptions {
  host: HTMLElement;
  receipt: DeepReadonly<PendingReceipt>;
  nameOf: (catId: string) => string;
  offlineVisitors: readonly string[];
  hostCat?: string | null;
  regularLine?: string | null;
  seasonLine?: string | null;
  onCollect: () => void;
  onShare?: () => void;
  gazette?: { text: string; onOpen: () => void } | null;
  souvenirs?: readonly SouvenirRow[] | null;
}

/** Names joined the locale's way; English without a comma before "and". */
export function joinNames(names: readonly string[], locale: string = currentLocale()): string {
  if (names.length <= 1) return names.join('');
  const tag = locale === 'en' ? 'en-GB' : locale;
  try {
    return new Intl.ListFormat(tag, { style: 'long', type: 'conjunction' }).format(names);
  } catch {
    return names.join(', ');
  }
}

export function receiptView(
  receipt: DeepReadonly<PendingReceipt>,
  nameOf: (catId: string) => string,
  o: { offlineVisitors: readonly string[]; hostCat?: string | null },
): ReceiptView {
  const ids = [...new Set(receipt.visitors)];
  const away = ids.filter((id) => o.offlineVisitors.includes(id));
  const during = ids.filter((id) => !o.offlineVisitors.includes(id));
  const names = (list: string[]) => joinNames(list.map(nameOf));
  let greeting: string;
  if (away.length) greeting = translate('receipt.greetOffline', { names: names(away) });
  else if (during.length) greeting = translate('receipt.greetDuring', { names: names(during) });
  else greeting = translate('receipt.greetHost', { cat: o.hostCat || 'Mochi' });
  return {
    greeting,
    lines: [
      { label: translate('receipt.focus'), value: formatDuration(receipt.focusSeconds) },
      { label: translate('receipt.beans'), value: String(Math.max(0, Math.floor(receipt.beans))) },
    ],
    visitors: receipt.visitors.map((id) => ({ name: nameOf(id), isNew: receipt.newCats.includes(id) })),
  };
}

function receiptDateLine(receipt: DeepReadonly<PendingReceipt>): string {
  const to = Date.parse(receipt.toIso);
  const from = Date.parse(receipt.fromIso);
  return translate('receipt.date', {
    day: formatDate(to, { weekday: 'short', day: 'numeric', month: 'short' }),
    from: formatTimeOfDay(from),
    to: formatTimeOfDay(to),
  });
}

function zigZag(): string {
  const points = ['0 0', '240px 0'];
  for (let k = 30; k >= 0; k--) points.push(k % 2 === 0 ? `${Math.min(240, 8 * k)}px 100%` : `${8 * k}px calc(100% - 6px)`);
  return `polygon(${points.join(', ')})`;
}

const RECEIPT_CSS = `
.sv-receipt-wrap { position: absolute; right: 0; bottom: calc(100% + 4px); z-index: 14; filter: drop-shadow(2px 2px 0 var(--outline));
  animation: sv-receipt-rise 180ms ease-out; }
@keyframes sv-receipt-rise { from { transform: translateY(8px); opacity: 0; } to { transform: none; opacity: 1; } }
@media (prefers-reduced-motion: reduce) { .sv-receipt-wrap { animation: none; } }
.sv-receipt { box-sizing: border-box; width: 240px; padding: 10px 12px 18px; background: var(--surface); color: var(--on-surface);
  border: 2px solid var(--outline); border-bottom: 0; clip-path: ${zigZag()}; font: 600 12px/1.35 var(--font-body);
  display: flex; flex-direction: column; gap: 4px; }
.sv-receipt__head { margin: 0; text-align: center; font: 600 16px/1.1 var(--font-pixel); letter-spacing: 1px; }
.sv-receipt__head.sv-pxt { display: flex; justify-content: center; padding: 2px 0; }
.sv-receipt__date { margin: 0; text-align: center; color: var(--on-surface-muted); font-size: 11px; }
.sv-receipt hr { width: 100%; margin: 2px 0; border: 0; border-top: 2px dashed var(--surface-sunk); }
.sv-receipt__greet { margin: 0; }
.sv-receipt__regular { margin: 0; color: var(--on-surface-muted); font-style: italic; }
.sv-receipt__label { margin: 4px 0 0; color: var(--on-surface-muted); font-size: 11px; text-transform: uppercase; letter-spacing: 0.5px; }
.sv-receipt__row { display: flex; align-items: center; gap: 6px; justify-content: space-between; }
.sv-receipt__row--new { color: var(--primary-pressed); }
.sv-receipt__val { font: 600 14px/1.1 var(--font-pixel); font-variant-numeric: tabular-nums; }
.sv-receipt__val--small { font: 600 11px/1.2 var(--font-body); color: var(--on-surface-muted); }
.sv-receipt__new { padding: 0 4px; background: var(--primary); color: var(--on-primary); font: 500 11px/1.4 var(--font-pixel); }
.sv-receipt__souv { display: flex; align-items: center; gap: 6px; min-width: 0; }
.sv-receipt__icon { width: 16px; height: 16px; image-rendering: pixelated; flex: none; }
.sv-receipt__collect { margin-top: 6px; min-height: 30px; border: 2px solid var(--outline); background: var(--primary); color: var(--on-primary);
  font: 500 16px/1 var(--font-pixel); cursor: pointer; }
.sv-receipt__share { min-height: 26px; border: 2px solid var(--outline); background: var(--surface-alt); color: var(--on-surface);
  font: 500 14px/1 var(--font-pixel); cursor: pointer; }
.sv-receipt__gazette { padding: 0; border: 0; background: none; color: var(--on-surface); text-decoration: underline; font: inherit;
  cursor: pointer; text-align: left; }
.sv-receipt button:focus-visible { outline: 2px solid var(--focus-ring); outline-offset: 1px; }
@media (pointer: coarse) { .sv-receipt__share, .sv-receipt__gazette { min-height: 44px; } }
`;

function row(doc: Document, label: string, value: HTMLElement, extra = ''): HTMLElement {
  const r = make(doc, 'div', `sv-receipt__row${extra}`);
  r.append(make(doc, 'span', undefined, label), value);
  return r;
}

function souvenirRow(doc: Document, s: SouvenirRow): HTMLElement {
  const r = make(doc, 'div', `sv-receipt__row sv-receipt__row--souvenir${s.isNew ? ' sv-receipt__row--new' : ''}`);
  const left = make(doc, 'span', 'sv-receipt__souv');
  if (s.icon) {
    const img = make(doc, 'img', 'sv-receipt__icon');
    img.src = s.icon;
    img.alt = '';
    img.width = 16;
    img.height = 16;
    left.append(img);
  }
  left.append(make(doc, 'span', undefined, s.label));
  r.append(
    left,
    s.isNew
      ? make(doc, 'span', 'sv-receipt__new', s.value)
      : make(doc, 'span', 'sv-receipt__val sv-receipt__val--small', s.value),
  );
  return r;
}

export function openReceiptDialog(o: ReceiptDialogOptions): () => void {
  const doc = o.host.ownerDocument;
  ensureStyle(doc, 'sv-receipt-style', RECEIPT_CSS);
  const view = receiptView(o.receipt, o.nameOf, { offlineVisitors: o.offlineVisitors, hostCat: o.hostCat });
  const wrap = make(doc, 'div', 'sv-receipt-wrap');
  wrap.setAttribute('data-hit-solid', '');
  const box = make(doc, 'section', 'sv-receipt');
  box.setAttribute('role', 'dialog');
  box.setAttribute('aria-label', translate('receipt.label'));
  // The café's name in the app's pixel font: the outline face's Z reads as a 2.
  const head = make(doc, 'h2', 'sv-receipt__head');
  setPixelText(head, translate('receipt.head'), 2);
  box.append(
    head,
    make(doc, 'p', 'sv-receipt__date', receiptDateLine(o.receipt)),
    make(doc, 'hr'),
    make(doc, 'p', 'sv-receipt__greet', view.greeting),
  );
  if (o.regularLine) box.append(make(doc, 'p', 'sv-receipt__regular', o.regularLine));
  if (o.seasonLine) box.append(make(doc, 'p', 'sv-receipt__regular sv-receipt__season', o.seasonLine));
  box.append(make(doc, 'hr'));
  for (const line of view.lines) {
    // The amounts' digits in the app's own pixel font: the outline face's 5 reads as an S.
    const value = make(doc, 'span', 'sv-receipt__val');
    setPixelNumbers(value, line.value, 2);
    box.append(row(doc, line.label, value));
  }
  if (view.visitors.length) {
    box.append(make(doc, 'p', 'sv-receipt__label', translate('receipt.visitors')));
    for (const v of view.visitors) {
      const badge = v.isNew ? make(doc, 'span', 'sv-receipt__new', translate('receipt.new')) : make(doc, 'span');
      box.append(row(doc, v.name, badge, v.isNew ? ' sv-receipt__row--new' : ''));
    }
  }
  if (o.souvenirs?.length) {
    box.append(make(doc, 'p', 'sv-receipt__label', translate('receipt.souvenirs')));
    for (const s of o.souvenirs) box.append(souvenirRow(doc, s));
  }
  const collect = makeButton(doc, 'sv-receipt__collect', translate('receipt.collect'));
  box.append(collect);
  if (o.onShare) {
    const share = makeButton(doc, 'sv-receipt__share', translate('receipt.share'));
    share.setAttribute('aria-label', translate('receipt.shareLabel'));
    share.addEventListener('click', () => o.onShare?.());
    box.append(share);
  }
  if (o.gazette) {
    const g = o.gazette;
    const link = makeButton(doc, 'sv-receipt__gazette', g.text);
    link.setAttribute('aria-label', translate('receipt.gazetteLabel', { text: g.text }));
    link.addEventListener('click', () => g.onOpen());
    box.append(link);
  }
  wrap.append(box);
  o.host.append(wrap);
  const stopWatch = keepInViewport(wrap, 4);
  let open = true;
  const close = () => {
    if (!open) return;
    open = false;
    stopWatch();
    wrap.remove();
  };
  collect.addEventListener('click', () => {
    o.onCollect();
    close();
  });
  focusQuietly(collect);
  return close;
}
