// Phones on the browser pages: the play page on a narrow phone draws the
// café at the largest scale whose width, at the screen's pixel ratio, fits
// the page less 16 px; the pocket view's bean history stays whole inside a
// landscape phone's window.
import { describe, expect, it } from 'vitest';
import { phone, seedSave, tap, twoFrames, useStaticSiteAndBrowser } from '../support/browser';
import { panelFaults } from '../support/panelFaults';
import { cafeSeenNow } from '../support/saves';

describe('the browser page on a narrow phone', () => {
  const site = useStaticSiteAndBrowser();

  it.each([
    // 204 × 3 / 2 = 306 fits 330 − 16 = 314; 204 × 4 / 2 = 408 does not.
    [330, 3],
    [338, 3],
    // 306 does not fit 321 − 16 = 305.
    [321, 2],
  ])('at %i px and ratio 2 the café is drawn at %i', async (width, scale) => {
    const ctx = await site.browser.newContext({
      viewport: { width, height: 720 },
      deviceScaleFactor: 2,
      isMobile: true,
      hasTouch: true,
    });
    const tab = await ctx.newPage();
    await tab.goto(`${site.server.url}/index.html?pocket=0`);
    await tab.waitForFunction(() => window.__sorvane?.game);
    const drawn = () => tab.evaluate(() => (window.__sorvane!.stage as { size: { scale: number } }).size.scale);
    await expect.poll(drawn).toBe(scale);
    // The café lies inside the page.
    const box = (await tab.locator('.pv-strip canvas').boundingBox())!;
    expect(box.x).toBeGreaterThanOrEqual(0);
    expect(box.x + box.width).toBeLessThanOrEqual(width);
    await ctx.close();
  });

  it('the pocket view’s bean history, opened with a tap on a landscape phone, lies whole inside the window', async () => {
    // Seen just now: no welcome-back receipt over the bar.
    const save = cafeSeenNow(1);
    save.beans = 900;
    save.cafe.size = 6;
    const ctx = await site.browser.newContext(phone(844, 390));
    const tab = await ctx.newPage();
    await seedSave(tab, JSON.stringify(save));
    await tab.goto(`${site.server.url}/index.html?pocket=1&view=full`);
    await tab.waitForFunction(() => window.__sorvane?.game);
    const history = tab.locator('.sv-peek.is-open .sv-peek__btn--history');
    await history.waitFor({ state: 'visible' });
    await tap(tab, history);
    const panel = tab.locator('.sv-hist');
    await panel.waitFor({ state: 'visible' });
    await twoFrames(tab);
    const box = (await panel.boundingBox())!;
    expect(box.y).toBeGreaterThanOrEqual(0);
    expect(box.y + box.height).toBeLessThanOrEqual(390);
    expect(await tab.evaluate(panelFaults, '.sv-hist-wrap')).toEqual([]);
    await ctx.close();
  });
});
