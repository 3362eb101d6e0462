// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { GameEngine } from '../../../src/game/rules/engine';
import { newSave } from '../../../src/game/save';
import { wireCelebrations } from '../../../src/app/wiring/celebrations';
import { ModalStack } from '../../../src/ui/modalStack';

const NOW = new Date(2026, 0, 7, 12).getTime();

describe('celebrations and open panels', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    document.head.innerHTML = '';
    document.body.innerHTML = '<div id="host"></div>';
  });
  afterEach(() => vi.useRealTimers());

  const setup = () => {
    const host = document.getElementById('host')!;
    const modals = new ModalStack(document);
    const engine = new GameEngine({ save: newSave(NOW), now: () => NOW });
    const c = wireCelebrations({ host, engine, modals, play: () => {}, isSuspended: () => false });
    const cards = () => host.querySelectorAll('.sv-grow').length;
    const stack = () => host.querySelector('.sv-toasts')!;
    return { c, modals, cards, stack };
  };

  it.each(['history', 'help', 'coach', 'receipt'])('a moment waits while the "%s" panel is open', (id) => {
    const { c, modals, cards } = setup();
    const close = modals.push({ id, close: () => {} });
    c.cheer({ head: 'Your regular', title: 'Mochi', blurb: 'Mochi keeps you company.' }, { key: 'regular:hello' });
    vi.advanceTimersByTime(1000);
    expect(cards()).toBe(0);
    close();
    c.moments.poke();
    expect(cards()).toBe(1);
  });

  it('a card already up is out of sight while a panel is open, and back after', () => {
    const { c, modals, cards, stack } = setup();
    c.cheer({ head: 'Winter is here', title: 'Snow on the sill', blurb: 'The cocoa is on.' }, { key: 'season' });
    expect(cards()).toBe(1);
    const close = modals.push({ id: 'help', close: () => {} });
    expect(stack().classList.contains('is-covered')).toBe(true);
    expect(getComputedStyle(stack()).visibility).toBe('hidden');
    close();
    expect(stack().classList.contains('is-covered')).toBe(false);
  });
});
