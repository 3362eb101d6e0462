// What a visitor reaches from the menu by hand: the More tab's "Bean history"
// opens a history that lies inside the window with every control in reach,
// on the browser page with a mouse and in a phone's pocket view with touch;
// and the shop's cards hold their names and chips whole where a language's
// longer words wrap them onto another line.
import { describe, expect, it } from 'vitest';
import type { BrowserContextOptions, Page } from 'playwright-core';
import { phone, press, seedSave, tap, twoFrames, useStaticSiteAndBrowser } from '../support/browser';
import { panelFaults } from '../support/panelFaults';
import { cafeSeenNow } from '../support/saves';

const DESKTOP: BrowserContextOptions = { viewport: { width: 1280, height: 800 } };

describe('reached from the menu', () => {
  const site = useStaticSiteAndBrowser();

  async function open(path: string, options: BrowserContextOptions): Promise<Page> {
    const ctx = await site.browser.newContext(options);
    const tab = await ctx.newPage();
    await seedSave(tab, JSON.stringify(cafeSeenNow(1)));
    await tab.goto(`${site.server.url}${path}`);
    await tab.waitForFunction(() => window.__sorvane?.game);
    await tab.evaluate(() => document.fonts.ready);
    return tab;
  }

  it.each([
    ['browser page, mouse', '/index.html', { ...DESKTOP, locale: 'en-US' }, press],
    ['browser page in German, mouse', '/index.html', { ...DESKTOP, locale: 'de-DE' }, press],
    ['pocket view, portrait phone, touch', '/index.html?view=full', { ...phone(390, 844), locale: 'en-US' }, tap],
    ['pocket view, landscape phone in Japanese, touch', '/index.html?view=full', { ...phone(844, 390), locale: 'ja-JP' }, tap],
  ] as const)('%s: More › Bean history shows the history in reach', async (_label, path, options, use) => {
    const tab = await open(path, options);
    await use(tab, tab.locator('.sv-nav button[data-panel="settings"]'));
    await use(tab, tab.locator('.sv-build__history'));
    await tab.locator('.sv-hist-wrap').waitFor({ state: 'visible' });
    await twoFrames(tab);
    // The drawer gave the history its place rather than covering it.
    expect(await tab.locator('.sv-build-wrap').count()).toBe(0);
    expect(await tab.evaluate(panelFaults, '.sv-hist-wrap')).toEqual([]);
    await use(tab, tab.locator('.sv-hist-wrap .sv-done'));
    await tab.locator('.sv-hist-wrap').waitFor({ state: 'detached' });
    await tab.context().close();
  });

  it.each([
    ['German', 'de-DE'],
    ['English', 'en-US'],
  ])('shop cards in %s at 1920 × 1080 hold their text and chips whole', async (_label, locale) => {
    const tab = await open('/index.html', { viewport: { width: 1920, height: 1080 }, locale });
    await press(tab, tab.locator('.sv-nav button[data-panel="build"]'));
    await tab.locator('.sv-store__card').first().waitFor({ state: 'visible' });
    await twoFrames(tab);
    const cut = await tab.evaluate(() =>
      [...document.querySelectorAll<HTMLElement>('.sv-store__card')].flatMap((card) => {
        const box = card.getBoundingClientRect();
        const text = card.querySelector('.sv-store__text')!.getBoundingClientRect();
        return text.bottom > box.bottom + 0.5 ? [`${card.dataset.id} ${Math.round(text.bottom - box.bottom)} px below`] : [];
      }),
    );
    expect(cut).toEqual([]);
    await tab.context().close();
  });
});
