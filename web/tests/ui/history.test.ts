// @vitest-environment happy-dom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { amountText, createHistoryPanel, xLabelShown } from '../../src/ui/history';
import type { Transactions } from '../../src/game/save';

const NOW = new Date(2026, 2, 2, 15, 30).getTime();
const tx = (o: Partial<Transactions> = {}): Transactions => ({
  hourly: [],
  daily: [],
  entries: [],
  lifetimeSpent: 0,
  lifetimeRefunded: 0,
  ...o,
});

describe('bean history', () => {
  beforeEach(() => {
    document.head.innerHTML = '';
    document.body.innerHTML = '<div id="host"></div>';
  });
  const host = () => document.getElementById('host')!;

  // The ledger is 180 px high unless the panel pokes d px above the window's
  // 4 px margin, or a page's capped frame hides d px of it: then max(64, 180 - d).
  it.each([
    ['inside the window', '180px', 100, 0],
    ['40 px above the top', '136px', -40, 0],
    ['far above the top', '64px', -400, 0],
    ['in a frame that hides 50 px', '130px', 100, 50],
    ['in a frame that hides 150 px', '64px', 100, 150],
  ])('the purchase list of a panel %s is %s high', (_where, want, top, hidden) => {
    const rect = vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
      return DOMRect.fromRect({ y: this.classList.contains('sv-hist-wrap') ? top : 0, height: 400 });
    });
    const height = (name: 'scrollHeight' | 'clientHeight', n: number) =>
      vi.spyOn(HTMLElement.prototype, name, 'get').mockImplementation(function (this: HTMLElement) {
        return this.classList.contains('sv-hist') ? n : 0;
      });
    const sizes = [height('clientHeight', 300), height('scrollHeight', 300 + hidden)];
    createHistoryPanel(host(), { transactions: tx(), lifetimeBeansEarned: 0 }, { now: () => NOW });
    expect(host().querySelector<HTMLElement>('.sv-hist__list')!.style.maxHeight).toBe(want);
    for (const spy of [rect, ...sizes]) spy.mockRestore();
  });

  it('labels every fifth month bar from the last, hours 0/6/12/18 of a day', () => {
    const month = Array.from({ length: 30 }, (_, i) => i).filter((i) => xLabelShown('month', i, 30));
    expect(month).toEqual([4, 9, 14, 19, 24, 29]);
    expect(Array.from({ length: 24 }, (_, i) => i).filter((i) => xLabelShown('day', i, 24))).toEqual([0, 6, 12, 18]);
    expect([amountText(12), amountText(-5), amountText(0)]).toEqual(['+12', '\u22125', '0']);
  });

  it('an empty day: 24 empty bars, axis 5, the empty ledger line', () => {
    createHistoryPanel(host(), { transactions: tx(), lifetimeBeansEarned: 0 }, { now: () => NOW });
    const bars = host().querySelectorAll('.sv-hist__bar');
    expect(bars).toHaveLength(24);
    expect([...bars].every((b) => b.hasAttribute('data-zero'))).toBe(true);
    expect(host().querySelector('.sv-hist__y')!.firstElementChild!.textContent).toBe('5');
    expect(host().querySelector('.sv-hist__empty')!.textContent).toBe(
      'Nothing bought or sold yet. Beans you spend will show up here.',
    );
  });

  it.each([
    ['today', 'Brewed and gifted since midnight'],
    ['week', 'Brewed and gifted over the last 7 days'],
    ['earned', 'Every bean ever brewed or gifted'],
    ['spent', 'Every bean ever spent'],
  ])('the "%s" total explains itself: "%s"', (stat, title) => {
    createHistoryPanel(host(), { transactions: tx(), lifetimeBeansEarned: 25 }, { now: () => NOW });
    const cell = host().querySelector<HTMLElement>(`[data-stat="${stat}"]`)!;
    expect(cell.title).toBe(title);
    expect(cell.getAttribute('aria-label')).toMatch(new RegExp(`\\. ${title}$`));
  });

  it('spent after refunds, with the refund in the tooltip; dev grants marked', () => {
    const t = tx({
      lifetimeSpent: 100,
      lifetimeRefunded: 30,
      entries: [
        { ts: new Date(NOW - 3_600_000).toISOString(), kind: 'buy', label: 'Rug', amount: -100 },
        { ts: new Date(NOW - 60_000).toISOString(), kind: 'grant', label: 'Dev beans', amount: 50, dev: true },
      ],
    });
    createHistoryPanel(host(), { transactions: t, lifetimeBeansEarned: 200 }, { now: () => NOW });
    const spent = host().querySelector<HTMLElement>('[data-stat="spent"]')!;
    expect(spent.querySelector('.sv-hist__statNum')!.textContent).toBe('70');
    expect(spent.title).toBe('After 30 beans back from sales');
    const rows = host().querySelectorAll('.sv-hist__row');
    expect(rows).toHaveLength(2);
    expect(rows[0]!.hasAttribute('data-dev')).toBe(true);
    expect(rows[0]!.getAttribute('aria-label')).toMatch(/, dev Dev beans, \+50 beans$/);
    expect(rows[1]!.querySelector('.sv-hist__amt')!.getAttribute('data-dir')).toBe('out');
  });

  it('selecting a bar and selecting it again returns the readout to the total; Done closes', () => {
    const hourStart = new Date(2026, 2, 2, 9).toISOString();
    const onClose = vi.fn();
    createHistoryPanel(
      host(),
      { transactions: tx({ hourly: [{ hourIso: hourStart, beans: 12, focusSeconds: 600 }] }), lifetimeBeansEarned: 12 },
      { now: () => NOW, onClose },
    );
    const readout = host().querySelector('.sv-hist__readout')!;
    expect(readout.textContent).toMatch(/^12 beans brewed today\./);
    const bar = host().querySelectorAll<HTMLButtonElement>('.sv-hist__bar')[9]!;
    bar.click();
    expect(readout.textContent).toBe('09:00–10:00 ·\u00a012 beans ·\u00a010m focus');
    expect(bar.getAttribute('aria-pressed')).toBe('true');
    bar.click();
    expect(readout.textContent).toMatch(/^12 beans/);
    host().querySelector<HTMLButtonElement>('[data-range="week"]')!.click();
    expect(host().querySelectorAll('.sv-hist__bar')).toHaveLength(7);
    host().querySelector<HTMLButtonElement>('.sv-done')!.click();
    expect(onClose).toHaveBeenCalledOnce();
    expect(host().querySelector('.sv-hist-wrap')).toBeNull();
  });
});
