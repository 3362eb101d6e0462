// The play page in all eight languages at 1280, 1440 and 1920 px, with and
// without Larger text: no button breaks a word of its label (no hyphenation,
// no word over two lines) in the bean history, the shop's tabs and More, or
// the wardrobe, and the history's and the shop's controls stay in reach, none
// of them under the music button.
// One tab per size, reloaded in each language.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { supportedLocales } from '../../src/core/i18n/locale';
import { twoFrames, useStaticSiteAndBrowser } from '../support/browser';
import { brokenWords, panelFaults } from '../support/panelFaults';
import { grownCafe } from '../support/saves';

const SIZES = [
  [1280, 720],
  [1440, 900],
  [1920, 1080],
] as const;

type Game = { togglePanel(p: string): void };
type Engine = { updateSettings(patch: { largeText: boolean }): boolean };

const VIEWS = [
  { panel: 'history', wrap: '.sv-hist-wrap' },
  { panel: 'build', wrap: '.sv-build-wrap' },
  { panel: 'settings', wrap: '.sv-build-wrap' },
  { panel: 'wardrobe', wrap: '.sv-build-wrap' },
] as const;

/** The panel's buttons that the music button, where it shows, lies over in part. */
function underMusic(wrapSelector: string): string[] {
  const music = document.querySelector('.sv-music');
  if (!music?.checkVisibility({ visibilityProperty: true })) return [];
  const m = music.getBoundingClientRect();
  return [...document.querySelectorAll(`${wrapSelector} button`)]
    .filter((b) => b.checkVisibility({ visibilityProperty: true }))
    .filter((b) => {
      const r = b.getBoundingClientRect();
      return r.width > 0 && r.left < m.right && m.left < r.right && r.top < m.bottom && m.top < r.bottom;
    })
    .map((b) => `"${(b.textContent ?? '').trim()}" under the music button`);
}

async function closeAll(tab: Page): Promise<void> {
  for (let i = 0; i < 3; i++) await tab.keyboard.press('Escape');
  await expect.poll(() => tab.locator('.sv-build-wrap, .sv-hist-wrap').count()).toBe(0);
}

describe('button words on the play page', () => {
  const site = useStaticSiteAndBrowser();

  it.each(SIZES)(
    'at %i × %i no button breaks a word, in any language, with or without Larger text',
    async (width, height) => {
      const save = grownCafe();
      delete save.pendingReceipt;
      const ctx = await site.browser.newContext({ viewport: { width, height } });
      const tab = await ctx.newPage();
      await tab.addInitScript((text) => localStorage.setItem('sorvane.save', text), JSON.stringify(save));
      const found: Record<string, string[]> = {};
      for (const lang of supportedLocales) {
        await tab.goto(`${site.server.url}/index.html?lang=${lang}`);
        await tab.waitForFunction(() => window.__sorvane?.game);
        await tab.evaluate(() => document.fonts.ready);
        for (const large of [false, true]) {
          await tab.evaluate((on) => (window.__sorvane!.engine as Engine).updateSettings({ largeText: on }), large);
          await expect.poll(() => tab.evaluate(() => document.documentElement.classList.contains('sv-large-text'))).toBe(large);
          for (const view of VIEWS) {
            await tab.evaluate((p) => (window.__sorvane!.game as Game).togglePanel(p), view.panel);
            await tab.locator(view.wrap).waitFor({ state: 'visible' });
            await twoFrames(tab);
            const faults = [
              ...(await tab.evaluate(brokenWords, 'body')),
              ...(await tab.evaluate(panelFaults, view.wrap)),
              ...(await tab.evaluate(underMusic, view.wrap)),
            ];
            if (faults.length > 0) found[`${lang}${large ? ' larger' : ''} ${view.panel}`] = faults;
            await closeAll(tab);
          }
        }
      }
      expect(found).toEqual({});
      await ctx.close();
    },
    240_000,
  );
});
