// A browser that can keep nothing (page storage refused, no IndexedDB): every
// page says so and names the way to a café code, in the player's language.
import { describe, expect, it } from 'vitest';
import type { BrowserContextOptions } from 'playwright-core';
import { phone, useStaticSiteAndBrowser } from '../support/browser';

const PHONE = phone(390, 844);
const DESKTOP: BrowserContextOptions = { viewport: { width: 1366, height: 768 } };

const BLOCK_STORAGE = `
Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('The operation is insecure.', 'SecurityError'); } });
Object.defineProperty(window, 'indexedDB', { value: undefined });`;

describe('storage notice', () => {
  const site = useStaticSiteAndBrowser();

  it.each([
    [
      'play page',
      '/index.html',
      DESKTOP,
      'en-US',
      'Progress can’t be saved in this browser — use More › Move your café › Copy my café code',
    ],
    [
      'tools page',
      '/index.html?tools=1',
      DESKTOP,
      'en-US',
      'Progress can’t be saved in this browser — use More › Move your café › Copy my café code',
    ],
    [
      'pocket view',
      '/index.html?view=full',
      PHONE,
      'en-US',
      'Progress can’t be saved in this browser — use More › Move your café › Copy my café code',
    ],
    [
      'phone overlay, which has no menu to name',
      '/index.html?overlay',
      PHONE,
      'en-US',
      /^Progress can’t be saved in this browser$/,
    ],
    [
      'pocket view in French',
      '/index.html?view=full',
      { ...PHONE, locale: 'fr-FR' },
      'fr-FR',
      /^Impossible de sauvegarder .* : utilise .+ › .+ › .+$/,
    ],
  ] as const)('%s', async (_name, path, options, locale, text) => {
    const ctx = await site.browser.newContext({ ...options, locale });
    const tab = await ctx.newPage();
    await tab.addInitScript(BLOCK_STORAGE);
    await tab.goto(`${site.server.url}${path}`);
    await tab.waitForFunction(() => window.__sorvane?.game);
    const kind = await tab.evaluate(() => (window.__sorvane!.game as { backend: { kind: string } }).backend.kind);
    expect(kind).toBe('memory');
    const note = tab.getByRole('status').filter({ has: tab.locator('.sv-store-note-dot') });
    await note.waitFor({ state: 'visible' });
    expect((await note.textContent())?.replace(/×$/, '')).toMatch(text);
    // In front of the page, whole inside the window.
    const box = (await note.boundingBox())!;
    expect(box.x).toBeGreaterThanOrEqual(0);
    expect(box.x + box.width).toBeLessThanOrEqual(options.viewport!.width);
    await tab.getByRole('button', { name: locale === 'fr-FR' ? 'Fermer' : 'Dismiss' }).click();
    expect(await tab.locator('.sv-store-note').count()).toBe(0);
    await ctx.close();
  });
});
