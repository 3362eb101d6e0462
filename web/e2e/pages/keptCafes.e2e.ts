// Cafés the play page must not lose: a main copy a newer build wrote is kept
// aside while backup 1 is played and saved on; and where page storage is
// blocked, a new café still starts and Undo brings the old one back.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { press, useStaticSiteAndBrowser } from '../support/browser';
import { cafeSeenNow } from '../support/saves';
import { encodeCafeCode } from '../../src/game/persistence/cafeCode';
import { en } from '../../src/core/i18n/tables/en';

const BLOCK_STORAGE = `
Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('The operation is insecure.', 'SecurityError'); } });
Object.defineProperty(window, 'indexedDB', { value: undefined });`;

function cafe(beans: number) {
  const save = cafeSeenNow(3);
  save.beans = beans;
  save.lifetime.beansEarned = beans;
  return save;
}

describe('cafés kept', () => {
  const site = useStaticSiteAndBrowser();

  async function open(prepare: (tab: Page) => Promise<unknown>, hash = ''): Promise<Page> {
    const ctx = await site.browser.newContext({ viewport: { width: 1366, height: 768 }, locale: 'en-US' });
    const tab = await ctx.newPage();
    tab.setDefaultTimeout(10_000);
    tab.on('pageerror', (err) => console.error('[page]', err));
    await prepare(tab);
    await tab.goto(`${site.server.url}/index.html${hash}`);
    await tab.waitForFunction(() => window.__sorvane?.game);
    return tab;
  }
  const beans = (tab: Page) => tab.evaluate(() => (window.__sorvane!.engine as { save: { beans: number } }).save.beans);

  it("plays backup 1 in place of a newer build's café, saves on, and keeps the newer one aside", async () => {
    const newer = JSON.stringify({ ...cafe(5000), version: 99 });
    const tab = await open((t) =>
      t.addInitScript(
        (keys: Record<string, string>) => {
          if (sessionStorage.getItem('seeded')) return;
          for (const [key, text] of Object.entries(keys)) localStorage.setItem(key, text);
          sessionStorage.setItem('seeded', '1');
        },
        { 'sorvane.save': newer, 'sorvane.save.bak1': JSON.stringify(cafe(321)) },
      ),
    );
    expect(await beans(tab)).toBe(321);
    await tab.getByText(en['saveNotice.keptNewerTitle']!).waitFor();
    const stored = () => tab.evaluate(() => JSON.parse(localStorage.getItem('sorvane.save')!) as { beans: number });
    await expect.poll(async () => (await stored()).beans).toBe(321);
    // Played on and saved as usual: a reload (which writes what is pending) brings back what was played.
    await tab.evaluate(() => (window.__sorvane!.game as { addBeansForTesting(n: number): void }).addBeansForTesting(9));
    await tab.reload();
    await tab.waitForFunction(() => window.__sorvane?.game);
    expect(await beans(tab)).toBe(330);
    expect(await tab.evaluate(() => localStorage.getItem('sorvane.save.newer'))).toBe(newer);
    await tab.context().close();
  });

  it('with page storage blocked, starts a new café and Undo brings the old one back', async () => {
    // The blocked browser gets its café through a move link.
    const code = await encodeCafeCode(cafe(640));
    const tab = await open((t) => t.addInitScript(BLOCK_STORAGE), `#move=${encodeURIComponent(code)}`);
    expect(await tab.evaluate(() => (window.__sorvane!.game as { backend: { kind: string } }).backend.kind)).toBe('memory');
    await press(tab, tab.locator('.sv-move').getByRole('button', { name: en['common.done'], exact: true }));
    expect(await beans(tab)).toBe(640);
    let reloaded = false;
    tab.on('load', () => (reloaded = true));

    await press(tab, tab.locator('.sv-nav button[data-panel="settings"]'));
    await press(tab, tab.getByRole('button', { name: en['newCafe.rowButton'], exact: true }));
    await press(tab, tab.getByRole('button', { name: en['newCafe.next'], exact: true }));
    await press(tab, tab.getByRole('alertdialog').getByRole('button', { name: en['newCafe.start'], exact: true }));
    await tab.getByText(en['newCafe.doneTitle']!).waitFor();
    expect(await beans(tab)).toBe(0);
    await press(tab, tab.getByRole('button', { name: en['moveCafe.undo'], exact: true }));
    await tab.getByText(en['newCafe.doneTitle']!).waitFor({ state: 'detached' });
    expect(await beans(tab)).toBe(640);
    expect(reloaded).toBe(false);
    await tab.context().close();
  });
});
