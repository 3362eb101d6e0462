// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setLocale } from '../../../src/core/i18n';
import { createBuildMenu, type BuildMenuHandle } from '../../../src/ui/shop';
import { markSyntheticPointer } from '../../../src/ui/syntheticPointer';
import { fakeEngine, fakeRoom } from './support';

let host: HTMLElement;
let menu: BuildMenuHandle | null = null;

beforeEach(() => {
  document.head.innerHTML = '';
  document.body.innerHTML = '<div id="host"></div>';
  host = document.getElementById('host')!;
  localStorage.clear();
});
afterEach(() => {
  menu?.destroy();
  menu = null;
  vi.useRealTimers();
});

const card = (id: string) => host.querySelector<HTMLElement>(`.sv-store__card[data-id="${id}"]`)!;
const hint = () => host.querySelector('.sv-build__hint')!.textContent;
const open = (
  beans: number,
  stored: Record<string, number> = {},
  purchased: Record<string, number> = {},
  extra: Record<string, unknown> = {},
) => {
  const e = fakeEngine(beans, stored, purchased);
  const room = fakeRoom();
  const onClose = vi.fn();
  menu = createBuildMenu({ host, engine: e.engine, room, onClose, ...extra });
  return { ...e, room, onClose, menu };
};

describe('shop drawer', () => {
  it('opens with the tab row, edit mode on and a short card that explains itself', () => {
    const { room } = open(100);
    expect([...host.querySelectorAll('.sv-build__tabLabel')].map((t) => t.textContent)).toEqual([
      'All',
      'Stored',
      'For cats',
      'Furniture',
      'Decor',
      'More',
    ]);
    expect(room.editMode).toBe(true);
    expect(card('wall_art').dataset.state).toBe('short');
    expect(card('wall_art').textContent).toContain('20 more');
    card('wall_art').querySelector<HTMLButtonElement>('.sv-store__pick')!.click();
    expect(hint()).toBe('Need 20 more beans. The café’s still brewing.');
    expect(room.calls).not.toContain('begin:wall_art');
  });

  it('buys once on a double click, places, and Escape keeps it in storage', () => {
    const { engine, room, menu } = open(300);
    const pick = card('armchair').querySelector<HTMLButtonElement>('.sv-store__pick')!;
    pick.click();
    pick.click();
    expect(engine.buys).toBe(1);
    expect(engine.save.beans).toBe(80);
    expect(room.calls.filter((c) => c.startsWith('begin'))).toEqual(['begin:armchair']);
    expect(hint()).toMatch(/^Bought! Click a spot to place the armchair\. Esc keeps it in storage\./);
    expect(menu.back()).toBe(true);
    expect(hint()).toBe('Back in storage.');
    expect(menu.back()).toBe(false);
  });

  it('while placing, a press outside says how to place; a tap the page forwards after zooming does not', () => {
    open(300);
    card('armchair').querySelector<HTMLButtonElement>('.sv-store__pick')!.click();
    const bought = hint();
    const press = () => new PointerEvent('pointerdown', { bubbles: true });
    document.body.dispatchEvent(markSyntheticPointer(press()));
    expect(hint()).toBe(bought);
    document.body.dispatchEvent(press());
    expect(hint()).toBe('Click inside the café to place it. Esc keeps it in storage.');
  });

  it('sells back at full price once, and never a starter piece', () => {
    const { engine } = open(0, { armchair: 1, chair: 1 }, { armchair: 1 });
    expect(card('chair').querySelector('.sv-store__act')!.textContent).toBe('Place');
    expect(card('chair').querySelector('.sv-store__sell')).toBeNull();
    const sell = card('armchair').querySelector<HTMLButtonElement>('.sv-store__sell')!;
    sell.click();
    sell.click();
    expect(engine.sells).toBe(1);
    expect(engine.save.beans).toBe(220);
    expect(hint()).toBe('Sold back for 220 beans.');
  });

  it('keeps placing in a microtask and stops when the beans run out', async () => {
    const settings = { get: () => ({ keepPlacing: true }), onChange: vi.fn() };
    const { room, engine, stored } = open(250, {}, {}, { settings });
    card('armchair').querySelector<HTMLButtonElement>('.sv-store__pick')!.click();
    stored.armchair = 0; // the shell's layout commit takes it out of storage before the microtask
    room.emit('placed', { uid: 'u1', defId: 'armchair', gx: 1, gy: 1, flip: true }, { shift: false });
    await Promise.resolve();
    expect(engine.buys).toBe(1);
    expect(hint()).toBe('Placed. Not enough beans for another one.');
    expect(host.querySelector('.sv-build-wrap')!.classList.contains('is-placing')).toBe(false);
  });

  it('takes another from storage keeping the facing', async () => {
    const { room } = open(0, { chair: 2 });
    card('chair').querySelector<HTMLButtonElement>('.sv-store__pick')!.click();
    room.emit('placed', { uid: 'u1', defId: 'chair', gx: 1, gy: 1, flip: false, facing: 3 }, { shift: true });
    await Promise.resolve();
    expect(room.calls.filter((c) => c.startsWith('begin'))).toEqual(['begin:chair', 'begin:chair:3']);
  });

  it('remembers the shelf (not More), sort and filter; a stored unknown sort keeps price-asc', () => {
    localStorage.setItem('sorvane.store', JSON.stringify({ tab: 'stored', sort: 'cheap', affordableOnly: true }));
    const { menu } = open(0);
    expect(menu.tab()).toBe('stored');
    expect(host.querySelector<HTMLSelectElement>('.sv-build__sort')!.value).toBe('price-asc');
    menu.showTab('settings');
    expect(menu.isShowing('more')).toBe(true);
    expect(JSON.parse(localStorage.getItem('sorvane.store')!)).toEqual({
      tab: 'stored',
      sort: 'price-asc',
      affordableOnly: true,
    });
    expect(host.querySelector('.sv-sgrow__line')!.textContent).toBe('Café 6×6 ·\u00a0grows to 8×8 after 10m more focus');
  });

  it('"More" and the footer are built once: a refresh keeps every element and updates only what changed', () => {
    const panel = { el: document.createElement('div'), moveCard: null, refresh: vi.fn(), destroy: vi.fn() };
    panel.el.className = 'sv-set';
    const settings = { get: () => ({}), onChange: vi.fn(), createPanel: () => panel };
    const { engine, menu } = open(0, {}, {}, { settings, sizes: [8, 10].map((size) => ({ size })) });
    menu.showTab('more');
    const drawn = () => [...host.querySelectorAll('.sv-build__utility *, .sv-build__turn *')];
    const before = drawn();
    (engine as { nextGrowth: unknown }).nextGrowth = { size: 8, focusSecondsNeeded: 300, progress: 0.5 };
    menu.refresh();
    menu.refresh();
    expect(drawn()).toHaveLength(before.length);
    expect(drawn().every((el, i) => el === before[i])).toBe(true);
    expect(host.querySelector('.sv-sgrow__line')!.textContent).toBe('Café 6×6 ·\u00a0grows to 8×8 after 5m more focus');
    expect(host.querySelector('.sv-sgrow__bar')!.getAttribute('aria-valuenow')).toBe('50');
    expect(panel.refresh).toHaveBeenCalledTimes(3);
    menu.showTab('all');
    menu.showTab('more');
    expect(host.querySelector('.sv-set')).toBe(panel.el);
  });

  it('reads room events into the hint line and restores the default after the time', () => {
    vi.useFakeTimers();
    const { room } = open(0);
    room.emit('rejected', 'overlap', 'wall');
    expect(hint()).toBe('That bit of wall is taken. Try another spot.');
    room.emit('putAway', { uid: 'a', defId: 'armchair', gx: 0, gy: 0, flip: false }, [{}, {}]);
    expect(hint()).toBe('Put away the armchair and 2 things on it.');
    vi.advanceTimersByTime(3600);
    expect(hint()).toBe('Click to select ·\u00a0drag to move ·\u00a0R to turn ·\u00a0Del to put away');
  });

  it('cancels a running placement quietly and leaves edit mode on destroy', () => {
    const { room, menu } = open(0, { chair: 1 });
    card('chair').querySelector<HTMLButtonElement>('.sv-store__pick')!.click();
    menu.destroy();
    expect(room.calls).toContain('cancel:silent');
    expect(room.editMode).toBe(false);
    expect(host.querySelector('.sv-build-wrap')).toBeNull();
    expect(document.querySelector('.sv-build-ghostbar')).toBeNull();
  });
});

