// Every view a player can bring up on a game page, in the order a sweep
// visits them: each panel, each of its tabs, the dialogs that open from
// them, and the first-run dialog and tour. A view is handed to `look` once it
// is on screen, with the selector of its outer element; between views the
// page is back to nothing open.
import type { Page } from 'playwright-core';
import { expect } from 'vitest';

type Game = {
  togglePanel(p: string): void;
  openPanel(p: string): void;
  closePanel(p: string): boolean;
  closeTopPanel(): boolean;
  errands: { codexShelf: { open(): void } };
};

/**
 * Looks at what is on screen: `what` names it, `wrap` is its outer element,
 * `reach` the parts of it that must each scroll whole into sight.
 */
export type Look = (what: string, wrap: string, reach?: string) => Promise<void>;

/** Calls the running game, on the play pages and on the strip page alike. */
function callGame(tab: Page, how: 'togglePanel' | 'openPanel' | 'closePanel' | 'shelf', panel = ''): Promise<void> {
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

const OPEN =
  '.sv-build-wrap, .sv-style-wrap, .sv-codex-wrap, .sv-hist-wrap, .sv-help-wrap, .sv-move, .sv-share-wrap, .sv-receipt-wrap';

/** Steps back out of everything open, as Escape does, until nothing is left. */
export async function closeAll(tab: Page): Promise<void> {
  await tab.evaluate(() => {
    const w = window as unknown as { __sorvane?: { game?: Game }; __sorvaneStrip?: { handle?: Game } };
    const game = (w.__sorvane?.game ?? w.__sorvaneStrip?.handle)!;
    for (let i = 0; i < 8 && game.closeTopPanel(); i++);
  });
  await expect.poll(() => tab.locator(OPEN).count()).toBe(0);
}

/** Clicks an element as the page's own handler sees a click, wherever the panel's fitting put it. */
const clickIn = (tab: Page, selector: string, nth = 0) =>
  tab
    .locator(selector)
    .nth(nth)
    .evaluate((e) => (e as HTMLElement).click());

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
    await clickIn(tab, selector, i);
    await each(key);
  }
}

/** The welcome-back receipt the page opens on, and the picture of it a player can share. */
async function receipt(tab: Page, look: Look): Promise<void> {
  await look('receipt', '.sv-receipt-wrap');
  await clickIn(tab, '.sv-receipt__share');
  await tab.locator('.sv-share-wrap .sv-share__img').waitFor({ state: 'visible' });
  await look('receipt picture', '.sv-share-wrap');
  await closeAll(tab);
}

const SHOP_CARDS = '.sv-build-wrap .sv-store__card';

/**
 * The shop's card tabs (the Stored tab handed to `stored` too), and its
 * search pop-over where a tight drawer keeps the search behind a button.
 */
async function shop(tab: Page, look: Look, stored?: (tab: Page) => Promise<void>): Promise<void> {
  await callGame(tab, 'togglePanel', 'build');
  await tab.locator('.sv-build-wrap').waitFor({ state: 'visible' });
  await eachTab(tab, '.sv-build__tab', async (key) => {
    await look(`shop ${key}`, '.sv-build-wrap', SHOP_CARDS);
    if (key === 'stored' && stored) await stored(tab);
  });
  const filter = tab.locator('.sv-build__filter');
  if (await filter.isVisible()) {
    await clickIn(tab, '.sv-build__filter');
    await tab.locator('.sv-build__search').waitFor({ state: 'visible' });
    await look('shop search', '.sv-build-wrap', SHOP_CARDS);
  }
  await closeAll(tab);
  await callGame(tab, 'togglePanel', 'settings');
  await tab.locator('.sv-build-wrap .sv-set').waitFor({ state: 'visible' });
  await look('more', '.sv-build-wrap');
  await closeAll(tab);
}

/** The wardrobe as it opens (nothing picked, its button asks for a pick), then each slot with an outfit on sale picked. */
async function wardrobe(tab: Page, look: Look): Promise<void> {
  await callGame(tab, 'togglePanel', 'wardrobe');
  await tab.locator('.sv-wd__card').first().waitFor({ state: 'visible' });
  await look('wardrobe', '.sv-build-wrap');
  await eachTab(tab, '.sv-wd__slot', async (slot) => {
    // The first outfit on sale: its name, tag, blurb and colours in the detail column.
    await clickIn(tab, '.sv-wd__card', 1);
    await look(`wardrobe slot ${slot}`, '.sv-build-wrap');
  });
  await closeAll(tab);
}

