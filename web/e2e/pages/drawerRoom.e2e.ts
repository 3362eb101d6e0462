// The drawer and the codex on the desktop browser page with a grown café, as
// a player meets them with the mouse: each tab opened from the menu leaves
// the menu free, the panels get the room beside the café instead of the strip
// above it, "More" scrolls as one column with the Music switch and volume of
// a page that plays music.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { press, seedSave, twoFrames, useStaticSiteAndBrowser } from '../support/browser';
import { navFaults } from '../support/panelFaults';
import { cafeSeenNow } from '../support/saves';

function grownCafe(): string {
  const save = cafeSeenNow(3);
  save.beans = 900;
  save.cafe.size = 16;
  return JSON.stringify(save);
}

const navButton = (tab: Page, panel: string) => tab.locator(`.sv-nav button[data-panel="${panel}"]`);

describe('drawer and codex on the desktop browser page', () => {
  const site = useStaticSiteAndBrowser();

  async function open(width: number, height: number): Promise<Page> {
    const ctx = await site.browser.newContext({ viewport: { width, height } });
    const tab = await ctx.newPage();
    await seedSave(tab, grownCafe());
    await tab.goto(`${site.server.url}/index.html`);
    await tab.waitForFunction(() => window.__sorvane?.game);
    await tab.evaluate(() => document.fonts.ready);
    await expect.poll(() => tab.locator('.sv-peek.is-open').count(), { timeout: 15_000 }).toBe(1);
    return tab;
  }

  it.each([
    [1280, 800],
    [1920, 1080],
  ] as const)('at %i × %i every tab leaves the menu free and gets a full height', async (width, height) => {
    const tab = await open(width, height);
    const found: Record<string, unknown> = {};
    for (const panel of ['build', 'wardrobe', 'settings', 'codex']) {
      await press(tab, navButton(tab, panel));
      const wrap = tab.locator(panel === 'codex' ? '.sv-codex-wrap' : '.sv-build-wrap');
      await wrap.waitFor({ state: 'visible' });
      await twoFrames(tab);
      const covered = await tab.evaluate(navFaults);
      if (covered.length > 0) found[`menu under ${panel}`] = covered;
      const box = (await wrap.boundingBox())!;
      // The height a long shelf, More and the codex take when the page has room (the wardrobe is shorter by itself).
      if (panel !== 'wardrobe' && box.height < 380) found[`${panel} height`] = Math.round(box.height);
    }
    // The codex list shows its rows, not a sliver.
    const grid = await tab.locator('.sv-codex__grid').evaluate((g) => g.clientHeight);
    if (grid < 280) found['codex list'] = grid;
    expect(found).toEqual({});
    await tab.context().close();
  });

  it('More scrolls as one column and offers the Music switch and volume, which the player can use', async () => {
    const tab = await open(1280, 800);
    await press(tab, navButton(tab, 'settings'));
    const settings = tab.locator('.sv-build__utility > .sv-set');
    await settings.waitFor({ state: 'visible' });
    await twoFrames(tab);
    // No scroller of its own inside the scrolling column: the whole panel is laid out.
    const inner = await settings.evaluate((s) => ({ client: s.clientHeight, scroll: s.scrollHeight }));
    expect(inner.scroll).toBeLessThanOrEqual(inner.client + 1);
    const music = tab.getByRole('switch', { name: 'Music' });
    const before = await music.getAttribute('aria-checked');
    await press(tab, music);
    await expect.poll(() => music.getAttribute('aria-checked')).not.toBe(before);
    const on = await tab.evaluate(
      () => (window.__sorvane!.engine as { save: { settings: { musicOn: boolean } } }).save.settings.musicOn,
    );
    expect(String(on)).toBe(await music.getAttribute('aria-checked'));
    await tab.getByRole('slider', { name: 'Music volume' }).waitFor({ state: 'visible' });
    await tab.context().close();
  });

  it('the Shop button pressed from Wardrobe or More goes back to the shelf last shown', async () => {
    const tab = await open(1280, 800);
    const selected = () => tab.locator('.sv-build__tab[aria-selected="true"]').getAttribute('data-tab');
    await press(tab, navButton(tab, 'build'));
    await press(tab, tab.locator('.sv-build__tab[data-tab="decorations"]'));
    await expect.poll(selected).toBe('decorations');
    for (const utility of ['settings', 'wardrobe']) {
      await press(tab, navButton(tab, utility));
      await expect.poll(selected).not.toBe('decorations');
      await press(tab, navButton(tab, 'build'));
      await expect.poll(selected).toBe('decorations');
    }
    await tab.context().close();
  });
});
