// The stage in a real Chromium: three cats at scale 3, crisp pixels, the name
// on hover, a pet with its heart puff, and a stage that stops while nothing
// moves and wakes on a pet.
import { writeFileSync } from 'node:fs';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { buildFixtureSite, launchChromium, type FixtureSite } from '../support/browser';
import { decodePng } from '../../tests/support/png';

describe('stage in Chromium', () => {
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
    await page.goto(`${server.url}/e2e/stage/fixtures/stage.html`);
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

  it('mounts three cats at scale 3 on WebGL with no errors', async () => {
    const info = await page.evaluate(() => ({
      error: window.stageTest.error,
      renderer: window.stageTest.renderer,
      scale: window.stageTest.scale,
    }));
    expect(info.error).toBeUndefined();
    expect(info).toMatchObject({ renderer: 'webgl', scale: 3 });
    expect(errors).toEqual([]);
  });

  it('pixel buffers go to a canvas and come back unchanged; an empty one makes a 1 × 1 canvas', async () => {
    expect(await page.evaluate(() => window.stageTest.pixelRoundTrip())).toEqual({ same: true, empty: [1, 1] });
  });

  it('stops ticking once no cat moves', async () => {
    await page.waitForFunction(() => !window.stageTest.running(), undefined, { timeout: 5000 });
    const ticks = await page.evaluate(() => window.stageTest.ticks);
    await page.waitForTimeout(300);
    expect(await page.evaluate(() => window.stageTest.ticks)).toBe(ticks);
  });

  it('draws every base pixel as a uniform 3 × 3 block, on screen too', async () => {
    const buffer = await page.evaluate(() => window.stageTest.bufferCrisp());
    expect(buffer.checked).toBe(120 * 40);
    expect(buffer.opaque).toBeGreaterThan(150);
    expect(buffer.bad).toBe(0);

    const shot = await page.locator('#stage canvas').screenshot();
    writeFileSync('/tmp/stage-e2e.png', shot);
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

  it('hovering a cat shows its name after 400 ms', async () => {
    const p = await cssPoint(1);
    await page.mouse.move(p.x, p.y);
    const tip = page.locator('.sv-tooltip');
    await page.waitForTimeout(200);
    expect(await tip.evaluate((e) => e.classList.contains('is-visible'))).toBe(false);
    // Never before 400 ms; on a busy machine the timer may be late, so wait for it.
    await expect.poll(() => tip.evaluate((e) => e.classList.contains('is-visible')), { timeout: 5000 }).toBe(true);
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
    writeFileSync('/tmp/stage-e2e-pet.png', shot);
    const img = decodePng(shot);
    let rose = 0;
    for (let y = 0; y < img.h; y++) for (let x = 0; x < 120; x++) if (img.px(x, y).join() === '224,122,122') rose++;
    expect(rose).toBeGreaterThan(9);
    await page.evaluate(() => (window.stageTest.held = false));
    await page.waitForFunction(() => !window.stageTest.running(), undefined, { timeout: 5000 });
    expect(await page.evaluate(() => window.stageTest.puffs())).toEqual([false, false, false]);
    expect(errors).toEqual([]);
  });
});
