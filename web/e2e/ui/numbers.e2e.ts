// Numbers on the real strip page in Chromium, at device scale 1 and 2: the
// toasts' and the bean history's numbers are drawn in the pixel digits and
// what reaches the screen is exactly the font's glyphs in whole device
// pixels; the history chart's bars stay inside the plot in every range.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { expectedArt, paperAround, screenArt } from '../support/pixelArt';
import { installFakeShell, openStrip, type StripPage } from '../support/strip';
import { decodePng } from '../../tests/support/png';

const SHOTS = process.env.SORVANE_SHOTS ?? '';

/** What the screen shows of one pixel-text element of the page, read back in font pixels. */
async function artOnScreen(page: Page, el: Locator, dpr: number, unit: number): Promise<string[]> {
  // A panel that scrolls within its frame shows the number once scrolled to it, as a player would.
  await el.scrollIntoViewIfNeeded();
  const clip = paperAround((await el.locator('svg').boundingBox())!);
  return screenArt(decodePng(await page.screenshot({ clip })), unit * dpr, 'dark');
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
          __sorvaneStrip: {
            handle: { engine: { update(edit: (save: { transactions: Record<string, unknown> }) => void): boolean } };
          };
        }
      ).__sorvaneStrip.handle.engine;
      const hour = new Date();
      hour.setMinutes(0, 0, 0);
      const day = (back: number) => {
        const d = new Date(Date.now() - back * 86_400_000);
        return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
      };
      // Today's hour holds the most, as on a new player's first day.
      engine.update((save) => {
        save.transactions.hourly = [{ hourIso: hour.toISOString(), beans: 1855, focusSeconds: 3600 }];
        save.transactions.daily = [
          { day: day(12), beans: 280, focusSeconds: 1200 },
          { day: day(3), beans: 555, focusSeconds: 2400 },
        ];
      });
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
      // Read once past the slide-in, before the fade.
      const brewNum = brew.locator('.sv-toast__title .sv-pxt-num');
      expect(await brewNum.textContent()).toBe('+55');
      await expect.poll(() => artOnScreen(page, brewNum, dpr, 2)).toEqual(expectedArt('+55'));
      const sizes = grew.locator('.sv-toast__title .sv-pxt-num');
      expect(await sizes.count()).toBe(2);
      for (let i = 0; i < 2; i++) await expect.poll(() => artOnScreen(page, sizes.nth(i), dpr, 2)).toEqual(expectedArt('8'));
      if (SHOTS) await page.locator('.sv-toasts').screenshot({ path: join(SHOTS, `numbers-toasts-${dpr}.png`) });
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
        expect(await artOnScreen(page, label, dpr, 1), text).toEqual(expectedArt(text));
      }
      const xLabels = page.locator('.sv-hist__x > .sv-pxt');
      expect(await xLabels.count()).toBe(6);
      for (const label of await xLabels.all()) {
        const text = (await label.textContent())!;
        expect(await artOnScreen(page, label, dpr, 1), text).toEqual(expectedArt(text));
      }
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => !document.querySelector('.sv-hist'));
    }
    expect(strip.errors).toEqual([]);
  });
});
