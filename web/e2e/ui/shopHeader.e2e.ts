// The shop drawer's own "Style" and "Cats" buttons on the strip page in
// Chromium, pressed with the pointer: each opens its panel where the player
// can see and use it, takes the drawer away, and the navigation marks it.
// And in French with Larger text, on the play page at laptop sizes and on the
// strip page, fresh and grown, the header keeps its title in sight and the
// tab row opens at its start, its first tab selected and clear of the fades;
// so it stands after the reach check too, and in the picture taken after it.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { installSaveShell, seedSave, twoFrames, useStaticSiteAndBrowser } from '../support/browser';
import { navFaults, panelFaults, tabRowFaults } from '../support/panelFaults';
import { cafeSeenNow, grownCafe } from '../support/saves';
import { openStrip, type StripPage } from '../support/strip';
import { shotsDir } from '../support/scratch';

const SHOTS = shotsDir();

/** The element the pointer would reach at the centre of the first match, is it that element or inside it? */
function reachable(page: Page, selector: string): Promise<boolean> {
  return page.evaluate((sel) => {
    const el = document.querySelector(sel);
    if (!el) return false;
    const r = el.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return !!hit && (hit === el || el.contains(hit));
  }, selector);
}

describe("the shop drawer's header buttons", () => {
  let strip: StripPage;
  let page: Page;

  const openShop = async () => {
    await page.mouse.move(5, 5);
    await page.hover('#strip > canvas');
    await page.locator('.sv-nav__btn[data-panel="build"]').click();
    await page.waitForSelector('.sv-build-wrap');
  };
  const active = () => page.locator('.sv-nav__btn[aria-pressed="true"]').getAttribute('data-panel');
  const shot = (name: string) => page.screenshot({ path: join(SHOTS, `shop-header-${name}.png`) });

  beforeAll(async () => {
    mkdirSync(SHOTS, { recursive: true });
    strip = await openStrip();
    page = strip.page;
    await page.locator('.sv-firstrun__ok').click();
    await page.locator('.sv-coach__skip').click();
  }, 120_000);

  afterAll(async () => {
    await strip?.close();
  });

  it('"Cats" in the header opens the codex in reach, closes the drawer and marks Cats', async () => {
    await openShop();
    const cats = page.locator('.sv-build__head .sv-build__link', { hasText: /^Cats$/ });
    await cats.click();
    await page.waitForSelector('.sv-codex-wrap .sv-codex');
    await page.waitForSelector('.sv-build-wrap', { state: 'detached', timeout: 5_000 });
    expect(await reachable(page, '.sv-codex__title')).toBe(true);
    expect(await active()).toBe('codex');
    await shot('cats');
    await page.keyboard.press('Escape');
    await page.waitForSelector('.sv-codex-wrap', { state: 'detached' });
  });

  it('"Style" in the header opens the style panel and closes the drawer', async () => {
    await openShop();
    await page.locator('.sv-build__head .sv-build__link', { hasText: /^Style$/ }).click();
    await page.waitForSelector('.sv-style-wrap');
    await page.waitForSelector('.sv-build-wrap', { state: 'detached', timeout: 5_000 });
    expect(await active()).toBe('style');
    await shot('style');
  });
});

/** Where the Shop's title is missing, hidden, cut or covered, or what else keeps its header from the player. */
function titleFaults(): string[] {
  const title = document.querySelector<HTMLElement>('.sv-build__head .sv-build__title');
  if (!title) return ['no title'];
  const r = title.getBoundingClientRect();
  if (!title.checkVisibility({ visibilityProperty: true }) || r.width < 1) return [`"${title.textContent}" not shown`];
  const faults: string[] = [];
  if (title.scrollWidth > title.clientWidth + 1) faults.push(`"${title.textContent}" cut`);
  const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
  if (!hit || !(hit === title || title.contains(hit)))
    faults.push(`"${title.textContent}" covered by ${hit?.className ?? 'nothing'}`);
  return faults;
}

const HEADER_PAGES = [
  { name: 'play page 1280 × 720', path: '/index.html', width: 1280, height: 720 },
  { name: 'play page 1366 × 768', path: '/index.html', width: 1366, height: 768 },
  { name: 'play page 1440 × 900', path: '/index.html', width: 1440, height: 900 },
  { name: 'strip page 408 × 682', path: '/overlay.html', width: 408, height: 682 },
  { name: 'strip page 612 × 868', path: '/overlay.html', width: 612, height: 868 },
] as const;

/** A café opened for the first time in a while, small; and the grown café with every cat met. */
const CAFES = [
  { name: 'a fresh café', save: () => cafeSeenNow(1) },
  {
    name: 'a grown café',
    save: () => {
      const save = grownCafe();
      delete save.pendingReceipt;
      return save;
    },
  },
] as const;

describe("the Shop's header in French with Larger text", () => {
  const site = useStaticSiteAndBrowser();

  it.each(HEADER_PAGES)(
    '$name: the header keeps its title in sight, and the tab row its first tab',
    async (pageCase) => {
      const found: Record<string, string[]> = {};
      for (const cafe of CAFES) {
        const save = cafe.save();
        save.settings.largeText = true;
        save.settings.locale = 'fr';
        const ctx = await site.browser.newContext({
          viewport: { width: pageCase.width, height: pageCase.height },
          deviceScaleFactor: 1,
        });
        const tab = await ctx.newPage();
        if (pageCase.path === '/overlay.html') await tab.addInitScript(installSaveShell, JSON.parse(JSON.stringify(save)));
        else await seedSave(tab, JSON.stringify(save));
        await tab.goto(`${site.server.url}${pageCase.path}?lang=fr`);
        await tab.evaluate(() => document.fonts.ready);
        // The strip shows its menu while a panel is open: the Shop opens as its menu button opens it.
        await tab.waitForFunction(() => window.__sorvane?.game ?? window.__sorvaneStrip?.handle, undefined, { timeout: 30_000 });
        await tab.evaluate(() => {
          const game = (window.__sorvane?.game ?? window.__sorvaneStrip?.handle) as { togglePanel(p: string): void };
          game.togglePanel('build');
        });
        await tab.locator('.sv-build-wrap .sv-store__card').first().waitFor({ state: 'visible' });
        // The drawer's sizing and the page's placing run on the frames after it opens.
        await twoFrames(tab);
        await twoFrames(tab);
        const faults = await tab.evaluate(titleFaults);
        // The strip page's window is sized by the host, not here (the host's own test checks its menu):
        // on the play page, the drawer's controls and the menu's Style and Cats stay in reach.
        if (pageCase.path === '/index.html')
          faults.push(
            ...(await tab.evaluate(panelFaults, '.sv-build-wrap')),
            ...(await tab.evaluate(navFaults, '.sv-nav button:is([data-panel="style"], [data-panel="codex"])')),
          );
        faults.push(...(await tab.evaluate(tabRowFaults, '.sv-build__tabs')));
        if (faults.length > 0) found[cafe.name] = faults;
        await tab.screenshot({ path: join(SHOTS, `shop-header-fr-large-${pageCase.width}-${cafe.name.split(' ')[1]}.png`) });
        await ctx.close();
      }
      expect(found).toEqual({});
    },
    120_000,
  );
});
