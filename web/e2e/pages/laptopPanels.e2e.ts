// The panels a player opens from the menu on the laptop screens between the
// ones the other checks cover: with a grown café the café fills the window
// both ways at 1440 × 900 and the sizes near it, and every panel must still
// open wholly inside the window, its controls reachable, the wardrobe with
// two rows of outfits, the bean history with its ledger; the Shop and the
// wardrobe show their selected tab whole in the tab row (the Shop's row at
// its start); the Shop's header keeps Done clear of its tab row in the
// longer languages.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { seedSave, twoFrames, useStaticSiteAndBrowser } from '../support/browser';
import { navFaults, panelFaults, tabRowFaults } from '../support/panelFaults';
import { grownCafe } from '../support/saves';

const SHOTS = process.env.SORVANE_SHOTS ?? '';

/** The grown café without its welcome-back receipt, which would open over the panels. */
function grownSave(): string {
  const save = grownCafe();
  delete save.pendingReceipt;
  return JSON.stringify(save);
}

const PANELS = [
  { panel: 'build', wrap: '.sv-build-wrap' },
  { panel: 'style', wrap: '.sv-style-wrap' },
  { panel: 'codex', wrap: '.sv-codex-wrap' },
  { panel: 'wardrobe', wrap: '.sv-build-wrap' },
] as const;

/** Opens a panel with a click on its menu button, as a player does. */
async function openFromMenu(tab: Page, panel: string, wrap: string): Promise<void> {
  await tab.locator(`.sv-nav button[data-panel="${panel}"]`).click();
  await tab.locator(wrap).first().waitFor({ state: 'visible' });
  if (panel === 'wardrobe') await tab.locator('.sv-wd__card').first().waitFor({ state: 'visible' });
  // The panel's own fitting and the page's placing run on the next frames.
  await twoFrames(tab);
  await twoFrames(tab);
}

async function closeAll(tab: Page): Promise<void> {
  for (let i = 0; i < 3; i++) await tab.keyboard.press('Escape');
  await expect
    .poll(() => tab.locator('.sv-build-wrap, .sv-codex-wrap, .sv-style-wrap, .sv-hist-wrap, .sv-help-wrap').count())
    .toBe(0);
}

/** How many whole rows of outfit cards the wardrobe's grid shows at once. */
const wardrobeRows = (tab: Page) =>
  tab.evaluate(() => {
    const grid = document.querySelector<HTMLElement>('.sv-wd__grid')!;
    const card = grid.querySelector<HTMLElement>('.sv-wd__card')!;
    const gap = Number.parseFloat(getComputedStyle(grid).rowGap) || 0;
    return Math.round(((grid.clientHeight + gap) / (card.offsetHeight + gap)) * 10) / 10;
  });

/** A Shop header squeezed under its tab row: its Done below the tab row's top, or its rows taller than its box. */
const headFaults = (tab: Page) =>
  tab.evaluate(() => {
    const head = document.querySelector<HTMLElement>('.sv-build__head')!;
    const done = head.querySelector('.sv-done')!.getBoundingClientRect();
    const tabs = document.querySelector('.sv-build__tabs')!.getBoundingClientRect();
    const faults: string[] = [];
    if (done.bottom > tabs.top + 0.5) faults.push(`Done ${done.top}–${done.bottom} runs under the tab row at ${tabs.top}`);
    if (head.scrollHeight > head.clientHeight + 1)
      faults.push(`header rows ${head.scrollHeight} px high in a ${head.clientHeight} px box`);
    return faults;
  });