async function style(tab: Page, look: Look): Promise<void> {
  await callGame(tab, 'togglePanel', 'style');
  await tab.locator('.sv-style-wrap').waitFor({ state: 'visible' });
  await eachTab(tab, '.sv-style__tab', (key) => look(`style ${key}`, '.sv-style-wrap'));
  await closeAll(tab);
}

/** A panel that opens on its own: how, and its outer element. */
const PANELS: { name: string; how: 'togglePanel' | 'openPanel' | 'shelf'; panel?: string; wrap: string }[] = [
  { name: 'codex', how: 'togglePanel', panel: 'codex', wrap: '.sv-codex-wrap:not(.sv-coat-wrap, .sv-souv-wrap)' },
  { name: 'coat designer', how: 'openPanel', panel: 'coat', wrap: '.sv-coat-wrap' },
  { name: 'souvenirs', how: 'shelf', wrap: '.sv-souv-wrap' },
  { name: 'help', how: 'togglePanel', panel: 'help', wrap: '.sv-help-wrap' },
  { name: 'new café', how: 'openPanel', panel: 'newcafe', wrap: '.sv-move' },
];

async function plainPanels(tab: Page, look: Look): Promise<void> {
  for (const p of PANELS) {
    await callGame(tab, p.how, p.panel);
    await tab.locator(p.wrap).first().waitFor({ state: 'visible' });
    await look(p.name, p.wrap);
    await closeAll(tab);
  }
}

/** The bean history, today's picture and the weekly paper it opens. */
async function history(tab: Page, look: Look): Promise<void> {
  for (const [name, opener] of [
    ['today picture', '.sv-hist__share'],
    ['weekly paper', '.sv-hist__paper'],
  ] as const) {
    await callGame(tab, 'togglePanel', 'history');
    await tab.locator('.sv-hist-wrap').waitFor({ state: 'visible' });
    if (name === 'today picture') await look('history', '.sv-hist-wrap');
    await clickIn(tab, opener);
    await tab.locator('.sv-share-wrap .sv-share__img').waitFor({ state: 'visible' });
    await look(name, '.sv-share-wrap');
    await closeAll(tab);
  }
}

/** The move dialog's first view and the two it leads to. */
async function move(tab: Page, look: Look): Promise<void> {
  for (const [name, nth] of [
    ['export', 0],
    ['import', 1],
  ] as const) {
    await callGame(tab, 'openPanel', 'move');
    await tab.locator('.sv-move .sv-move-stack button').first().waitFor({ state: 'visible' });
    if (nth === 0) await look('move dialog', '.sv-move');
    await clickIn(tab, '.sv-move .sv-move-stack button', nth);
    await expect.poll(() => tab.locator('.sv-move .sv-move-stack').count()).toBe(0);
    await look(`move ${name}`, '.sv-move');
    await closeAll(tab);
  }
}

/** The first-run dialog, then each step of the tour its button starts. */
async function onboarding(tab: Page, look: Look): Promise<void> {
  await callGame(tab, 'openPanel', 'firstrun');
  await tab.locator('.sv-firstrun-wrap').waitFor({ state: 'visible' });
  await look('first run', '.sv-firstrun-wrap');
  await callGame(tab, 'closePanel', 'firstrun');
  await callGame(tab, 'openPanel', 'coach');
  for (let step = 1; step <= 3; step++) {
    await tab.locator('.sv-coach-wrap').waitFor({ state: 'visible' });
    await look(`tour step ${step}`, '.sv-coach-wrap');
    if (step < 3) await clickIn(tab, '.sv-coach__next');
  }
  await callGame(tab, 'closePanel', 'coach');
  await expect.poll(() => tab.locator('.sv-coach-wrap, .sv-firstrun-wrap').count()).toBe(0);
}

/**
 * Shows every view in turn, starting from a freshly loaded page on its
 * welcome-back receipt and ending with nothing open; `stored` also gets the
 * shop's Stored tab.
 */
export async function visitEveryView(tab: Page, look: Look, o: { stored?: (tab: Page) => Promise<void> } = {}): Promise<void> {
  await receipt(tab, look);
  await shop(tab, look, o.stored);
  await wardrobe(tab, look);
  await style(tab, look);
  await plainPanels(tab, look);
  await history(tab, look);
  await move(tab, look);
  await onboarding(tab, look);
}
