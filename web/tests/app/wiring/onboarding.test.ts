// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { wireOnboarding } from '../../../src/app/wiring/onboarding';
import { Panels } from '../../../src/app/wiring/panels';
import { GameEngine } from '../../../src/game/rules/engine';
import { newSave } from '../../../src/game/save';
import { ModalStack } from '../../../src/ui/modalStack';
import type { PeekBar } from '../../../src/ui';

const NOW = new Date(2026, 0, 7, 12).getTime();

/** A new café's onboarding over a real engine and panel table; `live` counts the engine subscriptions still held. */
function rig() {
  const host = document.getElementById('host')!;
  const engine = new GameEngine({ save: newSave(NOW), now: () => NOW });
  const live = new Set<object>();
  const on = engine.on.bind(engine);
  vi.spyOn(engine, 'on').mockImplementation((name, handler) => {
    const off = on(name, handler);
    const token = {};
    live.add(token);
    return () => {
      live.delete(token);
      off();
    };
  });
  const panels = new Panels(new ModalStack(document));
  // Timers of the engine and the stack themselves, not the onboarding's.
  const timersBefore = vi.getTimerCount();
  const peek = { el: document.createElement('div'), setPinned: vi.fn() } as unknown as PeekBar;
  const onboarding = wireOnboarding({
    host,
    engine,
    panels,
    peek,
    nav: null,
    cheer: vi.fn(),
    isSuspended: () => false,
    blocked: () => false,
    started: () => true,
  });
  const gotIt = () => host.querySelector<HTMLButtonElement>('.sv-firstrun__ok')!.click();
  return { engine, panels, onboarding, live, gotIt, timersBefore };
}

describe('onboarding', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    document.head.innerHTML = '';
    document.body.innerHTML = '<div id="host"></div>';
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it('starts the tour at the acknowledgement, before any second is counted', () => {
    const { engine, panels, onboarding, gotIt } = rig();
    onboarding.showFirstRunIfNeeded();
    expect(panels.isOpen('firstrun')).toBe(true);
    gotIt();
    expect(engine.needsFirstRun).toBe(false);
    expect(panels.isOpen('firstrun')).toBe(false);
    expect(panels.isOpen('coach')).toBe(true);
    expect(document.querySelector('.sv-coach')).not.toBeNull();
  });

  it('leaves no timer and no engine listener behind once destroyed', () => {
    const { panels, onboarding, live, gotIt, timersBefore } = rig();
    onboarding.showFirstRunIfNeeded();
    gotIt();
    panels.close('coach');
    onboarding.destroy();
    expect(live.size).toBe(0);
    expect(vi.getTimerCount()).toBe(timersBefore);
    // Nothing wakes up later either.
    vi.advanceTimersByTime(10_000);
    expect(panels.isOpen('coach')).toBe(false);
  });
});
