// Larger text zooms the panels by 1.15, yet the pixel digits stay whole
// glyphs on whole device pixels: the Shop's tab badge shows 8 and 9 (not E
// and S), the souvenir shelf's 0/25 keeps its slashed 0 (not €), at device
// scale 1. What reaches the screen is read back a font pixel at a time.
import { describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { furnitureCatalog } from '../../src/game/content';
import { decodePng } from '../../tests/support/png';
import { animationsDone, seedSave, useStaticSiteAndBrowser } from '../support/browser';
import { expectedArt, paperAround, screenArt } from '../support/pixelArt';
import { grownCafe } from '../support/saves';

/** The grown café with Larger text on, no receipt waiting, `stored` pieces in storage and no souvenir found yet. */
function cafe(stored: number): string {
  const save = grownCafe();
  delete save.pendingReceipt;
  save.settings.largeText = true;
  save.ownedFurniture = Object.fromEntries(
    furnitureCatalog
      .filter((f) => f.price > 0)
      .slice(0, stored)
      .map((f) => [f.id, 1]),
  );
  save.errands!.found = {};
  return JSON.stringify(save);
}

/** What the screen shows of one pixel-text element, in font pixels of `step` device pixels. */
async function onScreen(tab: Page, el: Locator, step: number): Promise<string[] | string> {
  const clip = paperAround((await el.locator('svg').boundingBox())!);
  try {
    return screenArt(decodePng(await tab.screenshot({ clip })), step, 'dark');
  } catch (err) {
    return String(err);
  }
}

describe('pixel digits with Larger text', () => {
  const site = useStaticSiteAndBrowser();

  it.each([1])('read as the font draws them at device scale %i', async (dpr) => {
    const read: Record<string, string[] | string> = {};
    const want: Record<string, string[]> = {};
    for (const stored of [8, 9]) {
      const ctx = await site.browser.newContext({ viewport: { width: 1920, height: 1080 }, deviceScaleFactor: dpr });
      const tab = await ctx.newPage();
      await seedSave(tab, cafe(stored));
      await tab.goto(`${site.server.url}/index.html`);
      await tab.waitForFunction(() => window.__sorvane?.game);
      await tab.evaluate(() => document.fonts.ready);
      await tab.keyboard.press('s');
      const badge = tab.locator('.sv-build__tab[data-tab="stored"] .sv-build__count');
      await badge.waitFor({ state: 'visible' });
      // Read at rest: while the Shop rises, its whole box sits between device pixels.
      await animationsDone(tab);
      // A 1-pixel font at 1.15: one device pixel per font pixel.
      read[`badge ${stored}`] = await onScreen(tab, badge, Math.round(1.15 * dpr));
      want[`badge ${stored}`] = expectedArt(String(stored));
      if (stored === 9) {
        await tab.keyboard.press('c');
        await tab.locator('.sv-codex__souvenirs').click();
        const count = tab.locator('.sv-souv-wrap .sv-codex__count');
        await count.waitFor({ state: 'visible' });
        await animationsDone(tab);
        read['shelf 0/25'] = await onScreen(tab, count, Math.round(2 * 1.15 * dpr));
        want['shelf 0/25'] = expectedArt('0/25');
      }
      await ctx.close();
    }
    expect(read).toEqual(want);
  });
});
