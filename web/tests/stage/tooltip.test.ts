// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Tooltip } from '../../src/stage/tooltip';

const sized = (t: Tooltip, w: number, h: number) =>
  vi.spyOn(t.element, 'getBoundingClientRect').mockReturnValue({ width: w, height: h } as DOMRect);

describe('Tooltip', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    document.head.innerHTML = '';
    document.body.innerHTML = '';
    Object.defineProperty(document.documentElement, 'clientWidth', { value: 300, configurable: true });
  });
  afterEach(() => vi.useRealTimers());

  it('installs its style sheet once per document', () => {
    new Tooltip();
    new Tooltip();
    expect(document.querySelectorAll('#sv-tooltip-style')).toHaveLength(1);
    expect(document.querySelectorAll('.sv-tooltip[role="tooltip"]')).toHaveLength(2);
  });

  it('shows after the delay, not before; hide cancels a pending show', () => {
    const t = new Tooltip();
    t.showSoon('Mochi', () => ({ x: 100, y: 100 }));
    vi.advanceTimersByTime(399);
    expect(t.isVisible).toBe(false);
    expect(t.isPending).toBe(true);
    t.hide();
    vi.advanceTimersByTime(1000);
    expect(t.isVisible).toBe(false);
  });

  it('a second showSoon within the delay keeps the first deadline with the new text', () => {
    const t = new Tooltip();
    t.showSoon('Mochi', () => ({ x: 100, y: 100 }));
    vi.advanceTimersByTime(300);
    t.showSoon('Smoke', () => ({ x: 100, y: 100 }));
    vi.advanceTimersByTime(100);
    expect(t.isVisible).toBe(true);
    expect(t.element.classList.contains('is-visible')).toBe(true);
    expect(t.element.textContent).toBe('Smoke');
  });

  it('while visible, showSoon changes text and place at once', () => {
    const t = new Tooltip();
    sized(t, 40, 20);
    t.showSoon('Mochi', () => ({ x: 100, y: 100 }));
    vi.advanceTimersByTime(400);
    expect(t.element.style.transform).toBe('translate(80px, 78px)');
    t.showSoon('Hi!', () => ({ x: 150, y: 60 }));
    expect(t.element.textContent).toBe('Hi!');
    expect(t.element.style.transform).toBe('translate(130px, 38px)');
  });

  it.each([
    ['near the right edge', { x: 295, y: 100 }, 40, 'translate(260px, 78px)'],
    ['near the top', { x: 100, y: 5 }, 40, 'translate(80px, 0px)'],
    ['wider than the page', { x: 100, y: 100 }, 400, 'translate(0px, 78px)'],
  ])('keeps inside the page: %s', (_n, p, w, want) => {
    const t = new Tooltip();
    sized(t, w, 20);
    t.showSoon('x', () => p);
    vi.advanceTimersByTime(400);
    expect(t.element.style.transform).toBe(want);
  });
});
