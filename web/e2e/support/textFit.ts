// Every word and number of every panel readable whole, in all eight
// languages: on a phone's pocket view at 360 × 800, on the browser play page
// at 1280 × 800 and on the desktop strip page (612 and 408 px, Larger text;
// 408 px over a small café, where the drawer is tight, with either text
// size), each panel, tab and card kind of a grown café is opened in turn and
// no text may be cut by its box or an ancestor's clipping (a field's
// placeholder included), no button or tab may break a word of its label, no
// pixel-font number may reach the edge of its chip, no " · " between phrases
// may be left at a line's end (the peek bar's too), and every card of the
// Shop can be scrolled whole into sight (none taller than the box that
// scrolls it, none behind the footer or the search). One browser per file,
// one tab per page, reloaded in each language. A page's eight languages take
// a minute or two, so the pages are spread over files (textFit*.e2e.ts) that
// run side by side.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { BrowserContextOptions, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { supportedLocales } from '../../src/core/i18n/locale';
import { installSaveShell, phone, twoFrames, useStaticSiteAndBrowser } from './browser';
import { brokenWords, danglingSeparators, textFaults } from './panelFaults';
import { grownCafe } from './saves';
import { sightFaults } from './sight';

const SHOTS = process.env.SORVANE_SHOTS ?? '';

interface PageCase {
  name: string;
  path: string;
  options: BrowserContextOptions;
  /** The strip page loads its save from the desktop shell; the others from the page's storage. */
  strip?: boolean;
  largeText?: boolean;
  /** A café not grown in size (6 × 6, no focus time yet): the strip's drawer is tight above it, its search behind the filter button. */
  smallCafe?: boolean;
}

const TEXT_FIT_PAGES: PageCase[] = [
  { name: 'pocket view 360 × 800', path: '/index.html?pocket=1&view=full', options: phone(360, 800) },
  { name: 'play page 1280 × 800', path: '/index.html', options: { viewport: { width: 1280, height: 800 } } },
  {
    name: 'strip page 612 × 868 with Larger text',
    path: '/overlay.html',
    options: { viewport: { width: 612, height: 868 }, deviceScaleFactor: 1 },
    strip: true,
    largeText: true,
  },
  {
    name: 'strip page 408 × 682 with Larger text',
    path: '/overlay.html',
    options: { viewport: { width: 408, height: 682 }, deviceScaleFactor: 1 },
    strip: true,
    largeText: true,
  },
  ...[false, true].map((largeText) => ({
    name: `strip page 408 × 682 over a small café${largeText ? ' with Larger text' : ''}`,
    path: '/overlay.html',
    options: { viewport: { width: 408, height: 682 }, deviceScaleFactor: 1 },
    strip: true,
    largeText,
    smallCafe: true,
  })),
];

/** What each view is checked for: cut text, broken words, and a " · " left at a line's end. */
const VIEW_FAULTS = [textFaults, brokenWords, danglingSeparators] as const;

type Game = {
  togglePanel(p: string): void;
  openPanel(p: string): void;
  errands: { codexShelf: { open(): void } };
};

/** Opens a panel of the running game, on the play pages and on the strip page alike. */
function openPanel(tab: Page, how: 'togglePanel' | 'openPanel' | 'shelf', panel = ''): Promise<void> {
  return tab.evaluate(
    ([how, panel]) => {
      const w = window as unknown as { __sorvane?: { game?: Game }; __sorvaneStrip?: { handle?: Game } };
      const game = (w.__sorvane?.game ?? w.__sorvaneStrip?.handle)!;
      if (how === 'shelf') game.errands.codexShelf.open();
      else game[how](panel);
    },
    [how, panel] as const,
  );
}

/** One thing to read: how to get it on screen from a page with nothing open, and its outer element. */
interface View {
  name: string;
  show(tab: Page): Promise<void>;
  wrap: string;
}

/**
 * Chooses each shown tab of a row in turn, as a click would; the check is
 * about words, so a tab the panel's own fitting puts out of the window still
 * counts. `each` gets the tab's key.
 */
async function eachTab(tab: Page, selector: string, each: (key: string) => Promise<void>): Promise<void> {
  const keys = await tab
    .locator(selector)
    .evaluateAll((els) =>
      els.map((e, i) => ((e as HTMLElement).offsetParent === null ? '' : ((e as HTMLElement).dataset.tab ?? String(i)))),
    );
  for (const [i, key] of keys.entries()) {
    if (key === '' || key === 'wardrobe' || key === 'more') continue;
    await tab
      .locator(selector)
      .nth(i)
      .evaluate((e) => (e as HTMLElement).click());
    await twoFrames(tab);
    await each(key);
  }
}

