// The stage in a real Chromium, on each 2D back end: three cats at scale 3,
// crisp pixels, the name on hover, a pet with its heart puff, a stage that
// stops while nothing moves and wakes on a pet, and ticks that change nothing
// on screen draw nothing.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { buildFixtureSite, framesDrawn, launchChromium, type FixtureSite } from '../support/browser';
import { decodePng } from '../../tests/support/png';
import { shotsDir } from '../support/scratch';

// A stage with nothing moving stops within a few frames; a loaded machine may take seconds to draw them.
const STOP_MS = 30_000;

describe.each(['webgl', 'canvas'] as const)('stage in Chromium on %s', (backEnd) => {
  let server: FixtureSite;
  let browser: Browser;
  let page: Page;
  const errors: string[] = [];

  beforeAll(async () => {
    // No GPU here: SwiftShader gives WebGL in software.
    server = await buildFixtureSite({ stage: 'e2e/stage/fixtures/stage.html' }, 'stage');
    browser = await launchChromium({ webgl: true });
    page = await browser.newPage({ viewport: { width: 400, height: 200 }, deviceScaleFactor: 1 });
    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
    await page.goto(`${server.url}/e2e/stage/fixtures/stage.html?renderer=${backEnd}`);
    await page.waitForFunction(() => window.stageTest.ready || window.stageTest.error !== undefined);
  });

  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });

  const cssPoint = async (cat: number, dy = 0) => {
    const c = (await page.evaluate(() => window.stageTest.cats))[cat]!;
    const box = (await page.locator('#stage canvas').boundingBox())!;
    return { x: box.x + (c.hit.x + c.hit.width / 2) * 3, y: box.y + (c.hit.y + c.hit.height / 2 + dy) * 3 };
  };

  it('mounts three cats at scale 3 with no errors; software WebGL alone would choose Canvas 2D', async () => {
    const info = await page.evaluate(() => ({
      error: window.stageTest.error,
      renderer: window.stageTest.renderer,
      scale: window.stageTest.scale,
      chosen: window.stageTest.chosen,
      webgl: window.stageTest.webglAsked > 0,
    }));
    expect(info.error).toBeUndefined();
    // On Canvas 2D nothing starts the page's GL stack, drawn cats and all.
    expect(info).toMatchObject({ renderer: backEnd, scale: 3, chosen: 'canvas', webgl: backEnd === 'webgl' });
    expect(errors).toEqual([]);
  });

  it('pixel buffers go to a canvas and come back unchanged; an empty one makes a 1 × 1 canvas', async () => {
    expect(await page.evaluate(() => window.stageTest.pixelRoundTrip())).toEqual({ same: true, empty: [1, 1] });
  });

  it('stops ticking once no cat moves', async () => {
    await page.waitForFunction(() => !window.stageTest.running(), undefined, { timeout: STOP_MS });
    const ticks = await page.evaluate(() => window.stageTest.ticks);
    // A negative check: the page draws a fifth of a second's frames without another tick.
    await framesDrawn(page, 12);
    expect(await page.evaluate(() => window.stageTest.ticks)).toBe(ticks);
  });

  it('draws every base pixel as a uniform 3 × 3 block, on screen too', async () => {
    const buffer = await page.evaluate(() => window.stageTest.bufferCrisp());
    expect(buffer.checked).toBe(120 * 40);
    expect(buffer.opaque).toBeGreaterThan(150);
    expect(buffer.bad).toBe(0);

    const shot = await page.locator('#stage canvas').screenshot();
    writeFileSync(join(shotsDir(), `stage-e2e-${backEnd}.png`), shot);
    const img = decodePng(shot);
    expect([img.w, img.h]).toEqual([360, 120]);
    let bad = 0;
    let coloured = 0;
    for (let by = 0; by < 40; by++) {
      for (let bx = 0; bx < 120; bx++) {
        const ref = img.px(bx * 3, by * 3).join();
        if (ref !== '244,230,204') coloured++;
        for (let d = 1; d < 9; d++) if (img.px(bx * 3 + (d % 3), by * 3 + Math.floor(d / 3)).join() !== ref) bad++;
      }
    }
    expect(coloured).toBeGreaterThan(150);
    expect(bad).toBe(0);
  });

  it('a ticking stage draws only the ticks that change the picture, and never leaves it stale', async () => {
    await page.waitForFunction(() => !window.stageTest.running(), undefined, { timeout: STOP_MS });
    const start = await page.evaluate(() => {
      window.stageTest.keepTicking = true;
      window.stageTest.wake();
      return { ticks: window.stageTest.ticks, renders: window.stageTest.renders, pictures: window.stageTest.pictures };
    });
    // The cats sleep: their breathing frames last 600 ms, far longer than a tick.
    await page.waitForFunction((from) => window.stageTest.ticks >= from + 24, start.ticks, { timeout: 20_000 });
    const end = await page.evaluate(() => ({
      ticks: window.stageTest.ticks,
      renders: window.stageTest.renders,
      pictures: window.stageTest.pictures,
      stale: window.stageTest.stale,
    }));
    // Every new frame of a clip was drawn in the tick that brought it, and nothing else was.
    expect(end.stale).toBe(0);
    expect(end.renders - start.renders).toBeGreaterThan(0);
    expect(end.renders - start.renders).toBeLessThanOrEqual(end.pictures - start.pictures + 1);
    expect((end.renders - start.renders) * 3).toBeLessThanOrEqual(end.ticks - start.ticks);
    // Stop, then compare what is on screen with a fresh drawing of the same scene.
    await page.evaluate(() => (window.stageTest.keepTicking = false));
    await page.waitForFunction(() => !window.stageTest.running(), undefined, { timeout: STOP_MS });
    await page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))));
    const shown = await page.locator('#stage canvas').screenshot();
    await page.evaluate(() => window.stageTest.redraw());
    const fresh = await page.locator('#stage canvas').screenshot();
    expect(Buffer.compare(shown, fresh)).toBe(0);
  });

  it('hovering a cat shows its name after 400 ms', async () => {
    // Times taken in the page, so a slow machine cannot blur them.
    await page.evaluate(() => {
      const w = window as unknown as { hoverAt?: number; shownAt?: number };
      window.addEventListener('pointermove', () => (w.hoverAt ??= performance.now()), true);
      new MutationObserver(() => {
        if (document.querySelector('.sv-tooltip.is-visible')) w.shownAt ??= performance.now();
      }).observe(document.body, { subtree: true, attributes: true, attributeFilter: ['class'] });
    });
    const p = await cssPoint(1);
    await page.mouse.move(p.x, p.y);
    const tip = page.locator('.sv-tooltip');
    await page.waitForFunction(() => document.querySelector('.sv-tooltip.is-visible') !== null);
    const { hoverAt, shownAt } = await page.evaluate(() => {
      const w = window as unknown as { hoverAt: number; shownAt: number };
      return { hoverAt: w.hoverAt, shownAt: w.shownAt };
    });
    expect(shownAt - hoverAt).toBeGreaterThanOrEqual(395);
    expect(await tip.textContent()).toBe('Nami');
    await page.mouse.move(5, 5);
  });

  it('pressing a cat shows the heart puff, emits "pet", wakes the stage, then it sleeps again', async () => {
    await page.waitForFunction(() => !window.stageTest.running());
    // The cats' clocks are held while we look, so a loaded machine cannot end the puff before the screenshot.
    await page.evaluate(() => (window.stageTest.held = true));
    const p = await cssPoint(0);
    await page.mouse.move(p.x, p.y);
    await page.mouse.down();
    await page.mouse.up();
    const after = await page.evaluate(() => ({
      pets: window.stageTest.pets,
      puffs: window.stageTest.puffs(),
      running: window.stageTest.running(),
    }));
    expect(after).toEqual({ pets: ['mochi'], puffs: [true, false, false], running: true });
    await page.evaluate(() => window.stageTest.advance(150));
    await page.waitForFunction((ticks) => window.stageTest.ticks > ticks + 1, await page.evaluate(() => window.stageTest.ticks));
    const shot = await page.locator('#stage canvas').screenshot();
    writeFileSync(join(shotsDir(), `stage-e2e-pet-${backEnd}.png`), shot);
    const img = decodePng(shot);
    let rose = 0;
    for (let y = 0; y < img.h; y++) for (let x = 0; x < 120; x++) if (img.px(x, y).join() === '224,122,122') rose++;
    expect(rose).toBeGreaterThan(9);
    await page.evaluate(() => (window.stageTest.held = false));
    await page.waitForFunction(() => !window.stageTest.running(), undefined, { timeout: STOP_MS });
    expect(await page.evaluate(() => window.stageTest.puffs())).toEqual([false, false, false]);
    expect(errors).toEqual([]);
  });
});