describe('shop cards in another language', () => {
  afterEach(() => setLocale('en'));

  it('names what cats like in the player’s language, as the codex does', async () => {
    await setLocale('de');
    open(300);
    expect(card('armchair').querySelector('.sv-store__lure')!.textContent).toBe('weich');
  });
});

describe('phone sheet', () => {
  const sheet = () => host.querySelector('.sv-build-wrap')!;
  const handle = () => host.querySelector<HTMLElement>('.sv-build__handle')!;
  const pointer = (type: string, y: number) =>
    handle().dispatchEvent(new PointerEvent(type, { bubbles: true, pointerId: 3, clientY: y, pointerType: 'mouse' }));
  const mouseClick = () => handle().dispatchEvent(new MouseEvent('click', { bubbles: true, detail: 1 }));

  it('a slow drag on the handle stays done: the click after the release is ignored however late it comes', () => {
    vi.useFakeTimers({ toFake: ['performance', 'Date'] });
    open(100, {}, {}, { sheet: true });
    pointer('pointerdown', 100);
    vi.advanceTimersByTime(500);
    pointer('pointermove', 136);
    expect(sheet().classList.contains('is-peek')).toBe(true);
    vi.advanceTimersByTime(1000);
    pointer('pointerup', 136);
    mouseClick();
    expect(sheet().classList.contains('is-peek')).toBe(true);
    // The next press starts afresh: its click toggles, as does a keyboard click.
    pointer('pointerdown', 136);
    pointer('pointerup', 136);
    expect(sheet().classList.contains('is-peek')).toBe(false);
    mouseClick();
    expect(sheet().classList.contains('is-peek')).toBe(false);
    handle().dispatchEvent(new MouseEvent('click', { bubbles: true, detail: 0 }));
    expect(sheet().classList.contains('is-peek')).toBe(true);
  });

  it('a press the zoom forwards to the café leaves the filter open; a real press outside closes it', () => {
    open(100, {}, {}, { sheet: true });
    host.querySelector<HTMLButtonElement>('.sv-build__filter')!.click();
    expect(sheet().classList.contains('is-filter')).toBe(true);
    const forwarded = markSyntheticPointer(new PointerEvent('pointerdown', { bubbles: true }));
    document.body.dispatchEvent(forwarded);
    expect(sheet().classList.contains('is-filter')).toBe(true);
    document.body.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));
    expect(sheet().classList.contains('is-filter')).toBe(false);
  });
});
