// Every word and number of every view readable whole, and every control in
// reach, in all eight languages: on a phone's pocket view at 360, 390 and
// 412 px, on the browser play page at 1280, 1440 and 1920 px with and without
// Larger text, and on the desktop strip page (612 and 408 px, Larger text;
// 408 px over a small café, where the drawer is tight, with either text
// size). Each panel, tab, card kind and dialog a player can open on a grown
// café is shown in turn (e2e/support/playerViews.ts), and:
// - no text may be cut by its box or an ancestor's clipping (a field's
//   placeholder included), no button or tab may break a word of its label,
//   no pixel-font number may reach the edge of its chip, and no " · "
//   between phrases may be left at a line's end (the peek bar's too);
// - every card of the Shop can be scrolled whole into sight (none taller
//   than the box that scrolls it, none behind the footer or the search);
// - on the phone and play pages every control lies wholly inside the window
//   once scrolled into view in its panel, is what the page finds at its
//   centre, and is clear of the music button;
// - on the pocket view a tap at each stored card's centre picks the card and
//   never sells it, and the status pills of the card and the peek bar lie
//   inside the window.
// One browser per file, one tab per page, reloaded in each language. A page's
// eight languages take a minute or two, so the pages are spread over files
// (textFit*.e2e.ts) that run side by side.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { BrowserContextOptions, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { supportedLocales } from '../../src/core/i18n/locale';
import { installSaveShell, phone, placed, twoFrames, useStaticSiteAndBrowser } from './browser';
import {
  brokenWords,
  danglingSeparators,
  navFaults,
  panelFaults,
  pillFaults,
  storedCardFaults,
  textFaults,
  underMusic,
} from './panelFaults';
import { closeAll, visitEveryView, type Look } from './playerViews';
import { grownCafe } from './saves';
import { sightFaults } from './sight';

const SHOTS = process.env.SORVANE_SHOTS ?? '';

interface PageCase {
  name: string;
  /** The strip page loads its save from the desktop shell; the others from the page's storage. */
  kind: 'pocket' | 'play' | 'strip';
  path: string;
  options: BrowserContextOptions;
  largeText?: boolean;
  /** A café not grown in size (6 × 6, no focus time yet): the strip's drawer is tight above it, its search behind the filter button. */
  smallCafe?: boolean;
}

const POCKET_SIZES = [
  [360, 740],
  [390, 844],
  [412, 915],
] as const;
const PLAY_SIZES = [
  [1280, 720],
  [1440, 900],
  [1920, 1080],
] as const;

const TEXT_FIT_PAGES: PageCase[] = [
  ...POCKET_SIZES.map(([w, h]) => ({
    name: `pocket view ${w} × ${h}`,
    kind: 'pocket' as const,
    path: '/index.html?pocket=1&view=full',
    options: phone(w, h),
  })),
  ...PLAY_SIZES.flatMap(([w, h]) =>
    [false, true].map((largeText) => ({
      name: `play page ${w} × ${h}${largeText ? ' with Larger text' : ''}`,
      kind: 'play' as const,
      path: '/index.html',
      options: { viewport: { width: w, height: h } },
      largeText,
    })),
  ),
  {
    name: 'strip page 612 × 868 with Larger text',
    kind: 'strip',
    path: '/overlay.html',
    options: { viewport: { width: 612, height: 868 }, deviceScaleFactor: 1 },
    largeText: true,
  },
  {
    name: 'strip page 408 × 682 with Larger text',
    kind: 'strip',
    path: '/overlay.html',
    options: { viewport: { width: 408, height: 682 }, deviceScaleFactor: 1 },
    largeText: true,
  },
  ...[false, true].map((largeText) => ({
    name: `strip page 408 × 682 over a small café${largeText ? ' with Larger text' : ''}`,
    kind: 'strip' as const,
    path: '/overlay.html',
    options: { viewport: { width: 408, height: 682 }, deviceScaleFactor: 1 },
    largeText,
    smallCafe: true,
  })),
];

/**
 * What one view shows wrong: words cut or broken (off the strip, in any
 * button of the page while the view is up), a " · " left at a line's end,
 * parts of `reach` that cannot be scrolled whole into sight and, off the
 * strip, controls out of reach.
 */
