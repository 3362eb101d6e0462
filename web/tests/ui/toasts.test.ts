// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createAchievementToasts, createCheerToasts, createGrowthToast, toastStack } from '../../src/ui/toasts';

describe('toasts', () => {
  let host: HTMLElement;
  beforeEach(() => {
    vi.useFakeTimers();
    document.head.innerHTML = '';
    document.body.innerHTML = '<div id="host"></div>';
    host = document.getElementById('host')!;
  });
  afterEach(() => vi.useRealTimers());

  const titles = () => [...host.querySelectorAll('.sv-toast__title')].map((t) => t.textContent);

  it('keeps one stack per host and makes a new one when it was removed', () => {
    const a = toastStack(host);
    expect(toastStack(host)).toBe(a);
    a.remove();
    const b = toastStack(host);
    expect(b).not.toBe(a);
    expect(b.parentElement).toBe(host);
  });

  it('achievements take turns, first in first out, fading 200 ms before the end', () => {
    const t = createAchievementToasts({ host });
    t.show('One', 'a');
    t.show('Two', 'b');
    expect(titles()).toEqual(['One']);
    vi.advanceTimersByTime(3300);
    expect(host.querySelector('.sv-ach')!.classList.contains('is-leaving')).toBe(true);
    vi.advanceTimersByTime(200);
    expect(titles()).toEqual(['Two']);
    t.destroy();
    expect(titles()).toEqual([]);
  });

  it('a new growth toast replaces the shown one; texts go in as plain text', () => {
    const g = createGrowthToast({ host });
    g.show(8);
    g.show(10);
    expect(titles()).toEqual(['10 × 10']);
    // The pixel face's digits smear: the numbers are drawn as pixel art, the sign as text.
    expect(host.querySelectorAll('.sv-grow .sv-toast__title svg')).toHaveLength(2);
    const c = createCheerToasts({ host });
    const handle = c.show({ head: '<b>x</b>', title: 'Mochi', blurb: 'hi' });
    expect(host.querySelector('.sv-grow--cheer b')).toBeNull();
    expect(host.querySelector('.sv-grow--cheer .sv-toast__head')!.textContent).toBe('<b>x</b>');
    handle.update({ head: 'h', title: 'Mochi', blurb: 'hello again' });
    expect(host.querySelector('.sv-grow--cheer .sv-toast__blurb')!.textContent).toBe('hello again');
    handle.update({ head: 'h', title: '+25 beans', blurb: 'hello again' });
    expect(host.querySelector('.sv-grow--cheer .sv-toast__title')!.textContent).toBe('+25 beans');
    expect(host.querySelectorAll('.sv-grow--cheer .sv-toast__title svg')).toHaveLength(1);
    vi.advanceTimersByTime(6000);
    handle.update({ head: 'late', title: 'late', blurb: 'late' });
    expect(host.querySelector('.sv-grow--cheer')).toBeNull();
  });
});
