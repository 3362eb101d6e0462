// The receipt card's data, its printed texts and its layout on the 270 × 338
// grid. Everything printed is fixed English in capitals; the drawing lives in
// cardArt.ts.
import { PRODUCT_HOST } from '../../core/appConstants';
import { beanStats, formatHoursMinutes, historySeries } from '../../game/rules/economy';
import { localDayKey, parseTime } from '../../game/rules/time';
import type { CatState, DeepReadonly, PendingReceipt, SessionLedger, Transactions } from '../../game/save';
import { pixelFontText, pixelTextWidth, wrapPixelText } from '../../stage/pixelFont';

export interface CardCat {
  id: string;
  name: string;
  isNew: boolean;
}

export interface ReceiptCard {
  dateMs: number;
  focusSeconds: number;
  beans: number;
  cats: CardCat[];
  catsMode: 'visited' | 'onShift';
  barista: string;
}

export interface CardSources {
  nameOf: (catId: string) => string;
  /** Resident ids in on-shift order (`residentOrder`). */
  residents: readonly string[];
}

export const CARD_W = 270;
export const CARD_H = 338;
export const CARD_EXPORT = 4;

const WEEKDAYS = ['SUN', 'MON', 'TUE', 'WED', 'THU', 'FRI', 'SAT'] as const;
export const MONTHS = ['JAN', 'FEB', 'MAR', 'APR', 'MAY', 'JUN', 'JUL', 'AUG', 'SEP', 'OCT', 'NOV', 'DEC'] as const;

/** The product's web address as the pictures print it. */
export const FOOTER_TEXT = PRODUCT_HOST.toUpperCase();

/** Whole numbers grouped the English way (1,234), never below 0. */
export function groupedCount(n: number): string {
  const v = Math.max(0, Math.floor(Number.isFinite(n) ? n : 0));
  return String(v).replace(/\B(?=(\d{3})+(?!\d))/g, ',');
}

/** A name as the font prints it, with a fallback when nothing printable is left. */
export function printedName(name: string, fallback: string): string {
  return pixelFontText(name).trim() || fallback;
}

/** The first catalogue resident (starters first), then own cats in stored order, then the other catalogue residents. */
export function residentOrder(
  cats: Readonly<Record<string, CatState>>,
  catalogueCats: readonly { id: string; starter?: boolean }[],
  isOwnCatId: (id: string) => boolean,
): string[] {
  const resident = (id: string) => cats[id]?.status === 'resident';
  const catalogue = [...catalogueCats.filter((c) => c.starter), ...catalogueCats.filter((c) => !c.starter)]
    .map((c) => c.id)
    .filter(resident);
  const own = Object.keys(cats).filter((id) => isOwnCatId(id) && resident(id));
  return [...catalogue.slice(0, 1), ...own, ...catalogue.slice(1)];
}

function cardCats(
  visitors: readonly string[],
  newCats: readonly string[],
  src: CardSources,
): Pick<ReceiptCard, 'cats' | 'catsMode'> {
  const seen = new Set<string>();
  const cats: CardCat[] = [];
  for (const id of visitors) {
    if (seen.has(id)) continue;
    seen.add(id);
    cats.push({ id, name: src.nameOf(id), isNew: newCats.includes(id) });
  }
  if (cats.length > 0) return { cats: [...cats.filter((c) => c.isNew), ...cats.filter((c) => !c.isNew)], catsMode: 'visited' };
  return { cats: src.residents.map((id) => ({ id, name: src.nameOf(id), isNew: false })), catsMode: 'onShift' };
}

function barista(src: CardSources): string {
  const first = src.residents[0];
  return first === undefined ? 'Mochi' : src.nameOf(first);
}

export function receiptCardFromReceipt(receipt: DeepReadonly<PendingReceipt>, src: CardSources, now = Date.now()): ReceiptCard {
  const at = parseTime(receipt.toIso);
  return {
    dateMs: Number.isFinite(at) ? at : now,
    focusSeconds: Math.max(0, receipt.focusSeconds),
    beans: Math.max(0, receipt.beans),
    ...cardCats(receipt.visitors, receipt.newCats, src),
    barista: barista(src),
  };
}

/** Today's card for the history panel: the day's focus and earnings, and today's visitors. */
export function receiptCardForDay(
  tx: DeepReadonly<Transactions>,
  now: number,
  ledger: DeepReadonly<SessionLedger> | undefined,
  src: CardSources,
): ReceiptCard {
  const focusSeconds = historySeries(tx, 'day', now).reduce((sum, bar) => sum + bar.focusSeconds, 0);
  const today = localDayKey(now);
  const from = ledger ? parseTime(ledger.fromIso) : Number.NaN;
  const ledgerToday = !!ledger && (ledger.fromIso === null || (Number.isFinite(from) && localDayKey(from) === today));
  return {
    dateMs: now,
    focusSeconds,
    beans: beanStats(tx, 0, now).today,
    ...cardCats(ledgerToday ? ledger.visitors : [], ledgerToday ? ledger.newCats : [], src),
    barista: barista(src),
  };
}

