// Numbers on the real strip page in Chromium, at device scale 1 and 2: the
// toasts' and the bean history's numbers are drawn in the pixel digits and
// what reaches the screen is exactly the font's glyphs in whole device
// pixels; the history chart's bars stay inside the plot in every range.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { installFakeShell, openStrip, type StripPage } from '../support/strip';
import { decodePng } from '../../tests/support/png';
import { pixelTextCells, pixelTextRects } from '../../src/ui/pixelText';

const SHOTS = process.env.SORVANE_SHOTS ?? '';

/** Rows of '#' and '.' cut down to the box round their ink. */
function cropToInk(rows: string[]): string[] {
  const inked = rows.map((r, y) => (r.includes('#') ? y : -1)).filter((y) => y >= 0);
  if (inked.length === 0) return [];
  const left = Math.min(...rows.map((r) => (r.includes('#') ? r.indexOf('#') : Infinity)));
  const right = Math.max(...rows.map((r) => r.lastIndexOf('#')));
  return rows.slice(inked[0], inked.at(-1)! + 1).map((r) => r.slice(left, right + 1));
}

/** The font's own picture of a text, cut to its ink. */
function expectedArt(text: string): string[] {
  const drawn = text.replace(/\u2212/g, '-').replace(/[\u00a0\u202f]/g, ' ');
  const width = pixelTextCells(drawn).width;
  const rows = Array.from({ length: 7 }, () => Array<string>(width).fill('.'));
  for (const [x, y, w, h] of pixelTextRects(drawn))
    for (let yy = y; yy < y + h; yy++) for (let xx = x; xx < x + w; xx++) rows[yy]![xx] = '#';
  return cropToInk(rows.map((r) => r.join('')));
}

/**
 * What the screen shows of one pixel-text element, cut to its ink and read
 * back a font pixel at a time: the ink must be whole blocks of `unit` × dpr
 * device pixels, every device pixel of a block agreeing (nothing smeared).
 */
async function screenArt(page: Page, el: Locator, dpr: number, unit: number): Promise<string[]> {
  const box = (await el.locator('svg').boundingBox())!;
  const clip = {
    x: Math.floor(box.x) - 1,
    y: Math.floor(box.y) - 1,
    width: Math.ceil(box.width) + 3,
    height: Math.ceil(box.height) + 3,
  };
  const img = decodePng(await page.screenshot({ clip }));
  const light = (x: number, y: number) => {
    const [r, g, b] = img.px(x, y);
    return 0.299 * r! + 0.587 * g! + 0.114 * b!;
  };
  // Ink is the darker of the two colours round the art (dark text on light paper).
  let lo = 255;
  let hi = 0;
  for (let y = 0; y < img.h; y++)
    for (let x = 0; x < img.w; x++) {
      lo = Math.min(lo, light(x, y));
      hi = Math.max(hi, light(x, y));
    }
  const ink = (x: number, y: number) => light(x, y) < (lo + hi) / 2;
  let [left, top, right, bottom] = [img.w, img.h, -1, -1];
  for (let y = 0; y < img.h; y++)
    for (let x = 0; x < img.w; x++)
      if (ink(x, y)) [left, top, right, bottom] = [Math.min(left, x), Math.min(top, y), Math.max(right, x), Math.max(bottom, y)];
  const step = unit * dpr;
  const what = `"${await el.textContent()}" at scale ${dpr}`;
  expect((right + 1 - left) % step, `${what}: ink width in whole blocks`).toBe(0);
  expect((bottom + 1 - top) % step, `${what}: ink height in whole blocks`).toBe(0);
  const rows: string[] = [];
  for (let y = top; y <= bottom; y += step) {
    let row = '';
    for (let x = left; x <= right; x += step) {
      const on = ink(x, y);
      for (let dy = 0; dy < step; dy++)
        for (let dx = 0; dx < step; dx++) expect(ink(x + dx, y + dy), `${what}: block at ${x},${y}`).toBe(on);
      row += on ? '#' : '.';
    }
    rows.push(row);
  }
  return rows;
}

