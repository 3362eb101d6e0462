import { describe, expect, it } from 'vitest';
import { drawPixelText, pixelFontText, pixelTextWidth, wrapPixelText } from '../../../src/stage/pixelFont';
import {
  catNameLines,
  layoutReceiptCard,
  receiptCardAlt,
  receiptCardFileName,
  receiptCardForDay,
  receiptCardFromReceipt,
  receiptCardTexts,
  residentOrder,
  type ReceiptCard,
} from '../../../src/ui/receipt/card';
import { barcodeBars } from '../../../src/ui/receipt/cardArt';
import type { PendingReceipt, Transactions } from '../../../src/game/save';

// Dates are built from local parts, so the cases hold in any zone.
const JAN5 = new Date(2026, 0, 5, 18, 30).getTime();

const card = (o: Partial<ReceiptCard> = {}): ReceiptCard => ({
  dateMs: JAN5,
  focusSeconds: 0,
  beans: 0,
  cats: [],
  catsMode: 'onShift',
  barista: 'Mochi',
  ...o,
});

describe('pixel font', () => {
  it.each([
    ['A', 5],
    ['AI', 9],
    ['', 0],
    ['A.', 7],
    ['É', 5],
  ])('width of %j is %i', (text, width) => {
    expect(pixelTextWidth(text)).toBe(width);
    expect(pixelTextWidth(text, 3)).toBe(width * 3);
  });

  it.each([
    ['café', 'CAFÉ'],
    ['Zoë', 'ZOE'],
    ['it’s  a\tcat', "IT'S A CAT"],
    ['cat ☕ 猫!', 'CAT  !'],
  ])('prints %j as %j', (text, printed) => {
    expect(pixelFontText(text)).toBe(printed);
  });

  it('cuts a word wider than the line into pieces that each fill a line, the last joined by what follows', () => {
    const lines = wrapPixelText('ABCDEFGHJKLMNOP OK GO', 40);
    expect(lines.slice(0, 2).map((l) => pixelTextWidth(l) <= 40 && pixelTextWidth(l) > 40 - 12)).toEqual([true, true]);
    expect(lines.join('').replace(/ /g, '')).toBe('ABCDEFGHJKLMNOPOKGO');
    expect(lines[lines.length - 1]).toMatch(/ OK GO$|^GO$/);
    for (const l of lines) expect(pixelTextWidth(l)).toBeLessThanOrEqual(40);
  });

  it('raises the accent of É above the line and draws runs as one rectangle', () => {
    const rects: number[][] = [];
    drawPixelText((...r) => rects.push(r), 'É', 10, 20, 2);
    expect(Math.min(...rects.map((r) => r[1]!))).toBe(16);
    expect(rects).toContainEqual([16, 16, 2, 2]); // the accent's first pixel
    expect(rects).toContainEqual([10, 20, 10, 2]); // the bar on the line's top row
  });
});