const PANEL_VIEWS: View[] = [
  { name: 'codex', show: (t) => openPanel(t, 'togglePanel', 'codex'), wrap: '.sv-codex-wrap:not(.sv-coat-wrap, .sv-souv-wrap)' },
  { name: 'coat designer', show: (t) => openPanel(t, 'openPanel', 'coat'), wrap: '.sv-coat-wrap' },
  { name: 'souvenirs', show: (t) => openPanel(t, 'shelf'), wrap: '.sv-souv-wrap' },
  { name: 'history', show: (t) => openPanel(t, 'togglePanel', 'history'), wrap: '.sv-hist-wrap' },
  { name: 'help', show: (t) => openPanel(t, 'togglePanel', 'help'), wrap: '.sv-help-wrap' },
  { name: 'move dialog', show: (t) => openPanel(t, 'openPanel', 'move'), wrap: '.sv-move' },
];

/**
 * The check over the pages of `pages` (by name), and with `menuLabels` the
 * narrow strip page's menu labels; each file runs some, side by side.
 */
export function describeTextFit(pages: readonly string[], o: { menuLabels?: boolean } = {}): void {
  const cases = TEXT_FIT_PAGES.filter((p) => pages.includes(p.name));
  if (cases.length !== pages.length) throw new Error(`unknown text-fit pages: ${pages.join(', ')}`);
  describe('every word whole, in every language', () => {
    const site = useStaticSiteAndBrowser();
    if (SHOTS) mkdirSync(SHOTS, { recursive: true });

    const closeAll = async (tab: Page) => {
      for (let i = 0; i < 4; i++) await tab.keyboard.press('Escape');
      await expect
        .poll(() => tab.locator('.sv-build-wrap, .sv-style-wrap, .sv-codex-wrap, .sv-hist-wrap, .sv-help-wrap, .sv-move').count())
        .toBe(0);
    };

    it.each(cases)(
      '$name: no text cut in any panel, tab or card',
      async (pageCase) => {
        const save = grownCafe();
        save.settings.largeText = pageCase.largeText === true;
        if (pageCase.smallCafe) {
          save.cafe.size = 6;
          save.lifetime.focusSeconds = 0;
        }
        const ctx = await site.browser.newContext(pageCase.options);
        const tab = await ctx.newPage();
        if (pageCase.strip) await tab.addInitScript(installSaveShell, JSON.parse(JSON.stringify(save)));
        else {
          await tab.addInitScript((text) => localStorage.setItem('sorvane.save', text), JSON.stringify(save));
          // Stream mode on, with no channel yet: its commands and counts show in the settings, and no chat is dialled.
          await tab.addInitScript(() => localStorage.setItem('sorvane.stream.v1', JSON.stringify({ enabled: true })));
        }
        const found: Record<string, string[]> = {};

        for (const lang of supportedLocales) {
          /** `reach`: parts that must each scroll whole into sight. */
          const check = async (what: string, wrap: string, reach?: string) => {
            await twoFrames(tab);
            const faults: string[] = [];
            for (const fault of VIEW_FAULTS) faults.push(...(await tab.evaluate(fault, wrap)));
            if (reach && (await tab.locator(reach).count()) > 0) {
              const unseen = await tab.evaluate<string[]>(`(${sightFaults.toString()})(${JSON.stringify(reach)}, true)`);
              faults.push(...unseen.slice(0, 3), ...(unseen.length > 3 ? [`and ${unseen.length - 3} more`] : []));
            }
            if (faults.length > 0) found[`${lang} ${what}`] = faults;
            if (SHOTS)
              await tab.screenshot({
                path: join(SHOTS, `text-${pageCase.name.split(' ')[0]}-${lang}-${what.replace(/\W+/g, '-')}.png`),
              });
          };
          await tab.goto(`${site.server.url}${pageCase.path}${pageCase.path.includes('?') ? '&' : '?'}lang=${lang}`);
          await tab.locator('.sv-receipt-wrap').waitFor({ state: 'visible', timeout: 30_000 });
          await tab.evaluate(() => document.fonts.ready);
          await check('receipt', '.sv-receipt-wrap');
          await closeAll(tab);

          await openPanel(tab, 'togglePanel', 'build');
          await tab.locator('.sv-build-wrap').waitFor({ state: 'visible' });
          const cards = '.sv-build-wrap .sv-store__card';
          await eachTab(tab, '.sv-build__tab', (key) => check(`shop ${key}`, '.sv-build-wrap', cards));
          // A tight drawer keeps its search behind the filter button: the pop-over, as a click opens it.
          const filter = tab.locator('.sv-build__filter');
          if (await filter.isVisible()) {
            await filter.evaluate((e) => (e as HTMLElement).click());
            await tab.locator('.sv-build__search').waitFor({ state: 'visible' });
            await check('shop search', '.sv-build-wrap', cards);
          }
          await closeAll(tab);
          await openPanel(tab, 'togglePanel', 'settings');
          await tab.locator('.sv-build-wrap .sv-set').waitFor({ state: 'visible' });
          await check('more', '.sv-build-wrap');
          await closeAll(tab);
          await openPanel(tab, 'togglePanel', 'wardrobe');
          await tab.locator('.sv-wd__card').first().waitFor({ state: 'visible' });
          // As it opens: nothing picked yet, its button asks for a pick.
          await check('wardrobe', '.sv-build-wrap');
          await eachTab(tab, '.sv-wd__slot', async (slot) => {
            // The first outfit on sale: its name, tag, blurb and colours in the detail column.
            await tab
              .locator('.sv-wd__card')
              .nth(1)
              .evaluate((e) => (e as HTMLElement).click());
            await check(`wardrobe slot ${slot}`, '.sv-build-wrap');
          });
          await closeAll(tab);

          await openPanel(tab, 'togglePanel', 'style');
          await tab.locator('.sv-style-wrap').waitFor({ state: 'visible' });
          await eachTab(tab, '.sv-style__tab', (key) => check(`style ${key}`, '.sv-style-wrap'));
          await closeAll(tab);

          for (const view of PANEL_VIEWS) {
            await view.show(tab);
            await tab.locator(view.wrap).first().waitFor({ state: 'visible' });
            await check(view.name, view.wrap);
            await closeAll(tab);
          }
          const nav = await tab.evaluate(textFaults, '.sv-nav');
          // Labels kept whole must not push the menu past the window's edge.
          const row = await tab.locator('.sv-nav__row').boundingBox();
          if (row && (row.x < 0 || row.x + row.width > pageCase.options.viewport!.width)) {
            nav.push(`menu row ${Math.round(row.x)}…${Math.round(row.x + row.width)} outside the window`);
          }
          if (nav.length > 0) found[`${lang} navigation`] = nav;
          if (pageCase.strip) {
            // The peek bar the pointer opens over the café: its " · " lines wrap in the narrow strip.
            await tab.hover('#strip canvas');
            await tab.locator('.sv-peek.is-open').waitFor({ state: 'visible' });
            await twoFrames(tab);
            const seps = await tab.evaluate(danglingSeparators, '.sv-peek');
            if (seps.length > 0) found[`${lang} peek bar`] = seps;
            if (SHOTS) await tab.screenshot({ path: join(SHOTS, `text-strip-${lang}-peek.png`) });
          }
        }
        expect(found).toEqual({});
        await ctx.close();
        // Eight languages of some thirty views each: a busy machine needs more than the usual time.
      },
      300_000,
    );

    if (!o.menuLabels) return;
    it('strip page 408 × 682: every menu label whole, in every language', async () => {
      const ctx = await site.browser.newContext({ viewport: { width: 408, height: 682 }, deviceScaleFactor: 1 });
      const tab = await ctx.newPage();
      await tab.addInitScript(installSaveShell, JSON.parse(JSON.stringify(grownCafe())));
      const found: Record<string, string[]> = {};
      for (const lang of supportedLocales) {
        await tab.goto(`${site.server.url}/overlay.html?lang=${lang}`);
        await tab.locator('.sv-receipt-wrap').waitFor({ state: 'visible', timeout: 30_000 });
        await tab.evaluate(() => document.fonts.ready);
        await closeAll(tab);
        // The strip shows its menu while a panel is open.
        await openPanel(tab, 'togglePanel', 'build');
        await tab.locator('.sv-nav__row').waitFor({ state: 'visible' });
        await twoFrames(tab);
        const nav = await tab.evaluate(textFaults, '.sv-nav');
        const row = (await tab.locator('.sv-nav__row').boundingBox())!;
        if (row.x < 0 || row.x + row.width > 408) nav.push(`menu row ${Math.round(row.x)}…${Math.round(row.x + row.width)}`);
        if (nav.length > 0) found[lang] = nav;
      }
      expect(found).toEqual({});
      await ctx.close();
    });
  });
}