describe('numbers on the strip page', () => {
  let strip: StripPage;
  const pages: Array<{ page: Page; dpr: number }> = [];

  /** A strip past the first-run card and the tour, with some days of brewing in its ledger. */
  const prepare = async (page: Page) => {
    await page.locator('.sv-firstrun__ok').click({ timeout: 30_000 });
    await page.locator('.sv-coach__skip').click();
    await page.waitForFunction(() => !document.querySelector('.sv-coach-wrap'));
    await page.evaluate(() => {
      const engine = (
        window as unknown as {
          __sorvaneStrip: { handle: { engine: { save: { transactions: Record<string, unknown> }; touch(): void } } };
        }
      ).__sorvaneStrip.handle.engine;
      const hour = new Date();
      hour.setMinutes(0, 0, 0);
      const day = (back: number) => {
        const d = new Date(Date.now() - back * 86_400_000);
        return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
      };
      // Today's hour holds the most, as on a new player's first day.
      engine.save.transactions.hourly = [{ hourIso: hour.toISOString(), beans: 1855, focusSeconds: 3600 }];
      engine.save.transactions.daily = [
        { day: day(12), beans: 280, focusSeconds: 1200 },
        { day: day(3), beans: 555, focusSeconds: 2400 },
      ];
      engine.touch();
    });
  };

  beforeAll(async () => {
    if (SHOTS) mkdirSync(SHOTS, { recursive: true });
    strip = await openStrip();
    await prepare(strip.page);
    pages.push({ page: strip.page, dpr: 1 });
    const hiDpi = await strip.browser.newPage({ viewport: { width: 612, height: 868 }, deviceScaleFactor: 2 });
    await hiDpi.addInitScript(installFakeShell);
    await hiDpi.goto(`${strip.url}/overlay.html`);
    await prepare(hiDpi);
    pages.push({ page: hiDpi, dpr: 2 });
  }, 120_000);

  afterAll(async () => {
    await strip?.close();
  });

  it('toast heads and titles draw their numbers as the pixel font, whole device pixels, at scale 1 and 2', async () => {
    for (const { page, dpr } of pages) {
      await page.evaluate(() => {
        const engine = (window as unknown as { __sorvaneStrip: { handle: { engine: { deliver(e: string, p: unknown): void } } } })
          .__sorvaneStrip.handle.engine;
        engine.deliver('brewMilestone', { hours: 5, beans: 55 });
        engine.deliver('expand', 8);
      });
      const brew = page.locator('.sv-grow', { hasText: '+55 beans' });
      const grew = page.locator('.sv-grow', { hasText: '8 × 8' });
      await brew.waitFor();
      await grew.waitFor();
      // Past the slide-in, before the fade.
      await page.waitForTimeout(400);
      if (SHOTS) await page.locator('.sv-toasts').screenshot({ path: join(SHOTS, `numbers-toasts-${dpr}.png`) });
      const brewNum = brew.locator('.sv-toast__title .sv-pxt-num');
      expect(await brewNum.textContent()).toBe('+55');
      expect(await screenArt(page, brewNum, dpr, 2)).toEqual(expectedArt('+55'));
      const sizes = grew.locator('.sv-toast__title .sv-pxt-num');
      expect(await sizes.count()).toBe(2);
      for (let i = 0; i < 2; i++) expect(await screenArt(page, sizes.nth(i), dpr, 2)).toEqual(expectedArt('8'));
    }
  });

  it('the history chart: axis numbers in the pixel font, and every bar inside the plot in each range', async () => {
    for (const { page, dpr } of pages) {
      await page.keyboard.press('h');
      await page.waitForSelector('.sv-hist');
      for (const range of ['day', 'week', 'month']) {
        await page.locator(`.sv-hist__range[data-range="${range}"]`).click();
        await page.waitForSelector(`.sv-hist__range[data-range="${range}"][aria-checked="true"]`);
        const geometry = await page.evaluate(() => {
          const box = (el: Element) => el.getBoundingClientRect().toJSON() as DOMRect;
          const plot = document.querySelector('.sv-hist__bars')!;
          const style = getComputedStyle(plot);
          return {
            plot: box(plot),
            inner: {
              left: plot.getBoundingClientRect().left + parseFloat(style.borderLeftWidth),
              right: plot.getBoundingClientRect().right - parseFloat(style.paddingRight),
            },
            panel: box(document.querySelector('.sv-hist')!),
            bars: [...document.querySelectorAll('.sv-hist__bar')].map((b) => ({
              bar: box(b),
              fill: box(b.querySelector('.sv-hist__fill')!),
            })),
            view: { w: innerWidth, h: innerHeight },
          };
        });
        expect(geometry.bars.length).toBe({ day: 24, week: 7, month: 30 }[range]);
        const slack = 0.01;
        for (const [i, { bar, fill }] of geometry.bars.entries()) {
          const where = `${range} bar ${i}`;
          expect(bar.left, where).toBeGreaterThanOrEqual(geometry.inner.left - slack);
          expect(bar.right, where).toBeLessThanOrEqual(geometry.inner.right + slack);
          expect(bar.top, where).toBeGreaterThanOrEqual(geometry.plot.top - slack);
          expect(fill.bottom, where).toBeLessThanOrEqual(geometry.plot.bottom + slack);
          expect(fill.left, where).toBeGreaterThanOrEqual(bar.left - slack);
          expect(fill.right, where).toBeLessThanOrEqual(bar.right + slack);
          expect(bar.width, where).toBeGreaterThan(2);
        }
        // Today's bar, the highest and in week and month the last, is drawn tall and wholly inside the panel.
        const tallest = geometry.bars.reduce((a, b) => (b.fill.height > a.fill.height ? b : a));
        expect(tallest.fill.height).toBeGreaterThan(geometry.plot.height * 0.8);
        if (range !== 'day') expect(geometry.bars.at(-1)).toBe(tallest);
        expect(geometry.bars.at(-1)!.bar.right).toBeLessThan(geometry.panel.right);
        expect(geometry.panel.right).toBeLessThanOrEqual(geometry.view.w);
        if (SHOTS) await page.locator('.sv-hist').screenshot({ path: join(SHOTS, `numbers-history-${range}-${dpr}.png`) });
      }
      // The axis reads 2,000 / 1,000 / 0 for a top of 1,855 beans; every number on it is the font's picture.
      const yLabels = page.locator('.sv-hist__y > .sv-pxt');
      expect(await yLabels.allTextContents()).toEqual(['2,000', '1,000', '0']);
      for (const label of await yLabels.all()) {
        const text = (await label.textContent())!;
        expect(await screenArt(page, label, dpr, 1), text).toEqual(expectedArt(text));
      }
      const xLabels = page.locator('.sv-hist__x > .sv-pxt');
      expect(await xLabels.count()).toBe(6);
      for (const label of await xLabels.all()) {
        const text = (await label.textContent())!;
        expect(await screenArt(page, label, dpr, 1), text).toEqual(expectedArt(text));
      }
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => !document.querySelector('.sv-hist'));
    }
    expect(strip.errors).toEqual([]);
  });
});