async function viewFaults(tab: Page, kind: PageCase['kind'], wrap: string, reach?: string): Promise<string[]> {
  const strip = kind === 'strip';
  const faults = [
    ...(await tab.evaluate(textFaults, wrap)),
    ...(await tab.evaluate(brokenWords, strip ? wrap : 'body')),
    ...(await tab.evaluate(danglingSeparators, wrap)),
  ];
  if (reach && (await tab.locator(reach).count()) > 0) {
    const unseen = await tab.evaluate<string[]>(`(${sightFaults.toString()})(${JSON.stringify(reach)}, true)`);
    faults.push(...unseen.slice(0, 3), ...(unseen.length > 3 ? [`and ${unseen.length - 3} more`] : []));
  }
  // Last: reaching a control scrolls its panel.
  if (!strip) faults.push(...(await tab.evaluate(underMusic, wrap)), ...(await tab.evaluate(panelFaults, wrap)));
  return faults;
}

/** Beans the café holds now. */
const beans = (tab: Page) => tab.evaluate(() => (window.__sorvane!.engine as { save: { beans: number } }).save.beans);

/**
 * The pocket sheet's Stored tab: each card's centre and action word are its
 * pick button's, and a tap at each card's centre starts placing the piece,
 * leaving the beans as they were; Escape puts it back in storage.
 */