export interface ReceiptCardTexts {
  title: string;
  sub: string;
  date: string;
  ticket: string;
  servedBy: string;
  brewLabel: string;
  brewValue: string;
  note: string;
  rows: { label: string; value: string }[];
  catsHeading: string;
  catNames: string;
  stamp: string | null;
  thanks: string;
  footer: string;
}

function dayOfYear(d: Date): number {
  const start = Date.UTC(d.getFullYear(), 0, 1);
  return Math.round((Date.UTC(d.getFullYear(), d.getMonth(), d.getDate()) - start) / 86_400_000) + 1;
}

function brewNote(s: number): string {
  if (s < 900) return 'A SHORT, SWEET BREW';
  if (s < 3600) return 'A COZY LITTLE BREW';
  if (s < 10_800) return 'A LOVELY STEADY BREW';
  if (s < 18_000) return 'A BIG WARM POT';
  return 'A FULL POT, WELL BREWED';
}

/** Names with " & " before the last. */
export function joinAnd(names: readonly string[]): string {
  if (names.length <= 1) return names.join('');
  return `${names.slice(0, -1).join(', ')} & ${names[names.length - 1]}`;
}

function cardDate(ms: number): string {
  const d = new Date(ms);
  return `${WEEKDAYS[d.getDay()]} ${d.getDate()} ${MONTHS[d.getMonth()]} ${d.getFullYear()}`;
}

const catLabel = (c: CardCat) => printedName(c.name, 'CAT') + (c.isNew ? ' ♥' : '');

export function receiptCardTexts(card: ReceiptCard): ReceiptCardTexts {
  const d = new Date(card.dateMs);
  const news = card.cats.filter((c) => c.isNew).length;
  const visited = card.catsMode === 'visited';
  return {
    title: 'DIZO & VEDORIDU',
    sub: '~ CAT CAFÉ ~',
    date: cardDate(card.dateMs),
    ticket: `NO. ${String(dayOfYear(d)).padStart(3, '0')}`,
    servedBy: `SERVED BY ${printedName(card.barista, 'CAT')}`,
    brewLabel: 'BREWED',
    brewValue: card.focusSeconds < 60 ? 'JUST A SIP' : formatHoursMinutes(card.focusSeconds).toUpperCase(),
    note: brewNote(card.focusSeconds),
    rows: [
      { label: 'BEANS EARNED', value: groupedCount(card.beans) },
      { label: visited ? 'CATS VISITED' : 'CATS ON SHIFT', value: groupedCount(card.cats.length) },
      { label: 'PURRS', value: 'ON THE HOUSE' },
    ],
    catsHeading: visited ? 'WHO DROPPED BY' : 'ON SHIFT TODAY',
    catNames: joinAnd(card.cats.map(catLabel)),
    stamp: news === 0 ? null : news === 1 ? 'NEW CAT!' : 'NEW CATS!',
    thanks: 'THANK YOU FOR BREWING ♥',
    footer: FOOTER_TEXT,
  };
}

function titleCaseWords(text: string): string {
  return text.toLowerCase().replace(/\b[a-z]/g, (c) => c.toUpperCase());
}

export function receiptCardAlt(card: ReceiptCard): string {
  const brewed = card.focusSeconds < 60 ? 'a short, sweet brew' : `${formatHoursMinutes(card.focusSeconds)} brewed`;
  let alt = `Dizo & Vedoridu café receipt for ${titleCaseWords(cardDate(card.dateMs))}: ${brewed}, ${groupedCount(card.beans)} beans earned.`;
  if (card.cats.length > 0) {
    const names = card.cats.map((c) => c.name + (c.isNew ? ' (new)' : '')).join(', ');
    alt += ` ${card.catsMode === 'visited' ? 'Visited by' : 'On shift:'} ${names}.`;
  }
  return alt;
}

export function receiptCardFileName(card: ReceiptCard): string {
  return `sorvane-receipt-${localDayKey(card.dateMs)}.png`;
}

export type CardInk = 'ink' | 'muted' | 'rose';

export type CardOp =
  | { kind: 'text'; text: string; x: number; y: number; scale: number; ink: CardInk; tall?: boolean }
  | { kind: 'leader'; x0: number; x1: number; y: number }
  | { kind: 'rule'; y: number; dotted: boolean }
  | { kind: 'logo'; x: number; y: number }
  | { kind: 'bean'; x: number; y: number }
  | { kind: 'cat'; id: string; x: number; y: number; isNew: boolean }
  | { kind: 'stamp'; text: string; x: number; y: number }
  | { kind: 'barcode'; x: number; y: number; w: number; h: number; seed: number };

