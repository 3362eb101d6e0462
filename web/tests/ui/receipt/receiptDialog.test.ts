// @vitest-environment happy-dom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { joinNames, openReceiptDialog, receiptView } from '../../../src/ui/receipt/receiptDialog';
import type { PendingReceipt } from '../../../src/game/save';

const names: Record<string, string> = { latte: 'Latte', boots: 'Boots', pepper: 'Pepper', mochi: 'Mochi' };
const nameOf = (id: string) => names[id] ?? id;
const receipt = (o: Partial<PendingReceipt> = {}): PendingReceipt => ({
  fromIso: '2026-01-05T08:00:00.000Z',
  toIso: '2026-01-05T10:05:00.000Z',
  focusSeconds: 7500,
  beans: 1234,
  visitors: [],
  newCats: [],
  gifts: [],
  ...o,
});

describe('receipt view', () => {
  it.each([
    [
      ['latte', 'boots', 'pepper'],
      ['latte', 'boots', 'pepper'],
      'Welcome back. Latte, Boots and Pepper dropped by while you were out.',
    ],
    [['latte', 'boots'], [], 'Welcome back. Latte and Boots stopped in while you worked.'],
    [['latte', 'boots'], ['boots'], 'Welcome back. Boots dropped by while you were out.'],
    [[], [], 'Welcome back. Mochi brewed you a fresh batch.'],
  ])('visitors %j, away %j greet %j', (visitors, away, greeting) => {
    expect(receiptView(receipt({ visitors }), nameOf, { offlineVisitors: away }).greeting).toBe(greeting);
  });

  it('names the host cat, lists visitors in order with new ones marked, and the two lines', () => {
    const v = receiptView(receipt({ visitors: ['pepper', 'latte'], newCats: ['latte'] }), nameOf, {
      offlineVisitors: [],
      hostCat: 'Biscuit',
    });
    expect(v.visitors).toEqual([
      { name: 'Pepper', isNew: false },
      { name: 'Latte', isNew: true },
    ]);
    expect(v.lines.map((l) => l.value)).toEqual(['2h 5m', '1234']);
    expect(receiptView(receipt(), nameOf, { offlineVisitors: [], hostCat: 'Biscuit' }).greeting).toBe(
      'Welcome back. Biscuit brewed you a fresh batch.',
    );
    expect(joinNames(['A', 'B', 'C'], 'de')).toBe('A, B und C');
  });
});

describe('receipt dialog', () => {
  beforeEach(() => {
    document.head.innerHTML = '';
    document.body.innerHTML = '<div id="host"></div>';
  });
  const host = () => document.getElementById('host')!;

  it('shows the slip, focuses "Collect gifts" and collects once', () => {
    const onCollect = vi.fn();
    const onShare = vi.fn();
    const onOpen = vi.fn();
    const close = openReceiptDialog({
      host: host(),
      receipt: receipt({ visitors: ['latte'], newCats: ['latte'] }),
      nameOf,
      offlineVisitors: ['latte'],
      regularLine: 'Mochi worked 2 shifts.',
      seasonLine: null,
      onCollect,
      onShare,
      gazette: { text: 'The Gazette is out: No. 1', onOpen },
      souvenirs: [{ label: 'Latte · Tin bell', value: 'new', isNew: true, icon: 'data:image/png;base64,AA==' }],
    });
    const box = host().querySelector('.sv-receipt')!;
    expect(box.getAttribute('role')).toBe('dialog');
    expect(box.querySelector('.sv-receipt__head')!.textContent).toBe('DIZO & VEDORIDU');
    expect(box.querySelector('.sv-receipt__new')!.textContent).toBe('(new!)');
    expect(box.querySelector('.sv-receipt__regular')!.textContent).toBe('Mochi worked 2 shifts.');
    expect(box.querySelector('.sv-receipt__season')).toBeNull();
    expect(box.querySelectorAll('.sv-receipt__row--souvenir img[alt=""]')).toHaveLength(1);
    expect(document.activeElement?.textContent).toBe('Collect gifts');
    (box.querySelector('.sv-receipt__share') as HTMLButtonElement).click();
    (box.querySelector('.sv-receipt__gazette') as HTMLButtonElement).click();
    expect(box.querySelector('.sv-receipt__gazette')!.getAttribute('aria-label')).toBe(
      "The Gazette is out: No. 1. Opens this week's café newspaper",
    );
    expect([onShare.mock.calls.length, onOpen.mock.calls.length]).toEqual([1, 1]);
    (box.querySelector('.sv-receipt__collect') as HTMLButtonElement).click();
    expect(onCollect).toHaveBeenCalledTimes(1);
    expect(host().querySelector('.sv-receipt-wrap')).toBeNull();
    close();
    expect(onCollect).toHaveBeenCalledTimes(1);
  });

  it('leaves out visitors, souvenirs and the optional buttons when not given', () => {
    openReceiptDialog({ host: host(), receipt: receipt(), nameOf, offlineVisitors: [], onCollect: () => {} });
    const box = host().querySelector('.sv-receipt')!;
    expect(box.querySelector('.sv-receipt__label')).toBeNull();
    expect(box.querySelector('.sv-receipt__share, .sv-receipt__gazette, .sv-receipt__regular')).toBeNull();
  });
});