async function storedCardTaps(tab: Page): Promise<string[]> {
  const faults = await tab.evaluate(storedCardFaults);
  const cards = tab.locator('.sv-build-wrap .sv-store__card');
  const count = await cards.count();
  const sellable = await tab.locator('.sv-build-wrap .sv-store__card.is-sellable').count();
  if (sellable < 4 || count - sellable < 1) faults.push(`${count} stored cards, ${sellable} of them sellable`);
  for (let i = 0; i < count; i++) {
    const card = cards.nth(i);
    const name = await card.locator('.sv-store__name').textContent();
    const before = await beans(tab);
    // Brought whole into the row, as a swipe does (the row snaps its cards to its start).
    const box = await card.evaluate((c) => {
      c.scrollIntoView({ block: 'nearest', inline: 'nearest' });
      if (c.getBoundingClientRect().right > innerWidth) c.scrollIntoView({ block: 'nearest', inline: 'start' });
      const r = c.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    await tab.touchscreen.tap(box.x, box.y);
    const placing = await tab
      .locator('.sv-build-wrap.is-placing')
      .waitFor({ timeout: 5_000 })
      .then(
        () => true,
        () => false,
      );
    if (!placing) faults.push(`a tap at the centre of "${name}" does not pick it`);
    if ((await beans(tab)) !== before) faults.push(`a tap at the centre of "${name}" sold it`);
    if (placing) await tab.keyboard.press('Escape');
    await tab.locator('.sv-build-wrap:not(.is-placing):not(.is-peek) .sv-build__tab[data-tab="stored"]').waitFor();
    await twoFrames(tab);
  }
  return faults;
}

/**
 * What the page shows with no panel open: the menu's labels whole and, off
 * the strip, in reach, with the peek bar's words whole; on the pocket view
 * the peek bar's pill and the folded card's status pills inside the window;
 * on the strip the peek bar the pointer opens, its " · " lines wrapping whole.
 */
async function pageFaults(tab: Page, c: PageCase): Promise<string[]> {
  const faults = await tab.evaluate(textFaults, '.sv-nav');
  // Labels kept whole must not push the menu past the window's edge.
  const row = await tab.locator('.sv-nav__row').boundingBox();
  if (row && (row.x < 0 || row.x + row.width > c.options.viewport!.width))
    faults.push(`menu row ${Math.round(row.x)}…${Math.round(row.x + row.width)} outside the window`);
  if (c.kind === 'strip') {
    await tab.hover('#strip canvas');
    await tab.locator('.sv-peek.is-open').waitFor({ state: 'visible' });
    await twoFrames(tab);
    return [...faults, ...(await tab.evaluate(danglingSeparators, '.sv-peek'))];
  }
  faults.push(
    ...(await tab.evaluate(brokenWords, 'body')),
    ...(await tab.evaluate(navFaults)),
    ...(await tab.evaluate(textFaults, '.sv-peek')),
  );
  if (c.kind === 'pocket') {
    faults.push(...(await tab.evaluate(pillFaults, '.sv-peek .sv-pill')));
    await tab.evaluate(() => (window.__sorvane as unknown as { setView(v: string): void }).setView('card'));
    await tab.locator('.pk[data-view="card"] .pk-status').waitFor({ state: 'visible' });
    await placed(tab, '.pk-card');
    faults.push(...(await viewFaults(tab, c.kind, '.pk-card')), ...(await tab.evaluate(pillFaults, '.pk-status > *')));
  }
  return faults;
}

/** The save a page case starts from, the same on every load. */
function startingSave(c: PageCase) {
  const save = grownCafe();
  save.settings.largeText = c.largeText === true;
  if (c.smallCafe) {
    save.cafe.size = 6;
    save.lifetime.focusSeconds = 0;
  }
  return save;
}

/**
 * The check over the pages of `pages` (by name), and with `menuLabels` the
 * narrow strip page's menu labels; each file runs some, side by side.
 */
export function describeTextFit(pages: readonly string[], o: { menuLabels?: boolean } = {}): void {
  const cases = TEXT_FIT_PAGES.filter((p) => pages.includes(p.name));
  if (cases.length !== pages.length) throw new Error(`unknown text-fit pages: ${pages.join(', ')}`);
  describe('every word whole, in every language', () => {
    // The sweep reads words and controls, not pictures: without WebGL the café draws on a plain canvas, and the
    // software GL's share, a third of the sweep's processor time, is spared.
    const site = useStaticSiteAndBrowser({ webgl: false });
    if (SHOTS) mkdirSync(SHOTS, { recursive: true });

    it.each(cases)(
      '$name: every view a player opens reads whole and, off the strip, is in reach',
      async (pageCase) => {
        const save = startingSave(pageCase);
        // The views are read at rest: with reduced motion they open and close without their slide, a fifth of the time.
        const ctx = await site.browser.newContext({ ...pageCase.options, reducedMotion: 'reduce' });
        const tab = await ctx.newPage();
        if (pageCase.kind === 'strip') await tab.addInitScript(installSaveShell, JSON.parse(JSON.stringify(save)));
        else {
          await tab.addInitScript((text) => localStorage.setItem('sorvane.save', text), JSON.stringify(save));
          // Stream mode on, with no channel yet: its commands and counts show in the settings, and no chat is dialled.
          await tab.addInitScript(() => localStorage.setItem('sorvane.stream.v1', JSON.stringify({ enabled: true })));
        }
        const found: Record<string, string[]> = {};
        const shot = (lang: string, what: string) =>
          SHOTS
            ? tab.screenshot({
                path: join(SHOTS, `${pageCase.name.replace(/\W+/g, '-')}-${lang}-${what.replace(/\W+/g, '-')}.png`),
              })
            : Promise.resolve();

        for (const lang of supportedLocales) {
          const look: Look = async (what, wrap, reach) => {
            // The page places a panel, and the panel fits itself, over the frames after it opens.
            const still = await placed(tab, wrap);
            await shot(lang, what);
            const faults = await viewFaults(tab, pageCase.kind, wrap, reach);
            if (!still) faults.push('still moving a second after it opened');
            if (faults.length > 0) found[`${lang} ${what}`] = faults;
          };
          const stored = async (t: Page) => {
            const faults = await storedCardTaps(t);
            if (faults.length > 0) found[`${lang} stored cards`] = faults;
          };
          await tab.goto(`${site.server.url}${pageCase.path}${pageCase.path.includes('?') ? '&' : '?'}lang=${lang}`);
          await tab.locator('.sv-receipt-wrap').waitFor({ state: 'visible', timeout: 30_000 });
          await tab.evaluate(() => document.fonts.ready);
          await visitEveryView(tab, look, pageCase.kind === 'pocket' ? { stored } : {});
          const page = await pageFaults(tab, pageCase);
          await shot(lang, 'page');
          if (page.length > 0) found[`${lang} page`] = page;
        }
        expect(found).toEqual({});
        await ctx.close();
        // Eight languages of some forty views each: a busy machine needs more than the usual time.
      },
      600_000,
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
        await tab.evaluate(() => window.__sorvaneStrip!.handle!.togglePanel('build'));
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
