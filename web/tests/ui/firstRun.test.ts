// @vitest-environment happy-dom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { PointerTruth } from '../../src/core/pointerTruth';
import {
  COACH_PULSE_STEP_MS,
  COACH_PULSE_TURNS,
  coachBubblePlace,
  keepInViewport,
  showFirstRun,
  splitEmphasis,
  startCoachMarks,
} from '../../src/ui/firstRun';

describe('first-run dialog', () => {
  beforeEach(() => {
    document.head.innerHTML = '';
    document.body.innerHTML = '<div id="host"></div>';
  });

  it('splits the copy at its emphasis and never inserts markup', () => {
    expect(splitEmphasis('a <em>b</em> c <em>d</em>')).toEqual(['a ', 'b', ' c <em>d</em>']);
    expect(splitEmphasis('plain')).toBeNull();
    const host = document.getElementById('host')!;
    showFirstRun(host, () => {}, { copy: 'web' });
    const p = host.querySelector('.sv-firstrun__text')!;
    expect(p.querySelector('em')!.textContent).toBe('that');
    expect(p.textContent).toContain('You can pause anytime in Settings.');
    expect(host.querySelector('.sv-firstrun__title')!.textContent).toBe('Welcome to your cat café');
  });

  it('"Got it" has focus, acknowledges once and removes the dialog', () => {
    const host = document.getElementById('host')!;
    const ack = vi.fn();
    showFirstRun(host, ack);
    const ok = host.querySelector<HTMLButtonElement>('.sv-firstrun__ok')!;
    expect(document.activeElement).toBe(ok);
    ok.click();
    ok.click();
    expect(ack).toHaveBeenCalledOnce();
    expect(host.querySelector('.sv-firstrun-wrap')).toBeNull();
  });
});