export interface CardLayout {
  paper: { x: number; y: number; w: number; h: number };
  ops: CardOp[];
}

const COL_X = 52;
const COL_W = 166;
const COL_R = COL_X + COL_W;

/** The name lines under the cats: all names in two lines, else as many as fit with "& N MORE", else a count. */
export function catNameLines(texts: ReceiptCardTexts, cats: readonly CardCat[]): string[] {
  const all = wrapPixelText(texts.catNames, COL_W);
  if (all.length <= 2) return all;
  const labels = cats.map(catLabel);
  for (let k = cats.length - 1; k >= 1; k--) {
    const lines = wrapPixelText(`${labels.slice(0, k).join(', ')} & ${cats.length - k} MORE`, COL_W);
    if (lines.length <= 2) return lines;
  }
  return wrapPixelText(`${cats.length} CATS`, COL_W);
}

export function layoutReceiptCard(card: ReceiptCard): CardLayout {
  const t = receiptCardTexts(card);
  const ops: CardOp[] = [];
  const width = (s: string, k = 1) => pixelTextWidth(s, k);
  const centre = (s: string, k = 1) => COL_X + Math.floor((COL_W - width(s, k)) / 2);
  const right = (s: string) => COL_R - width(s);
  const text = (s: string, x: number, y: number, ink: CardInk, scale = 1) =>
    ops.push({ kind: 'text', text: s, x, y, scale, ink });
  let y = 12;
  const o = 20 + width(t.title);
  const s = COL_X + Math.floor((COL_W - o) / 2);
  ops.push({ kind: 'logo', x: s, y: y + 1 }, { kind: 'text', text: t.title, x: s + 20, y, scale: 1, ink: 'ink', tall: true });
  y += 20;
  text(t.sub, centre(t.sub), y, 'muted');
  y += 13;
  ops.push({ kind: 'rule', y, dotted: false });
  y += 6;
  text(t.date, COL_X, y, 'ink');
  text(t.ticket, right(t.ticket), y, 'muted');
  y += 11;
  text(t.servedBy, COL_X, y, 'muted');
  y += 13;
  ops.push({ kind: 'rule', y, dotted: false });
  y += 7;
  text(t.brewLabel, centre(t.brewLabel), y, 'muted');
  y += 12;
  text(t.brewValue, centre(t.brewValue, 2), y, 'ink', 2);
  y += 20;
  text(t.note, centre(t.note), y, 'rose');
  y += 14;
  ops.push({ kind: 'rule', y, dotted: true });
  y += 6;
  t.rows.forEach((row, i) => {
    let x = COL_X;
    if (i === 0) {
      ops.push({ kind: 'bean', x: COL_X, y: y + 1 });
      x = 60;
    }
    text(row.label, x, y, 'ink');
    text(row.value, right(row.value), y, 'ink');
    ops.push({ kind: 'leader', x0: x + width(row.label) + 3, x1: right(row.value) - 3, y: y + 6 });
    y += 11;
  });
  y += 2;
  ops.push({ kind: 'rule', y, dotted: false });
  y += 6;
  text(t.catsHeading, COL_X, y, 'muted');
  const stamps: CardOp[] = [];
  if (t.stamp) stamps.push({ kind: 'stamp', text: t.stamp, x: COL_R - (width(t.stamp) + 10) + 2, y: y - 4 });
  y += 10;
  const shown = card.cats.slice(0, 4);
  const n = shown.length;
  let cx = COL_X + Math.floor((COL_W - (n * 32 + (n - 1) * 4)) / 2);
  for (const c of shown) {
    ops.push({ kind: 'cat', id: c.id, x: cx, y, isNew: c.isNew });
    cx += 36;
  }
  y += 35;
  for (const line of catNameLines(t, card.cats)) {
    text(line, centre(line), y, 'ink');
    y += 10;
  }
  y += 3;
  ops.push({ kind: 'rule', y, dotted: false });
  y += 7;
  text(t.thanks, centre(t.thanks), y, 'ink');
  y += 13;
  ops.push({ kind: 'barcode', x: 75, y, w: 120, h: 14, seed: Number(localDayKey(card.dateMs).replace(/-/g, '')) });
  y += 18;
  text(t.footer, centre(t.footer), y, 'muted');
  y += 17;
  ops.push(...stamps);
  const h = y;
  const top = Math.max(6, Math.floor((CARD_H - h) / 2) - 2);
  return { paper: { x: 40, y: top, w: 190, h }, ops: ops.map((op) => moveDown(op, top)) };
}

function moveDown(op: CardOp, dy: number): CardOp {
  return { ...op, y: op.y + dy };
}