describe('panels on laptop screens with a grown café', () => {
  const site = useStaticSiteAndBrowser();
  if (SHOTS) mkdirSync(SHOTS, { recursive: true });

  async function openPage(locale: string | null, width: number, height: number): Promise<Page> {
    const ctx = await site.browser.newContext({ viewport: { width, height } });
    const tab = await ctx.newPage();
    await seedSave(tab, grownSave());
    await tab.goto(`${site.server.url}/index.html${locale ? `?lang=${locale}` : ''}`);
    await tab.waitForFunction(() => window.__sorvane?.game);
    await tab.evaluate(() => document.fonts.ready);
    await tab.locator('.sv-nav button[data-panel="build"]').waitFor({ state: 'visible' });
    return tab;
  }

  it('Cats, Style, Shop and Wardrobe open inside the window at every size, the wardrobe with two rows, each drawer tab whole', async () => {
    const tab = await openPage(null, 1024, 768);
    const found: Record<string, string[]> = {};
    for (const [width, height] of [
      [1024, 768],
      [1280, 720],
      [1440, 900],
      [1536, 864],
      [1600, 900],
    ] as const) {
      await tab.setViewportSize({ width, height });
      // The café takes its new scale, and the page its new place for the panels.
      await expect
        .poll(() =>
          tab.evaluate(() => {
            const r = document.querySelector('.pv-strip canvas')!.getBoundingClientRect();
            return r.bottom <= innerHeight && r.right <= innerWidth && r.width > 0;
          }),
        )
        .toBe(true);
      await twoFrames(tab);
      for (const { panel, wrap } of PANELS) {
        await openFromMenu(tab, panel, wrap);
        const faults = await tab.evaluate(panelFaults, wrap);
        if (panel === 'build') faults.push(...(await headFaults(tab)));
        if (wrap === '.sv-build-wrap') faults.push(...(await tab.evaluate(tabRowFaults, '.sv-build__tabs')));
        if (panel === 'wardrobe') {
          const rows = await wardrobeRows(tab);
          if (rows < 2) faults.push(`the wardrobe shows ${rows} rows`);
        }
        if (faults.length > 0) found[`${panel} at ${width} × ${height}`] = faults;
        if (SHOTS) await tab.screenshot({ path: join(SHOTS, `laptop-${width}-${panel}.png`) });
        await closeAll(tab);
      }
      // The bean history opens from More; it is the tallest panel, and its ledger keeps its rows.
      await tab.evaluate(() => (window.__sorvane!.game as { togglePanel(p: string): void }).togglePanel('history'));
      await tab.locator('.sv-hist__list').waitFor({ state: 'visible' });
      await twoFrames(tab);
      await twoFrames(tab);
      const faults = await tab.evaluate(panelFaults, '.sv-hist-wrap');
      const list = await tab.locator('.sv-hist__list').evaluate((l) => l.clientHeight);
      if (list < 120) faults.push(`the ledger shows ${list} px`);
      if (faults.length > 0) found[`history at ${width} × ${height}`] = faults;
      await tab.keyboard.press('Escape');
      await expect.poll(() => tab.locator('.sv-hist-wrap').count()).toBe(0);
    }
    expect(found).toEqual({});
    await tab.context().close();
  });

  it('the bean history opened over the café stays there through resizes and a text-size change', async () => {
    const tab = await openPage(null, 1024, 768);
    await tab.evaluate(() => (window.__sorvane!.game as { togglePanel(p: string): void }).togglePanel('history'));
    await tab.locator('.sv-hist__list').waitFor({ state: 'visible' });
    /** Where the open history stands: over the café's side with its ledger whole, or what is wrong. */
    const standing = () =>
      tab.evaluate(() => {
        const wrap = document.querySelector<HTMLElement>('.sv-hist-wrap')!;
        const over = wrap.matches('.pv-panel-over, .pv-panels-over *');
        const list = document.querySelector<HTMLElement>('.sv-hist__list')!.clientHeight;
        const faults: string[] = [];
        if (!over) faults.push('back above the menu');
        if (list < 120) faults.push(`the ledger shows ${list} px`);
        return faults;
      });
    await expect.poll(standing).toEqual([]);
    const setLarge = (on: boolean) =>
      tab.evaluate(
        (on) => (window.__sorvane!.engine as { updateSettings(p: object): void }).updateSettings({ largeText: on }),
        on,
      );
    const steps: [string, () => Promise<unknown>][] = [
      ['Larger text', () => setLarge(true)],
      ['normal text', () => setLarge(false)],
      ['shorter window', () => tab.setViewportSize({ width: 1024, height: 700 })],
      ['taller again', () => tab.setViewportSize({ width: 1024, height: 768 })],
      ['wider', () => tab.setViewportSize({ width: 1200, height: 800 })],
      ['back', () => tab.setViewportSize({ width: 1024, height: 768 })],
    ];
    const found: Record<string, string[]> = {};
    for (const [what, step] of steps) {
      await step();
      // The page places its panels again on the frames after the change.
      await twoFrames(tab);
      await twoFrames(tab);
      const faults = await standing();
      if (faults.length > 0) found[what] = faults;
    }
    expect(found).toEqual({});
    await tab.context().close();
  });

  // Every panel the menu opens, and the bean history and help that open from More, at the screens from 1024 × 768 up,
  // with and without Larger text: wherever the page puts the panel (above the menu, beside the café or lifted over
  // its side), a click at each menu button's centre still reaches that button.
  it.each([
    [1024, 768],
    [1280, 720],
    [1366, 768],
    [1440, 900],
    [1536, 864],
    [1920, 1080],
  ] as const)('at %i × %i no panel covers a menu button, with or without Larger text', async (width, height) => {
    const tab = await openPage(null, width, height);
    const found: Record<string, string[]> = {};
    for (const large of [false, true]) {
      await tab.evaluate(
        (on) => (window.__sorvane!.engine as { updateSettings(p: object): void }).updateSettings({ largeText: on }),
        large,
      );
      await expect.poll(() => tab.evaluate(() => document.documentElement.classList.contains('sv-large-text'))).toBe(large);
      for (const { panel, wrap } of [
        ...PANELS,
        { panel: 'history', wrap: '.sv-hist-wrap' },
        { panel: 'help', wrap: '.sv-help-wrap' },
      ]) {
        await tab.evaluate((p) => (window.__sorvane!.game as { togglePanel(p: string): void }).togglePanel(p), panel);
        await tab.locator(wrap).first().waitFor({ state: 'visible' });
        // The panel's own fitting and the page's placing (and lifting) run on the next frames.
        await twoFrames(tab);
        await twoFrames(tab);
        const faults = await tab.evaluate(navFaults);
        if (faults.length > 0) found[`${panel}${large ? ' larger' : ''}`] = faults;
        if (SHOTS) await tab.screenshot({ path: join(SHOTS, `laptop-menu-${width}-${panel}${large ? '-large' : ''}.png`) });
        await closeAll(tab);
      }
    }
    expect(found).toEqual({});
    await tab.context().close();
  });

  // With a grown café at 1440 × 900 the café is drawn twice as large while a panel hides the peek bar, and the
  // panels move from beside the café to over its side: the frame that first shows the panel shows it there.
  it('a panel opened from the menu lies inside the window from the first frame that draws it', async () => {
    const tab = await openPage(null, 1440, 900);
    const found: Record<string, string> = {};
    for (const { panel, wrap } of PANELS) {
      const first = await tab.evaluate(
        ([panel, wrap]) =>
          new Promise<string>((ok) => {
            // A task queued in a frame's animation callbacks runs once that frame is drawn.
            const afterDrawn = (then: () => void) => requestAnimationFrame(() => setTimeout(then, 0));
            const look = () => {
              const shown = document.querySelector<HTMLElement>(wrap);
              if (!shown?.checkVisibility()) return afterDrawn(look);
              const r = shown.getBoundingClientRect();
              ok(
                r.left >= 0 && r.right <= innerWidth && r.top >= 0 && r.bottom <= innerHeight
                  ? ''
                  : `${Math.round(r.left)}…${Math.round(r.right)}`,
              );
            };
            document.querySelector<HTMLElement>(`.sv-nav button[data-panel="${panel}"]`)!.click();
            afterDrawn(look);
          }),
        [panel, wrap] as const,
      );
      if (first) found[panel] = `first drawn at ${first} in a window 1440 wide`;
      await closeAll(tab);
    }
    expect(found).toEqual({});
    await tab.context().close();
  });

  it.each(['fr', 'ja'])('%s at 1280 × 800: the Shop’s Done lies clear of its tab row, every control in reach', async (locale) => {
    const tab = await openPage(locale, 1280, 800);
    await openFromMenu(tab, 'build', '.sv-build-wrap');
    const faults = [...(await tab.evaluate(panelFaults, '.sv-build-wrap')), ...(await headFaults(tab))];
    if (SHOTS) await tab.screenshot({ path: join(SHOTS, `laptop-1280-shop-${locale}.png`) });
    expect(faults).toEqual([]);
    await tab.context().close();
  });
});
