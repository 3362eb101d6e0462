// The phone pages in all eight languages at 360, 390 and 412 px: in the
// pocket view's shop sheet a tap at a stored card's centre picks the card
// (never its Sell button), the card's action word shows, and no button
// breaks a word; the floating window's pill stays inside the window. One
// tab per width, reloaded in each language.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { supportedLocales } from '../../src/core/i18n/locale';
import { phone, seedSave, twoFrames, useStaticSiteAndBrowser } from '../support/browser';
import { brokenWords } from '../support/panelFaults';
import { grownCafe } from '../support/saves';

const SHOTS = process.env.SORVANE_SHOTS ?? '';
const WIDTHS = [360, 390, 412] as const;
const HEIGHT = { 360: 740, 390: 844, 412: 915 } as const;

/** Stored cards whose centre, or whose action word, is not the card's own pick button. */
function storedCardFaults(): string[] {
  const faults: string[] = [];
  for (const card of document.querySelectorAll<HTMLElement>('.sv-build-wrap .sv-store__card.is-sellable')) {
    card.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    const pick = card.querySelector('.sv-store__pick')!;
    const name = card.querySelector('.sv-store__name')?.textContent ?? '?';
    const picks = (x: number, y: number) => {
      const hit = document.elementFromPoint(x, y);
      return hit !== null && (hit === pick || pick.contains(hit));
    };
    const r = card.getBoundingClientRect();
    if (!picks(r.left + r.width / 2, r.top + r.height / 2)) {
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      faults.push(`${name}: centre is ${hit ? `${hit.tagName.toLowerCase()}.${hit.className}` : 'nothing'}`);
    }
    const act = card.querySelector('.sv-store__act')!.getBoundingClientRect();
    if (!picks(act.left + act.width / 2, act.top + act.height / 2)) faults.push(`${name}: its action word is covered`);
  }
  return faults;
}

describe('phone pages in every language', () => {
  const site = useStaticSiteAndBrowser();
  if (SHOTS) mkdirSync(SHOTS, { recursive: true });
  const shoot = async (tab: Page, name: string) => {
    if (SHOTS) await tab.screenshot({ path: join(SHOTS, `${name}.png`) });
  };

  it.each(WIDTHS)(
    'pocket view at %i px: a stored card’s centre picks it, and no button breaks a word',
    async (width) => {
      const save = grownCafe();
      delete save.pendingReceipt;
      const ctx = await site.browser.newContext(phone(width, HEIGHT[width]));
      const tab = await ctx.newPage();
      await seedSave(tab, JSON.stringify(save));
      const found: Record<string, string[]> = {};
      for (const lang of supportedLocales) {
        await tab.goto(`${site.server.url}/index.html?pocket=1&view=full&lang=${lang}`);
        await tab.waitForFunction(() => window.__sorvane?.game);
        await tab.evaluate(() => document.fonts.ready);
        await tab.evaluate(() => (window.__sorvane!.game as { togglePanel(p: string): void }).togglePanel('build'));
        await tab.locator('.sv-build-wrap.is-sheet .sv-build__tab[data-tab="stored"]').click();
        await tab.locator('.sv-store__card.is-sellable').first().waitFor({ state: 'visible' });
        await twoFrames(tab);
        const cards = await tab.evaluate(storedCardFaults);
        if (cards.length < 4 && (await tab.locator('.sv-store__card.is-sellable').count()) < 4) cards.push('fewer than 4 cards');
        const words = await tab.evaluate(brokenWords, '.sv-build-wrap');
        await shoot(tab, `pocket-${width}-${lang}-stored`);
        await tab.locator('.sv-build-wrap .sv-build__tab[data-tab="wardrobe"]').click();
        await tab.locator('.sv-wd__card').first().waitFor({ state: 'visible' });
        await twoFrames(tab);
        words.push(...(await tab.evaluate(brokenWords, '.sv-build-wrap')));
        await shoot(tab, `pocket-${width}-${lang}-wardrobe`);
        if (cards.length + words.length > 0) found[lang] = [...cards, ...words];
      }
      expect(found).toEqual({});
      await ctx.close();
    },
    180_000,
  );

  it.each(WIDTHS)(
    'floating window at %i px: the pill lies inside the window',
    async (width) => {
      // At one device pixel to a page pixel a grown café's room, at its least
      // scale, is wider than a narrow window.
      const ctx = await site.browser.newContext({ viewport: { width, height: HEIGHT[width] }, deviceScaleFactor: 1 });
      const tab = await ctx.newPage();
      // A welcome-back receipt waits: the pill's longest words.
      await seedSave(tab, JSON.stringify(grownCafe()));
      const found: Record<string, string> = {};
      for (const lang of supportedLocales) {
        await tab.goto(`${site.server.url}/index.html?overlay&lang=${lang}`);
        await tab.waitForFunction(() => window.__sorvane?.game);
        await tab.locator('.po-status[data-attention="true"]').waitFor();
        await tab.evaluate(() => document.fonts.ready);
        await twoFrames(tab);
        const pill = await tab.evaluate(() => {
          const r = document.querySelector('.po-status')!.getBoundingClientRect();
          const text = document.querySelector('.po-state')!;
          const words = document.createRange();
          words.selectNodeContents(text);
          return { left: r.left, right: r.right, text: text.textContent, lines: words.getClientRects().length };
        });
        if (pill.left < 0 || pill.right > width || pill.lines !== 1)
          found[lang] = `"${pill.text}" from ${pill.left} to ${pill.right} on ${pill.lines} lines`;
        await shoot(tab, `overlay-${width}-${lang}`);
      }
      expect(found).toEqual({});
      await ctx.close();
    },
    120_000,
  );
});
