// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createMusicButton, type MusicSettings } from '../../src/ui/musicButton';
import { markSyntheticPointer } from '../../src/ui/syntheticPointer';

function setup(initial: MusicSettings = { musicOn: true, musicVolume: 0.35 }) {
  const settings = { ...initial };
  const patches: Partial<MusicSettings>[] = [];
  const button = createMusicButton({
    parent: document.body,
    className: 'extra',
    get: () => settings,
    set: (patch) => {
      patches.push(patch);
      Object.assign(settings, patch);
    },
  });
  const q = <T extends Element>(s: string) => button.el.querySelector(s) as T;
  const btn = q<HTMLButtonElement>('.sv-music__btn');
  const pop = q<HTMLElement>('.sv-music__pop');
  const range = q<HTMLInputElement>('input[type=range]');
  const press = (type: string, target: Element = btn, init: PointerEventInit = { button: 0 }) =>
    target.dispatchEvent(new PointerEvent(type, { bubbles: true, ...init }));
  return { button, settings, patches, btn, pop, range, press };
}

describe('music button', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    document.head.innerHTML = '';
    document.body.innerHTML = '';
  });
  afterEach(() => vi.useRealTimers());

  it('toggles music with a tap and tells its state in words', () => {
    const { btn, settings, pop, button } = setup();
    expect(button.el.className).toBe('sv-music extra');
    expect(btn.getAttribute('aria-pressed')).toBe('true');
    expect(btn.getAttribute('aria-label')).toBe('Music on. Tap to mute, hold for volume');
    expect(btn.title).toBe('Music on ·\u00a0hold or press ↑↓ for volume');
    btn.click();
    expect(settings.musicOn).toBe(false);
    expect(btn.getAttribute('aria-pressed')).toBe('false');
    expect(btn.getAttribute('aria-label')).toBe('Music off. Tap to play, hold for volume');
    expect(btn.title).toBe('Music off');
    expect(pop.hidden).toBe(true);
    // Switched on: the volume shows for 4 s without taking focus.
    btn.click();
    expect(pop.hidden).toBe(false);
    expect(document.activeElement).not.toBe(pop.querySelector('input'));
    vi.advanceTimersByTime(3999);
    expect(pop.hidden).toBe(false);
    vi.advanceTimersByTime(1);
    expect(pop.hidden).toBe(true);
  });

  it('keeps the pop-up open once the player touches it', () => {
    const { btn, pop, press } = setup({ musicOn: false, musicVolume: 0.5 });
    btn.click();
    press('pointerdown', pop);
    vi.advanceTimersByTime(10_000);
    expect(pop.hidden).toBe(false);
  });

  it('opens the pop-up after a 450 ms hold and ignores the click that follows', () => {
    const { btn, pop, press, settings } = setup();
    press('pointerdown');
    vi.advanceTimersByTime(449);
    expect(pop.hidden).toBe(true);
    vi.advanceTimersByTime(1);
    expect(pop.hidden).toBe(false);
    press('pointerup');
    btn.click();
    expect(settings.musicOn).toBe(true);
    expect(pop.hidden).toBe(false);
    // A release before the hold is a plain tap.
    press('pointerdown');
    vi.advanceTimersByTime(200);
    press('pointerleave');
    vi.advanceTimersByTime(1000);
    btn.click();
    expect(settings.musicOn).toBe(false);
  });

  it('sets the volume from the range and turns music on when raised from off', () => {
    const { range, settings, patches, pop, btn } = setup({ musicOn: false, musicVolume: 0 });
    expect(pop.querySelector('.sv-music__value')!.textContent).toBe('0%');
    range.value = '40';
    range.dispatchEvent(new Event('input'));
    expect(patches.at(-1)).toEqual({ musicVolume: 0.4, musicOn: true });
    expect(settings).toEqual({ musicOn: true, musicVolume: 0.4 });
    expect(pop.querySelector('.sv-music__value')!.textContent).toBe('40%');
    expect(btn.getAttribute('aria-pressed')).toBe('true');
    range.value = '0';
    range.dispatchEvent(new Event('input'));
    expect(patches.at(-1)).toEqual({ musicVolume: 0 });
  });

  it('answers the keyboard and the context menu', () => {
    const { btn, pop, range } = setup();
    const key = (target: Element, k: string) => target.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true }));
    key(btn, 'ArrowUp');
    expect(pop.hidden).toBe(false);
    expect(document.activeElement).toBe(range);
    key(range, 'Enter');
    expect(pop.hidden).toBe(true);
    expect(document.activeElement).toBe(btn);
    key(btn, 'ArrowDown');
    key(btn, 'Escape');
    expect(pop.hidden).toBe(true);
    const menu = new Event('contextmenu', { cancelable: true });
    btn.dispatchEvent(menu);
    expect(menu.defaultPrevented).toBe(true);
    expect(pop.hidden).toBe(false);
    btn.dispatchEvent(new Event('contextmenu', { cancelable: true }));
    expect(pop.hidden).toBe(true);
  });

  it('closes on a press outside, but not on one the zoom forwarded', () => {
    const { btn, pop, button } = setup();
    btn.dispatchEvent(new Event('contextmenu', { cancelable: true }));
    const outside = document.createElement('div');
    document.body.append(outside);
    outside.dispatchEvent(markSyntheticPointer(new PointerEvent('pointerdown', { bubbles: true })));
    expect(pop.hidden).toBe(false);
    outside.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));
    expect(pop.hidden).toBe(true);
    btn.dispatchEvent(new Event('contextmenu', { cancelable: true }));
    button.setHidden(true);
    expect(button.el.hidden).toBe(true);
    expect(pop.hidden).toBe(true);
    button.destroy();
    expect(document.querySelector('.sv-music')).toBeNull();
  });
});