describe('coach marks', () => {
  beforeEach(() => {
    document.body.innerHTML = '<div id="p"><b id="a"></b><b id="b"></b></div>';
  });

  it('walks the steps, moves the highlight and finishes once', () => {
    const parent = document.getElementById('p')!;
    const done = vi.fn();
    const a = document.getElementById('a')!;
    const tour = startCoachMarks(
      parent,
      [{ text: 'one', target: () => a }, { text: 'two', target: () => null }, { text: 'three' }],
      done,
    );
    const q = (s: string) => tour.el.querySelector<HTMLElement>(s)!;
    expect(q('.sv-coach__step').textContent).toBe('1 of 3');
    expect(a.classList.contains('sv-coach-target')).toBe(true);
    expect(document.activeElement).toBe(q('.sv-coach__next'));
    q('.sv-coach__next').click();
    expect(a.classList.contains('sv-coach-target')).toBe(false);
    expect(q('.sv-coach__text').textContent).toBe('two');
    q('.sv-coach__next').click();
    expect(q('.sv-coach__next').textContent).toBe('Got it');
    expect(q('.sv-coach__skip').hidden).toBe(true);
    q('.sv-coach__next').click();
    tour.skip();
    expect(done).toHaveBeenCalledOnce();
    expect(tour.el.isConnected).toBe(false);
  });

  /** A ResizeObserver the test drives: `resized` calls it back, `observed` is what it watches. */
  const stubResizeObserver = () => {
    const watch = { observed: [] as Element[], resized: (): void => {} };
    vi.stubGlobal(
      'ResizeObserver',
      class {
        constructor(cb: () => void) {
          watch.resized = cb;
        }
        observe(el: Element) {
          watch.observed.push(el);
        }
        disconnect() {
          watch.observed.length = 0;
        }
      },
    );
    return watch;
  };

  it('the bubble follows its target when the panel round it changes size', () => {
    const watch = stubResizeObserver();
    const { observed } = watch;
    const resized = () => watch.resized();
    const parent = document.getElementById('p')!;
    const a = document.getElementById('a')!;
    let targetTop = 200;
    a.getBoundingClientRect = () => new DOMRect(310, targetTop, 90, 20);
    const tour = startCoachMarks(parent, [{ text: 'one', target: () => a }, { text: 'two' }], () => {});
    tour.el.getBoundingClientRect = () => new DOMRect(0, 0, 300, 110);
    resized();
    expect(observed).toEqual([a]);
    const top = () => Number.parseFloat(tour.el.style.top);
    expect(top() + 110).toBeLessThanOrEqual(200);
    vi.useFakeTimers();
    // A new line in the panel lifts the target by 20 px (the player's own
    // input turned the bar to Brewing). The hand may be on its way across
    // the desktop, where the page sees no move: the bubble waits a whole
    // trip, then rises with the target.
    let before = top();
    targetTop = 180;
    resized();
    vi.advanceTimersByTime(1_900);
    expect(top()).toBe(before);
    vi.advanceTimersByTime(200);
    expect(top() + 110).toBeLessThanOrEqual(180);
    // While the pointer heads for "Next" the bubble stays put, and follows once the pointer rests.
    before = top();
    targetTop = 60;
    resized();
    vi.advanceTimersByTime(1_500);
    document.dispatchEvent(new Event('pointermove'));
    vi.advanceTimersByTime(900);
    expect(top()).toBe(before);
    vi.advanceTimersByTime(200);
    expect(top()).not.toBe(before);
    vi.useRealTimers();
    tour.skip();
    expect(observed).toEqual([]);
    vi.unstubAllGlobals();
  });

  it('with the pointer told, the bubble keeps still under a hand in the window and follows once it is away', () => {
    const watch = stubResizeObserver();
    const resized = () => watch.resized();
    const pointer = new PointerTruth();
    const a = document.getElementById('a')!;
    let targetTop = 200;
    a.getBoundingClientRect = () => new DOMRect(310, targetTop, 90, 20);
    const tour = startCoachMarks(document.getElementById('p')!, [{ text: 'one', target: () => a }], () => {}, { pointer });
    tour.el.getBoundingClientRect = () => new DOMRect(0, 0, 300, 110);
    resized();
    const top = () => Number.parseFloat(tour.el.style.top);
    vi.useFakeTimers();
    // The status flips as the hand heads for "Next": the bubble stays while the hand moves in the window.
    const before = top();
    pointer.report({ inside: true, x: 5, y: 5 });
    targetTop = 180;
    resized();
    vi.advanceTimersByTime(900);
    pointer.report({ inside: true, x: 6, y: 6 });
    vi.advanceTimersByTime(900);
    expect(top(), 'a hand on its way').toBe(before);
    // The hand rests in the window (after "Got it", by "Next"): still no move.
    vi.advanceTimersByTime(5_000);
    expect(top(), 'a resting hand').toBe(before);
    // Gone from the window: the bubble rises with its target at the next look.
    pointer.report({ inside: false, x: 900, y: 6 });
    vi.advanceTimersByTime(500);
    expect(top() + 110).toBeLessThanOrEqual(180);
    vi.useRealTimers();
    tour.skip();
    vi.unstubAllGlobals();
  });

  it('the highlight turns its colour on a timer, moves with the step and leaves nothing running at the end', () => {
    vi.useFakeTimers();
    const parent = document.getElementById('p')!;
    const a = document.getElementById('a')!;
    const b = document.getElementById('b')!;
    const tour = startCoachMarks(
      parent,
      [
        { text: 'one', target: () => a },
        { text: 'two', target: () => b },
      ],
      () => {},
    );
    // No CSS animation keeps the page restyling every frame while the tour is up, and no class
    // change wakes the page's layout watches: the colour turns with a data attribute.
    const sheet = document.getElementById('sv-coach-style')!.textContent!;
    expect(sheet).not.toMatch(/\.sv-coach-target[^{]*\{[^}]*animation/);
    const lit = (el: Element) => el.hasAttribute('data-coach-lit');
    expect(lit(a)).toBe(false);
    vi.advanceTimersByTime(COACH_PULSE_STEP_MS);
    expect(lit(a)).toBe(true);
    vi.advanceTimersByTime(COACH_PULSE_STEP_MS);
    expect(lit(a)).toBe(false);
    vi.advanceTimersByTime(COACH_PULSE_STEP_MS);
    tour.el.querySelector<HTMLElement>('.sv-coach__next')!.click();
    expect([a.className, lit(a)]).toEqual(['', false]);
    vi.advanceTimersByTime(COACH_PULSE_STEP_MS);
    expect(lit(b)).toBe(true);
    tour.skip();
    expect([b.className, lit(b)]).toEqual(['', false]);
    expect(vi.getTimerCount()).toBe(0);
    vi.useRealTimers();
  });

  it('the highlight holds its colour while nobody watches, and pulses again when the player is back', async () => {
    vi.useFakeTimers();
    const a = document.getElementById('a')!;
    let there = true;
    const tour = startCoachMarks(document.getElementById('p')!, [{ text: 'one', target: () => a }], () => {}, {
      watched: () => there,
    });
    // Each step's colour (lit or not) and the attribute writes the page saw over the steps.
    let writes = 0;
    const watch = new MutationObserver((records) => (writes += records.length));
    watch.observe(a, { attributes: true, attributeFilter: ['data-coach-lit'] });
    const turns = async (steps: number): Promise<{ lit: boolean[]; writes: number }> => {
      writes = 0;
      const lit: boolean[] = [];
      for (let i = 0; i < steps; i++) {
        vi.advanceTimersByTime(COACH_PULSE_STEP_MS);
        lit.push(a.hasAttribute('data-coach-lit'));
      }
      await Promise.resolve();
      return { lit, writes };
    };
    expect(await turns(1)).toEqual({ lit: [true], writes: 1 });
    // Gone while lit: it turns back to the steady colour once, then nothing changes at all.
    there = false;
    expect(await turns(6)).toEqual({ lit: [false, false, false, false, false, false], writes: 1 });
    there = true;
    expect(await turns(2)).toEqual({ lit: [true, false], writes: 2 });
    watch.disconnect();
    tour.skip();
    vi.useRealTimers();
  });

  it('each step pulses a few times, then holds still while the bubble is read', () => {
    vi.useFakeTimers();
    const [a, b] = [document.getElementById('a')!, document.getElementById('b')!];
    const tour = startCoachMarks(
      document.getElementById('p')!,
      [
        { text: 'one', target: () => a },
        { text: 'two', target: () => b },
      ],
      () => {},
    );
    const turnsOf = (el: Element, steps: number): number => {
      let turns = 0;
      for (let i = 0; i < steps; i++) {
        const was = el.hasAttribute('data-coach-lit');
        vi.advanceTimersByTime(COACH_PULSE_STEP_MS);
        if (el.hasAttribute('data-coach-lit') !== was) turns += 1;
      }
      return turns;
    };
    expect(turnsOf(a, 3 * COACH_PULSE_TURNS)).toBe(COACH_PULSE_TURNS);
    expect(a.hasAttribute('data-coach-lit')).toBe(false);
    tour.el.querySelector<HTMLElement>('.sv-coach__next')!.click();
    expect(turnsOf(b, 3 * COACH_PULSE_TURNS)).toBe(COACH_PULSE_TURNS);
    tour.skip();
    vi.useRealTimers();
  });

  it('a one-step tour and an empty one', () => {
    const parent = document.getElementById('p')!;
    const done = vi.fn();
    const tour = startCoachMarks(parent, [{ text: 'only' }], done);
    expect(tour.el.querySelector('.sv-coach__step')!.textContent).toBe('1 of 1');
    expect(tour.el.querySelector('.sv-coach__next')!.textContent).toBe('Got it');
    startCoachMarks(parent, [], done);
    expect(done).toHaveBeenCalledOnce();
  });
});

describe('keepInViewport', () => {
  it('moves a pop-up that rises above the window down, and undoes it after a resize', () => {
    vi.useFakeTimers();
    const el = document.createElement('div');
    document.body.appendChild(el);
    let top = -10;
    vi.spyOn(el, 'getBoundingClientRect').mockImplementation(() => ({ top }) as DOMRect);
    const stop = keepInViewport(el);
    expect(el.style.getPropertyValue('translate')).toBe('0 14px');
    top = 20;
    window.dispatchEvent(new Event('resize'));
    vi.advanceTimersByTime(50);
    expect(el.style.getPropertyValue('translate')).toBe('');
    stop();
    vi.useRealTimers();
  });
});

describe('keepInViewport during a rise-in', () => {
  it('measures again when the animation ends, so the card ends 4 px inside the top edge', () => {
    vi.useFakeTimers();
    const el = document.createElement('div');
    document.body.appendChild(el);
    // The rise-in starts 8 px low: the card's top reads 6 px while it runs, -2 px once it is in place.
    let top = 6;
    vi.spyOn(el, 'getBoundingClientRect').mockImplementation(() => ({ top }) as DOMRect);
    const stop = keepInViewport(el, 4);
    expect(el.style.getPropertyValue('translate')).toBe('');
    top = -2;
    el.dispatchEvent(new Event('animationend'));
    vi.advanceTimersByTime(50);
    expect(el.style.getPropertyValue('translate')).toBe('0 6px');
    stop();
    vi.useRealTimers();
  });
});

describe('coach bubble placement', () => {
  const tall = { width: 612, height: 868 };
  const size = { width: 300, height: 100 };
  it.each([
    [
      'above a pill with headroom over it',
      { left: 320, top: 300, width: 90, height: 24 },
      tall,
      { left: 215, top: 190, side: 'above' },
    ],
    [
      'below a target at the top edge',
      { left: 320, top: 20, width: 90, height: 24 },
      tall,
      { left: 215, top: 54, side: 'below' },
    ],
    ['8 px from the right edge', { left: 560, top: 300, width: 40, height: 24 }, tall, { left: 304, top: 190, side: 'above' }],
    ['8 px from the left edge', { left: 0, top: 300, width: 20, height: 24 }, tall, { left: 8, top: 190, side: 'above' }],
    ['inside a window too low for either side', { left: 100, top: 40, width: 40, height: 40 }, { width: 612, height: 150 }, null],
  ])('%s', (_name, target, view, want) => {
    expect(coachBubblePlace(target, size, view)).toEqual(want);
  });
  it('keeps the side it stood on while that still fits, so a shifting target is not crossed', () => {
    const pill = { left: 320, top: 130, width: 90, height: 24 };
    expect(coachBubblePlace(pill, size, tall, 8, 10, 'below')).toEqual({ left: 215, top: 164, side: 'below' });
    expect(coachBubblePlace(pill, size, tall)?.side).toBe('above');
    expect(coachBubblePlace({ ...pill, top: 40 }, size, tall, 8, 10, 'above')?.side).toBe('below');
  });
});
