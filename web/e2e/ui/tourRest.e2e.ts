// The strip page rests while the tour shows as it does after it: over a span
// of the page's own time, with the tour up and then with it ended, the page
// restyles, lays out and runs animation-frame callbacks only a few times (the
// highlight's colour turns as each step begins, as it should), not on every frame; with
// the player away the highlight holds still and the page does nothing at all. Counted by Chromium itself
// (its performance counters), so a loaded machine cannot make it pass or fail.
import type { CDPSession, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { COACH_PULSE_STEP_MS } from '../../src/ui/firstRun';
import { animationsDone, launchChromium, openStripPage, pageLivedThrough, serveStatic } from '../support/browser';
import { installFakeShell } from '../support/strip';
import type {} from '../../src/app/strip';

/** The span each count covers, in the page's time. */
const SPAN_MS = 3_000;
/** What a span of `ms` may hold: the highlight's turns in it, and a few changes of the page's own besides. */
const bound = (ms: number) => Math.ceil(ms / COACH_PULSE_STEP_MS) + 4;

/** Counts every animation-frame callback the page asks for, in `__frames`. */
function countFrames(): void {
  const w = window as unknown as { __frames: number };
  w.__frames = 0;
  const ask = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => {
    w.__frames++;
    return ask(cb);
  };
}

describe('the strip page at rest', () => {
  let close: () => Promise<void>;
  let page: Page;
  let cdp: CDPSession;

  beforeAll(async () => {
    const server = await serveStatic();
    const browser = await launchChromium({ webgl: true });
    close = async () => {
      await browser.close();
      await server.close();
    };
    ({ page } = await openStripPage(browser, server.url, installFakeShell, '.sv-firstrun-wrap', {
      prepare: async (p) => {
        await p.addInitScript(countFrames);
      },
    }));
    cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable');
  }, 120_000);

  afterAll(async () => {
    await close?.();
  });

  /** Restyles, layouts and frame callbacks over a span of the page's time. */
  const workOverSpan = async () => {
    const counters = async () => {
      const { metrics } = await cdp.send('Performance.getMetrics');
      const [frames, now] = await page.evaluate(() => [(window as unknown as { __frames: number }).__frames, performance.now()]);
      const value = (name: string) => metrics.find((m) => m.name === name)?.value ?? Number.NaN;
      return { restyles: value('RecalcStyleCount'), layouts: value('LayoutCount'), frames, now };
    };
    const before = await counters();
    await pageLivedThrough(page, SPAN_MS);
    const after = await counters();
    return {
      restyles: after.restyles - before.restyles,
      layouts: after.layouts - before.layouts,
      frames: after.frames - before.frames,
      // The span as the page lived it: a slow answer on a loaded machine lengthens it.
      ms: after.now - before.now,
    };
  };

  it('does a few things a span while the tour shows, and after it ends', async () => {
    // The founding gift's toast, which follows the tour, is taken as seen: the rest after it is what counts.
    await page.waitForFunction(() => !!window.__sorvaneStrip?.handle, undefined, { timeout: 30_000 });
    await page.evaluate(() =>
      window.__sorvaneStrip!.handle!.engine.update((save) => {
        if (save.founding) save.founding.seen = true;
      }),
    );
    // By keys alone, so the pointer never rests on the bar and holds it open.
    await page.locator('.sv-firstrun__ok').press('Enter');
    await page.locator('.sv-coach-wrap').waitFor({ state: 'visible' });
    await page.locator('.sv-coach-target').waitFor();
    // The highlight does pulse as the step begins: its outline turns to the other colour and back,
    // read with the turn it shows (a slow look may come in late in the pulse).
    const outline = () => page.locator('.sv-coach-target').evaluate((e) => getComputedStyle(e).outlineColor);
    const look = () =>
      page
        .locator('.sv-coach-target')
        .evaluate((e) => ({ lit: e.hasAttribute('data-coach-lit'), colour: getComputedStyle(e).outlineColor }));
    let litColour = '';
    const lit = async () => {
      const seen = await look();
      if (seen.lit) litColour = seen.colour;
      return seen.lit;
    };
    await expect.poll(lit).toBe(true);
    await expect.poll(lit).toBe(false);
    const first = await outline();
    expect(litColour).not.toBe(first);
    await animationsDone(page);
    const touring = await workOverSpan();
    // With the player away the highlight holds its colour: not a restyle in a span of it,
    // as each turn would be a whole new picture of the window. It pulses again on their return.
    const tick = (active: boolean) =>
      page.evaluate((a) => {
        const w = window as unknown as { __emit: (e: string, p: unknown) => void };
        w.__emit('focus://tick', { active: a, ts: Date.now() });
      }, active);
    await tick(false);
    await pageLivedThrough(page, COACH_PULSE_STEP_MS);
    const held = await outline();
    const away = await workOverSpan();
    const stillHeld = await outline();
    // The colour it holds is the steady one a player who asks for less motion sees.
    await page.emulateMedia({ reducedMotion: 'reduce' });
    const steady = await outline();
    await page.emulateMedia({ reducedMotion: null });
    await tick(true);
    await expect.poll(outline).not.toBe(held);
    await page.keyboard.press('Escape');
    await page.locator('.sv-coach-wrap').waitFor({ state: 'detached' });
    // Then the bar closes (with no pointer on it) and what waited for the tour (the season's
    // card, which holds back a moment after the last panel closes) comes and goes: the rest is
    // measured after. Waiting for the card itself, not only for an empty screen, which it would
    // otherwise still be on its way to.
    await page.locator('.sv-toasts .sv-grow--cheer').waitFor({ state: 'visible', timeout: 30_000 });
    await expect.poll(() => page.locator('.sv-peek.is-open, .sv-toasts > *').count(), { timeout: 30_000 }).toBe(0);
    await animationsDone(page);
    const after = await workOverSpan();
    const over = ({ ms, ...work }: typeof touring) =>
      Object.fromEntries(Object.entries(work).filter(([, v]) => !(v <= bound(ms))));
    expect({ touring: over(touring), after: over(after) }).toEqual({ touring: {}, after: {} });
    expect({ restyles: away.restyles, layouts: away.layouts, held: [held, stillHeld] }).toEqual({
      restyles: 0,
      layouts: 0,
      held: [steady, steady],
    });
  });
});
