// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PAGE_KEYS } from '../../src/core/pageStorage';
import { PointerTruth } from '../../src/core/pointerTruth';
import { createPeekBar } from '../../src/ui/peekBar';
import { createNavBar } from '../../src/ui/nav';
import { FOCUS_RETURN_EVENT } from '../../src/ui/modalStack';
import type { HudState } from '../../src/ui/hud';

const state = (o: Partial<HudState> = {}): HudState => ({
  beans: 10,
  todayFocusSeconds: 60,
  canFeed: true,
  feedBlocked: null,
  earnings: { beansThisHour: 2, cap: 150, status: { tone: 'brewing', text: 'Brewing · +120/hr' } },
  streak: { text: 'Warm brew: 1m streak', next: 'First boost in 19 min', tone: 'warm' },
  growth: null,
  errand: null,
  focusAction: null,
  regular: null,
  intention: null,
  ...o,
});

describe('peek bar', () => {
  let host: HTMLElement;
  beforeEach(() => {
    vi.useFakeTimers();
    document.head.innerHTML = '';
    document.body.innerHTML = '<div id="host"></div>';
    host = document.getElementById('host')!;
    localStorage.clear();
  });
  afterEach(() => vi.useRealTimers());

  const make = (o: Partial<Parameters<typeof createPeekBar>[0]> = {}) =>
    createPeekBar({ host, onFeed: vi.fn(), onEdit: vi.fn(), onHistory: vi.fn(), ...o });

  it('draws the pill, status and streak, and writes nothing that did not change', () => {
    const bar = make();
    bar.update(state());
    const q = (s: string) => bar.el.querySelector(s)!;
    expect(q('.sv-pill__num').textContent).toBe('10');
    expect(q('.sv-peek__status').getAttribute('data-tone')).toBe('brewing');
    expect(q('.sv-peek__statusText').textContent).toBe('Brewing · +120/hr');
    expect((q('.sv-peek__streak') as HTMLElement).hidden).toBe(false);
    expect(q('.sv-peek__hour').textContent).toBe('2 of 150 beans this hour');
    const writes: MutationRecord[] = [];
    const mo = new MutationObserver((r) => writes.push(...r));
    mo.observe(bar.el, { subtree: true, childList: true, attributes: true, characterData: true });
    bar.update(state());
    return Promise.resolve().then(() => {
      mo.disconnect();
      expect(writes).toEqual([]);
      expect(document.querySelectorAll('#sv-peek-style')).toHaveLength(1);
    });
  });

  it('keeps each part of a streak text whole on a line and reuses the parts as the time moves on', () => {
    const bar = make();
    const boosted = (time: string) =>
      state({
        streak: { text: `Warm brew: beans ×1.2 faster ·\u00a0${time} streak`, next: 'Next boost in 17 min', tone: 'warm' },
      });
    bar.update(boosted('23m'));
    const text = bar.el.querySelector('.sv-peek__streakText')!;
    const parts = () => [...text.querySelectorAll('.sv-peek__phrase')];
    // The dot keeps to the phrase after it: a wrap never leaves it at a line's end.
    expect(text.textContent).toBe('Warm brew: beans ×1.2 faster ·\u00a023m streak');
    expect(parts().map((p) => p.textContent)).toEqual(['Warm brew: beans ×1.2 faster', '23m streak']);
    expect(bar.el.querySelector('.sv-peek__next .sv-peek__phrase')!.textContent).toBe('Next boost in 17 min');
    const before = parts();
    bar.update(boosted('24m'));
    expect(parts().every((p, i) => p === before[i])).toBe(true);
    expect(text.textContent).toBe('Warm brew: beans ×1.2 faster ·\u00a024m streak');
    bar.update(state());
    expect(parts().map((p) => p.textContent)).toEqual(['Warm brew: 1m streak']);
    expect(document.getElementById('sv-peek-style')!.textContent).toContain('.sv-peek__phrase { white-space: nowrap; }');
  });

  it('pulses only when the count rises', () => {
    const bar = make();
    const pill = bar.el.querySelector('.sv-pill')!;
    bar.update(state({ beans: 10 }));
    expect(pill.classList.contains('is-pulse')).toBe(false);
    bar.update(state({ beans: 8 }));
    expect(pill.classList.contains('is-pulse')).toBe(false);
    bar.update(state({ beans: 9 }));
    expect(pill.classList.contains('is-pulse')).toBe(true);
  });

  it('hides status and streak without earnings, and reads "beans — brewing" at zero', () => {
    const bar = make();
    bar.update(state({ beans: 0, earnings: undefined }));
    expect((bar.el.querySelector('.sv-peek__status') as HTMLElement).hidden).toBe(true);
    expect((bar.el.querySelector('.sv-peek__streak') as HTMLElement).hidden).toBe(true);
    expect(bar.el.querySelector('.sv-pill__unit')!.textContent).toBe('beans — brewing');
  });

  it('a blocked Feed opens the tip with the reason instead of feeding', () => {
    const onFeed = vi.fn();
    const bar = make({ onFeed });
    bar.update(state({ canFeed: false, feedBlocked: 'No cats here yet. Feed them when one drops by.' }));
    const feed = bar.el.querySelector<HTMLButtonElement>('.sv-peek__btn--feed')!;
    expect(feed.getAttribute('aria-disabled')).toBe('true');
    feed.click();
    expect(onFeed).not.toHaveBeenCalled();
    expect(bar.el.querySelector('.sv-peek__tip')!.textContent).toBe('No cats here yet. Feed them when one drops by.');
    bar.update(state());
    expect((bar.el.querySelector('.sv-peek__tip') as HTMLElement).hidden).toBe(true);
    feed.click();
    expect(onFeed).toHaveBeenCalledOnce();
  });

  // Pressing in the bar must not move what is under the pointer before the click: the tip, at the bar's foot, stays
  // up through a press inside the bar; a press outside it closes the tip at once.
  it.each([
    { press: 'another row that explains itself', at: '.sv-peek__hour', afterPress: true, afterRelease: true },
    { press: 'a button of the bar', at: '.sv-peek__btn--feed', afterPress: true, afterRelease: false },
    { press: 'the page outside the bar', at: 'body', afterPress: false, afterRelease: false },
  ])('a tip open on the status, pressed on $press', ({ at, afterPress, afterRelease }) => {
    const bar = make();
    bar.update(state());
    const tip = bar.el.querySelector<HTMLElement>('.sv-peek__tip')!;
    bar.el.querySelector<HTMLElement>('.sv-peek__status')!.click();
    expect(tip.hidden).toBe(false);
    const target = document.querySelector(at)!;
    target.dispatchEvent(new Event('pointerdown', { bubbles: true }));
    expect(tip.hidden).toBe(!afterPress);
    target.dispatchEvent(new Event('pointerup', { bubbles: true }));
    expect(tip.hidden).toBe(!afterRelease);
  });

  it('opens after the hover delay, and stays shut while suppressed unless pinned', () => {
    const bar = make();
    host.dispatchEvent(new Event('pointerenter'));
    vi.advanceTimersByTime(299);
    expect(bar.el.classList.contains('is-open')).toBe(false);
    vi.advanceTimersByTime(1);
    expect(bar.el.classList.contains('is-open')).toBe(true);
    bar.setSuppressed(true);
    expect(bar.el.classList.contains('is-open')).toBe(false);
    bar.setPinned(true);
    expect(bar.el.classList.contains('is-open')).toBe(true);
  });

  it.each([
    ['nav unpinned first', ['nav', 'suppress']],
    ['suppression lifted first', ['suppress', 'nav']],
  ])('closing the drawer with the pointer on the café leaves the bar open (%s)', (_, order) => {
    const nav = createNavBar(() => {});
    const bar = make({ nav: nav.el });
    bar.setSuppressed(true);
    bar.setNavPinned(true);
    const hover = vi.spyOn(host, 'matches').mockImplementation((q) => q === ':hover');
    for (const step of order)
      if (step === 'nav') bar.setNavPinned(false);
      else bar.setSuppressed(false);
    expect(bar.el.classList.contains('is-open')).toBe(true);
    expect(bar.el.classList.contains('is-nav-only')).toBe(false);
    hover.mockRestore();
  });

  it('pinning cancels compact mode without changing the stored choice', () => {
    localStorage.setItem(PAGE_KEYS.peekCompact, '1');
    const bar = make();
    expect(bar.el.classList.contains('is-compact')).toBe(true);
    bar.setPinned(true);
    expect(bar.el.classList.contains('is-compact')).toBe(false);
    expect(localStorage.getItem(PAGE_KEYS.peekCompact)).toBe('1');
    bar.setPinned(false);
    expect(bar.el.classList.contains('is-compact')).toBe(true);
    bar.el.querySelector<HTMLButtonElement>('.sv-peek__fold')!.click();
    expect(localStorage.getItem(PAGE_KEYS.peekCompact)).toBe('0');
  });

  it('with a navigation: nav-only while nav-pinned, no Shop button in the row', () => {
    const nav = createNavBar(() => {});
    const bar = make({ nav: nav.el });
    expect(bar.el.querySelector('.sv-peek__btn--edit')).toBeNull();
    bar.setNavPinned(true);
    expect(bar.el.className).toContain('is-nav-only');
    expect(bar.el.classList.contains('is-open')).toBe(true);
    bar.setNavPinned(false);
    expect(bar.el.classList.contains('is-open')).toBe(false);
  });

  it('focus handed back by a closing panel reopens the bar after a key, not after a click', () => {
    const nav = createNavBar(() => {});
    const bar = make({ nav: nav.el });
    const navButton = bar.el.querySelector<HTMLButtonElement>('button')!;
    for (const [input, open] of [
      [() => document.dispatchEvent(new Event('pointerdown')), false],
      [() => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })), true],
    ] as const) {
      bar.setNavPinned(true);
      input();
      bar.setNavPinned(false);
      navButton.dispatchEvent(new CustomEvent(FOCUS_RETURN_EVENT, { bubbles: true }));
      navButton.dispatchEvent(new FocusEvent('focusin', { bubbles: true }));
      expect(bar.el.classList.contains('is-open'), open ? 'after a key' : 'after a click').toBe(open);
      bar.setPinned(true);
      bar.setPinned(false);
    }
  });

  it('closes once the player has left it, though the web view sent no pointer leave', () => {
    const nav = createNavBar(() => {});
    const bar = make({ nav: nav.el });
    const navButton = bar.el.querySelector<HTMLButtonElement>('button')!;
    let overBar = true;
    vi.spyOn(host, 'matches').mockImplementation((q) => q === ':hover' && overBar);
    const isOpen = () => bar.el.classList.contains('is-open');
    const cases: [string, () => void][] = [
      // The tour ends with a click on its last button, above the bar.
      [
        'after the tour',
        () => {
          bar.setPinned(true);
          host.dispatchEvent(new Event('pointerenter'));
          vi.advanceTimersByTime(300);
          bar.setPinned(false);
        },
      ],
      // A panel closed with Escape hands focus back to its button.
      [
        'after Escape on a panel',
        () => {
          bar.setNavPinned(true);
          document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
          bar.setNavPinned(false);
          navButton.dispatchEvent(new CustomEvent(FOCUS_RETURN_EVENT, { bubbles: true }));
        },
      ],
    ];
    for (const [when, leave] of cases) {
      overBar = true;
      leave();
      expect(isOpen(), when).toBe(true);
      vi.advanceTimersByTime(5_000);
      expect(isOpen(), `${when}: pointer still on it`).toBe(true);
      overBar = false;
      vi.advanceTimersByTime(10_000);
      expect(isOpen(), `${when}: pointer gone`).toBe(false);
    }
  });

  /**
   * A bar opened by hovering, in a window that catches the pointer only where
   * the café is drawn; `moveOver` sends a move over the café (`caught`) or
   * over the click-through area.
   */
  const hoveredWithClearArea = () => {
    let caught = true;
    const bar = make({ catchesPointer: () => caught });
    vi.spyOn(host, 'matches').mockImplementation((q) => q === ':hover');
    host.dispatchEvent(new Event('pointerenter'));
    vi.advanceTimersByTime(300);
    return {
      isOpen: () => bar.el.classList.contains('is-open'),
      moveOver: (over: 'café' | 'clear area') => {
        caught = over === 'café';
        document.dispatchEvent(new MouseEvent('pointermove', { clientX: 10, clientY: 10 }));
      },
    };
  };

  it('opens again on a move over the café after a move through the click-through area closed it', () => {
    // The web view keeps its hover when the pointer leaves through the
    // click-through area, so coming back sends moves but no enter.
    const { isOpen, moveOver } = hoveredWithClearArea();
    expect(isOpen()).toBe(true);

    moveOver('clear area');
    vi.advanceTimersByTime(2_000);
    expect(isOpen(), 'moved over the clear corner').toBe(false);

    moveOver('café');
    vi.advanceTimersByTime(299);
    expect(isOpen(), 'before the hover delay').toBe(false);
    vi.advanceTimersByTime(1);
    expect(isOpen(), 'back on the café').toBe(true);
    // Moves while open leave the closing watch alone: leaving still closes it.
    moveOver('café');
    moveOver('clear area');
    vi.advanceTimersByTime(2_000);
    expect(isOpen(), 'gone again').toBe(false);

    // Out of the window while it caught the pointer: a leave comes, though the hover may stay.
    moveOver('café');
    vi.advanceTimersByTime(300);
    expect(isOpen(), 'back once more').toBe(true);
    host.dispatchEvent(new Event('pointerleave'));
    vi.advanceTimersByTime(1_000);
    expect(isOpen(), 'left the window').toBe(false);
  });

  it('a move into the click-through area gets a whole grace, long enough for a slow hand to cross the clear corner', () => {
    const { isOpen, moveOver } = hoveredWithClearArea();
    // Late in a grace period that the open bar keeps checking.
    vi.advanceTimersByTime(650);
    moveOver('clear area');
    // The page hears nothing more while the hand crosses the corner.
    vi.advanceTimersByTime(1_900);
    expect(isOpen(), 'on the way over the clear corner').toBe(true);
    // The host tells of the pointer arriving on the bar while the window let it through.
    moveOver('café');
    vi.advanceTimersByTime(5_000);
    expect(isOpen(), 'resting on the bar').toBe(true);
  });

  /**
   * A bar whose host tells where the pointer is: `tell` reports it over the
   * café (caught), over the window's clear area, or out of the window.
   */
  const toldBar = () => {
    let caught = true;
    const pointer = new PointerTruth();
    const bar = make({ pointer, catchesPointer: () => caught });
    vi.spyOn(document, 'elementFromPoint').mockImplementation(() => host);
    return {
      bar,
      isOpen: () => bar.el.classList.contains('is-open'),
      tell: (where: 'café' | 'clear area' | 'desktop') => {
        caught = where === 'café';
        pointer.report({ inside: where !== 'desktop', x: 10, y: 10 });
      },
    };
  };

  it('follows the told pointer, whatever pointer events the page heard', () => {
    const { isOpen, tell } = toldBar();
    tell('café');
    vi.advanceTimersByTime(299);
    expect(isOpen(), 'before the hover delay').toBe(false);
    vi.advanceTimersByTime(1);
    expect(isOpen(), 'resting on the café').toBe(true);

    // The web view's leave (or its stale hover) says nothing once the host tells.
    host.dispatchEvent(new Event('pointerleave'));
    vi.advanceTimersByTime(5_000);
    expect(isOpen(), 'a page leave while told on the café').toBe(true);

    // Out over the clear corner and back onto the bar within a slow hand's time.
    tell('clear area');
    vi.advanceTimersByTime(1_500);
    expect(isOpen(), 'over the clear corner').toBe(true);
    tell('café');
    vi.advanceTimersByTime(30_000);
    expect(isOpen(), 'resting on the bar after the corner').toBe(true);

    // Off over the clear part to the desktop: the usual grace counts from leaving the window.
    tell('clear area');
    vi.advanceTimersByTime(1_000);
    tell('desktop');
    vi.advanceTimersByTime(699);
    expect(isOpen(), 'within the grace').toBe(true);
    vi.advanceTimersByTime(1);
    expect(isOpen(), 'gone to the desktop').toBe(false);

    // Back onto the café, and off it before the delay: it stays shut.
    tell('café');
    vi.advanceTimersByTime(200);
    tell('desktop');
    vi.advanceTimersByTime(5_000);
    expect(isOpen(), 'passed over the café').toBe(false);
  });

  it('a focused row losing its focus as the bar closes leaves the next hover to open it', () => {
    const { isOpen, tell, bar } = toldBar();
    tell('café');
    vi.advanceTimersByTime(300);
    const row = bar.el.querySelector<HTMLElement>('.sv-peek__info')!;
    row.focus();
    // Off over the clear area: the bar closes with the row still focused.
    tell('clear area');
    vi.advanceTimersByTime(2_000);
    expect(isOpen(), 'left over the clear area').toBe(false);
    // Back on the café at once; the web view drops the hidden row's focus a moment later.
    tell('café');
    row.dispatchEvent(new FocusEvent('focusout', { bubbles: true }));
    vi.advanceTimersByTime(300);
    expect(isOpen(), 'resting on the café').toBe(true);
  });

  it('folded with ▴ under a resting pointer, the bar stays, folded, until the pointer moves away', () => {
    let caught = true;
    const pointer = new PointerTruth();
    const bar = make({ pointer, catchesPointer: () => caught });
    vi.spyOn(document, 'elementFromPoint').mockImplementation(() => host);
    const isOpen = () => bar.el.classList.contains('is-open');
    pointer.report({ inside: true, x: 300, y: 40 });
    vi.advanceTimersByTime(300);
    expect(isOpen()).toBe(true);
    const fold = bar.el.querySelector<HTMLButtonElement>('.sv-peek__fold')!;
    fold.dispatchEvent(new MouseEvent('click', { bubbles: true, detail: 1 }));
    // The folded head no longer reaches the resting pointer: the window lets it through there.
    caught = false;
    vi.advanceTimersByTime(10_000);
    expect([isOpen(), bar.el.classList.contains('is-compact')], 'resting where it folded').toEqual([true, true]);
    pointer.report({ inside: true, x: 340, y: 20 });
    vi.advanceTimersByTime(2_000);
    expect(isOpen(), 'moved on over the clear area').toBe(false);
  });
});

describe('navigation', () => {
  it('marks exactly the active panel and reports choices', () => {
    const chosen: string[] = [];
    const nav = createNavBar((p) => chosen.push(p));
    nav.button('codex')!.click();
    nav.setActive('codex');
    const pressed = [...nav.el.querySelectorAll('[aria-pressed="true"]')].map((b) => (b as HTMLElement).dataset.panel);
    expect(pressed).toEqual(['codex']);
    nav.setActive(null);
    expect(nav.el.querySelectorAll('.is-active')).toHaveLength(0);
    expect(chosen).toEqual(['codex']);
    expect([...nav.el.querySelectorAll('.sv-nav__label')].map((l) => l.textContent)).toEqual([
      'Shop',
      'Style',
      'Cats',
      'Wardrobe',
      'More',
    ]);
  });
});
