// "?" opens Help over whatever panel is up: the player sees Help, its Done
// button is what a click at its centre reaches, the keys go to it, and
// Escape closes Help first, leaving the panel that stayed under it.
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { press, seedSave, twoFrames, useStaticSiteAndBrowser } from '../support/browser';
import { grownCafe } from '../support/saves';
import { shotsDir } from '../support/scratch';

/** The panels that can be open when "?" is pressed, and how the player opens each. */
const OPENERS: Record<string, (tab: Page) => Promise<void>> = {
  cats: (tab) => tab.keyboard.press('c'),
  souvenirs: async (tab) => {
    await tab.keyboard.press('c');
    await press(tab, tab.locator('.sv-codex__souvenirs'));
  },
  history: (tab) => tab.keyboard.press('h'),
  shop: (tab) => tab.keyboard.press('s'),
  wardrobe: (tab) => tab.keyboard.press('w'),
  more: (tab) => tab.keyboard.press('m'),
  style: (tab) => press(tab, tab.locator('.sv-nav button[data-panel="style"]')),
};

const WRAPS = {
  help: '.sv-help-wrap',
  souvenirs: '.sv-souv-wrap',
  cats: '.sv-codex-wrap:not(.sv-coat-wrap, .sv-souv-wrap)',
  history: '.sv-hist-wrap',
  shop: '.sv-build-wrap',
  style: '.sv-style-wrap',
};

/** The open panels, each named with what the player finds at its centre and whether the keys are in it. */
function seen(wraps: Record<string, string>): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [name, sel] of Object.entries(wraps)) {
    const wrap = document.querySelector(sel);
    if (!wrap) continue;
    const r = wrap.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    const focus = wrap.contains(document.activeElement) ? ', has the keys' : '';
    out[name] = `${hit?.closest(sel) ? 'on top' : 'under another'}${focus}`;
  }
  return out;
}

describe('"?" puts Help on top of every panel', () => {
  const site = useStaticSiteAndBrowser();

  it('over the cats, the souvenir shelf, the history, the shop, the wardrobe, More and the style', async () => {
    const ctx = await site.browser.newContext({ viewport: { width: 1280, height: 800 } });
    const tab = await ctx.newPage();
    // The grown café without its welcome-back receipt, which would hold the keys.
    const save = grownCafe();
    delete save.pendingReceipt;
    await seedSave(tab, JSON.stringify(save));
    await tab.goto(`${site.server.url}/index.html`);
    await tab.waitForFunction(() => window.__sorvane?.game);
    await tab.evaluate(() => document.fonts.ready);
    await expect.poll(() => tab.locator('.sv-peek.is-open').count(), { timeout: 15_000 }).toBe(1);

    const found: Record<string, { help: Record<string, string>; escape: Record<string, string> }> = {};
    for (const [panel, openIt] of Object.entries(OPENERS)) {
      await openIt(tab);
      await twoFrames(tab);
      await tab.keyboard.press('?');
      await tab.locator('.sv-help-wrap').waitFor({ state: 'visible' });
      await twoFrames(tab);
      if (panel === 'cats') await tab.screenshot({ path: join(shotsDir(), 'help-over-cats-1280x800.png') });
      const help = await tab.evaluate(seen, WRAPS);
      await tab.keyboard.press('Escape');
      await twoFrames(tab);
      found[panel] = { help, escape: await tab.evaluate(seen, WRAPS) };
      for (let i = 0; i < 3 && Object.keys(await tab.evaluate(seen, WRAPS)).length > 0; i++) await tab.keyboard.press('Escape');
      await expect.poll(() => tab.evaluate(seen, WRAPS)).toEqual({});
    }
    const helpAlone = { help: { help: 'on top, has the keys' }, escape: {} };
    expect(found).toEqual({
      // The cats stay under Help and have the keys again once it closes; the
      // other panels give way to it (the souvenir shelf closes under any dialog).
      cats: { help: { help: 'on top, has the keys', cats: 'under another' }, escape: { cats: 'on top, has the keys' } },
      souvenirs: helpAlone,
      history: helpAlone,
      shop: helpAlone,
      wardrobe: helpAlone,
      more: helpAlone,
      style: helpAlone,
    });
    await ctx.close();
  });
});