describe('receipt card', () => {
  it.each([
    [0, 'JUST A SIP', 'A SHORT, SWEET BREW'],
    [59, 'JUST A SIP', 'A SHORT, SWEET BREW'],
    [899, '14M', 'A SHORT, SWEET BREW'],
    [3599, '59M', 'A COZY LITTLE BREW'],
    [7500, '2H 5M', 'A LOVELY STEADY BREW'],
    [17_999, '4H 59M', 'A BIG WARM POT'],
    [18_000, '5H 0M', 'A FULL POT, WELL BREWED'],
  ])('%i focus seconds read %j with %j', (focusSeconds, value, note) => {
    const t = receiptCardTexts(card({ focusSeconds }));
    expect([t.brewValue, t.note]).toEqual([value, note]);
  });

  it('dates, ticket, file name and alt text follow the local day', () => {
    const c = card({
      beans: 1234,
      focusSeconds: 7500,
      cats: [
        { id: 'latte', name: 'Latte', isNew: true },
        { id: 'boots', name: 'Boots', isNew: false },
      ],
      catsMode: 'visited',
    });
    const t = receiptCardTexts(c);
    expect([t.date, t.ticket, t.servedBy, t.footer]).toEqual(['MON 5 JAN 2026', 'NO. 005', 'SERVED BY MOCHI', 'SORVANE.APP']);
    expect(t.rows).toEqual([
      { label: 'BEANS EARNED', value: '1,234' },
      { label: 'CATS VISITED', value: '2' },
      { label: 'PURRS', value: 'ON THE HOUSE' },
    ]);
    expect([t.catsHeading, t.catNames, t.stamp]).toEqual(['WHO DROPPED BY', 'LATTE ♥ & BOOTS', 'NEW CAT!']);
    expect(receiptCardFileName(c)).toBe('sorvane-receipt-2026-01-05.png');
    expect(receiptCardAlt(c)).toBe(
      'Dizo & Vedoridu café receipt for Mon 5 Jan 2026: 2h 5m brewed, 1,234 beans earned. Visited by Latte (new), Boots.',
    );
    expect(receiptCardAlt(card())).toBe('Dizo & Vedoridu café receipt for Mon 5 Jan 2026: a short, sweet brew, 0 beans earned.');
  });

  it('puts new visitors first, draws four, stamps NEW CATS! and shortens the names to two lines', () => {
    const receipt: PendingReceipt = {
      fromIso: '2026-01-05T08:00:00.000Z',
      toIso: new Date(JAN5).toISOString(),
      focusSeconds: 60,
      beans: 10,
      visitors: ['pepper', 'latte', 'boots', 'pepper', 'biscuit', 'marmalade'],
      newCats: ['boots', 'marmalade'],
      gifts: [],
    };
    const names: Record<string, string> = {
      pepper: 'Pepper Longname',
      latte: 'Latte Macchiato',
      boots: 'Boots McFluff',
      biscuit: 'Biscuit Crumble',
      marmalade: 'Marmalade Sunrise',
    };
    const c = receiptCardFromReceipt(receipt, { nameOf: (id) => names[id] ?? id, residents: ['mochi'] });
    expect(c.cats.map((x) => x.id)).toEqual(['boots', 'marmalade', 'pepper', 'latte', 'biscuit']);
    expect(c.catsMode).toBe('visited');
    expect(c.barista).toBe('mochi');
    const layout = layoutReceiptCard(c);
    expect(layout.ops.filter((op) => op.kind === 'cat')).toHaveLength(4);
    expect(layout.ops.find((op) => op.kind === 'stamp')).toMatchObject({ text: 'NEW CATS!' });
    const lines = catNameLines(receiptCardTexts(c), c.cats);
    expect(lines.length).toBeLessThanOrEqual(2);
    expect(lines.join(' ')).toMatch(/ & \d MORE$/);
  });

  it('lists the residents on shift when nobody visited', () => {
    const c = receiptCardFromReceipt(
      { fromIso: 'x', toIso: 'not a date', focusSeconds: -5, beans: 3, visitors: [], newCats: [], gifts: [] },
      { nameOf: (id) => id.toUpperCase(), residents: ['mochi', 'own-1'] },
      JAN5,
    );
    expect(c).toMatchObject({ dateMs: JAN5, focusSeconds: 0, catsMode: 'onShift', barista: 'MOCHI' });
    const t = receiptCardTexts(c);
    expect([t.catsHeading, t.rows[1], t.stamp]).toEqual(['ON SHIFT TODAY', { label: 'CATS ON SHIFT', value: '2' }, null]);
    expect(
      receiptCardFromReceipt(
        { fromIso: 'x', toIso: 'y', focusSeconds: 0, beans: 0, visitors: [], newCats: [], gifts: [] },
        { nameOf: String, residents: [] },
      ).barista,
    ).toBe('Mochi');
  });

  it('orders residents: first catalogue resident, own cats, then the rest', () => {
    const cat = (status: 'resident' | 'seen') => ({ status, visits: 0, bond: 0, outfit: {}, name: '' });
    const cats = {
      latte: cat('resident'),
      'own-2': cat('resident'),
      mochi: cat('resident'),
      boots: cat('seen'),
      'own-1': cat('resident'),
      pepper: cat('resident'),
    };
    const catalogue = [{ id: 'latte' }, { id: 'boots' }, { id: 'mochi', starter: true }, { id: 'pepper' }];
    expect(residentOrder(cats, catalogue, (id) => id.startsWith('own-'))).toEqual(['mochi', 'own-2', 'own-1', 'latte', 'pepper']);
  });

  it('takes today’s focus, beans and running visitors for the day card', () => {
    const hour = (h: number) => new Date(2026, 0, 5, h).toISOString();
    const tx: Transactions = {
      hourly: [
        { hourIso: hour(9), beans: 40, focusSeconds: 3000 },
        { hourIso: new Date(2026, 0, 4, 9).toISOString(), beans: 99, focusSeconds: 999 },
      ],
      daily: [],
      entries: [{ ts: hour(10), kind: 'gift', label: 'Gift', amount: 5 }],
      lifetimeSpent: 0,
      lifetimeRefunded: 0,
    };
    const src = { nameOf: (id: string) => id, residents: ['mochi'] };
    const ledger = { fromIso: hour(8), focusSeconds: 0, beans: 0, visitors: ['latte'], newCats: ['latte'] };
    expect(receiptCardForDay(tx, JAN5, ledger, src)).toEqual({
      dateMs: JAN5,
      focusSeconds: 3000,
      beans: 45,
      cats: [{ id: 'latte', name: 'latte', isNew: true }],
      catsMode: 'visited',
      barista: 'mochi',
    });
    const stale = { ...ledger, fromIso: new Date(2026, 0, 4, 8).toISOString() };
    expect(receiptCardForDay(tx, JAN5, stale, src)).toMatchObject({ catsMode: 'onShift', cats: [{ id: 'mochi' }] });
  });

  it('lays the card out on the paper, centred, and the same date always gives the same barcode', () => {
    const { paper, ops } = layoutReceiptCard(card());
    expect(paper.x).toBe(40);
    expect(paper.w).toBe(190);
    expect(paper.y).toBeGreaterThanOrEqual(6);
    expect(paper.y + paper.h).toBeLessThanOrEqual(338);
    const bar = ops.find((op) => op.kind === 'barcode');
    expect(bar).toMatchObject({ x: 75, w: 120, h: 14, seed: 20260105 });
    const bars = barcodeBars(20260105, 120);
    expect(barcodeBars(20260105, 120)).toEqual(bars);
    expect(barcodeBars(20260106, 120)).not.toEqual(bars);
    const last = bars[bars.length - 1]!;
    expect(last[0] + last[1]).toBeLessThanOrEqual(120);
    expect(barcodeBars(0, 120)).toEqual(barcodeBars(1, 120));
  });
});
