// Moving a café by link on the browser page: a "#move=" address moves a
// café into a brand-new one at once and asks first over one with progress;
// on the older web address a café with progress is offered its new home,
// which leaves by a move link carrying its code.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { encodeCafeCode } from '../../src/game/persistence/cafeCode';
import type { SaveData } from '../../src/game/save';
import { press, seedSave, useStaticSiteAndBrowser } from '../support/browser';
import { cafeSeenNow } from '../support/saves';

const VIEWPORT = { viewport: { width: 1280, height: 800 } };

/** A café past its first run with `beans` beans: progress enough to ask before replacing it. */
function cafeWith(beans: number): SaveData {
  const save = cafeSeenNow(1);
  save.beans = beans;
  return save;
}

const beans = (tab: Page) => tab.evaluate(() => (window.__sorvane!.engine as { save: { beans: number } }).save.beans);

describe('move links on the browser page', () => {
  const site = useStaticSiteAndBrowser();

  async function openWith(hash: string, stored: unknown): Promise<Page> {
    const ctx = await site.browser.newContext(VIEWPORT);
    const tab = await ctx.newPage();
    if (stored) await seedSave(tab, JSON.stringify(stored));
    await tab.goto(`${site.server.url}/index.html${hash}`);
    await tab.waitForFunction(() => window.__sorvane?.game);
    return tab;
  }

  it('moves the café in at once onto a brand-new café, keeping the new one as the backup', async () => {
    const code = await encodeCafeCode(cafeWith(777));
    const tab = await openWith(`#move=${encodeURIComponent(code)}`, null);
    const dialog = tab.getByRole('dialog', { name: 'Your café moved in' });
    await dialog.waitFor({ state: 'visible' });
    expect(await tab.evaluate(() => location.hash)).toBe('');
    expect(await beans(tab)).toBe(777);
    // Written at once, and the café it replaced kept for undo.
    const stored = await tab.evaluate(() => ({
      save: localStorage.getItem('sorvane.save'),
      backup: localStorage.getItem('sorvane.save.beforeMove'),
    }));
    expect(JSON.parse(stored.save!).beans).toBe(777);
    expect(stored.backup).not.toBeNull();
    await press(tab, dialog.getByRole('button', { name: 'Done' }));
    await dialog.waitFor({ state: 'hidden' });
    await tab.context().close();
  });

  it('asks first over a café with progress, and replaces it when the player agrees', async () => {
    const code = await encodeCafeCode(cafeWith(777));
    const tab = await openWith(`#move=${encodeURIComponent(code)}`, cafeWith(900));
    const confirm = tab.getByRole('dialog', { name: 'Replace this café?' });
    await confirm.waitFor({ state: 'visible' });
    expect(await tab.evaluate(() => location.hash)).toBe('');
    expect(await beans(tab)).toBe(900);
    await press(tab, confirm.getByRole('button', { name: 'Replace this café' }));
    // The page reloads onto the moved café and says so.
    await tab.getByRole('dialog', { name: 'Moved in' }).waitFor({ state: 'visible' });
    await tab.waitForFunction(() => window.__sorvane?.game);
    await expect.poll(() => beans(tab)).toBe(777);
    await tab.context().close();
  });

  it('opens the import view with a bad link’s text and its error', async () => {
    const tab = await openWith('#move=SRVN2-not-a-cafe', cafeWith(900));
    const field = tab.getByRole('textbox');
    await field.waitFor({ state: 'visible' });
    expect(await field.inputValue()).toBe('SRVN2-not-a-cafe');
    await tab.getByRole('alert').first().waitFor({ state: 'visible' });
    expect(await tab.evaluate(() => location.hash)).toBe('');
    expect(await beans(tab)).toBe(900);
    await tab.context().close();
  });

  it('on the older web address offers a café its new home and leaves by a move link', async () => {
    const ctx = await site.browser.newContext(VIEWPORT);
    const tab = await ctx.newPage();
    // The older address served from the local build; the new home answers with a stand-in page.
    await tab.route('http://sorvane.cafe/**', async (route) => {
      const url = new URL(route.request().url());
      await route.fulfill({ response: await route.fetch({ url: `${site.server.url}${url.pathname}${url.search}` }) });
    });
    await tab.route('https://sorvane.app/**', (route) => route.fulfill({ contentType: 'text/html', body: '<p>new home</p>' }));
    await seedSave(tab, JSON.stringify(cafeWith(900)));
    await tab.goto('http://sorvane.cafe/index.html');
    await tab.waitForFunction(() => window.__sorvane?.game);
    // The More tab's move section carries the same action.
    await press(tab, tab.locator('.sv-nav button[data-panel="settings"]'));
    await tab.locator('.sv-build-wrap').getByRole('button', { name: 'Take my café there' }).waitFor({ state: 'attached' });
    await tab.keyboard.press('Escape');
    await tab.locator('.sv-build-wrap').waitFor({ state: 'detached' });
    const notice = tab.locator('.sv-newhome');
    await notice.waitFor({ state: 'visible', timeout: 20_000 });
    await press(tab, notice.getByRole('button', { name: 'Take my café there' }));
    await tab.waitForURL(/^https:\/\/sorvane\.app\/play\/#move=/);
    const code = decodeURIComponent(new URL(tab.url()).hash.slice('#move='.length));
    expect(code).toMatch(/^SRVN/);
    await ctx.close();
  });

  it('elsewhere offers no new home in the More tab', async () => {
    const tab = await openWith('', cafeWith(900));
    await press(tab, tab.locator('.sv-nav button[data-panel="settings"]'));
    await tab.locator('.sv-build-wrap').waitFor({ state: 'visible' });
    expect(await tab.getByRole('button', { name: 'Take my café there' }).count()).toBe(0);
    await tab.context().close();
  });

  it('moves in through the dialog when storage refuses the backup, keeping the undo for the page', async () => {
    const code = await encodeCafeCode(cafeWith(777));
    const ctx = await site.browser.newContext(VIEWPORT);
    const tab = await ctx.newPage();
    // A storage that takes the café but not the move's backup.
    await tab.addInitScript(() => {
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key: string, value: string) {
        if (key === 'sorvane.save.beforeMove') throw new DOMException('full', 'QuotaExceededError');
        setItem.call(this, key, value);
      };
    });
    await seedSave(tab, JSON.stringify(cafeWith(900)));
    await tab.goto(`${site.server.url}/index.html`);
    await tab.waitForFunction(() => window.__sorvane?.game);
    await tab.evaluate(() => ((window as { loadedOnce?: boolean }).loadedOnce = true));
    await press(tab, tab.locator('.sv-nav button[data-panel="settings"]'));
    await press(tab, tab.getByRole('button', { name: 'Paste a code' }));
    const field = tab.getByRole('textbox', { name: 'Café code' });
    await press(tab, field);
    await tab.keyboard.insertText(code);
    await press(tab, tab.getByRole('button', { name: 'Check code' }));
    await press(tab, tab.getByRole('dialog', { name: 'Replace this café?' }).getByRole('button', { name: 'Replace this café' }));
    await tab.getByRole('dialog', { name: 'Moved in' }).waitFor({ state: 'visible' });
    expect(await beans(tab)).toBe(777);
    // No reload: the undo lives in this page.
    expect(await tab.evaluate(() => (window as { loadedOnce?: boolean }).loadedOnce)).toBe(true);
    await ctx.close();
  });

  it('"Save a café code first" in the new-café dialog opens the move dialog on its home', async () => {
    const tab = await openWith('', cafeWith(900));
    await press(tab, tab.locator('.sv-nav button[data-panel="settings"]'));
    await press(tab, tab.getByRole('button', { name: 'Start a new café' }));
    await press(tab, tab.getByRole('button', { name: 'Save a café code first' }));
    const home = tab.getByRole('dialog', { name: 'Move your café' });
    await home.waitFor({ state: 'visible' });
    await home.getByRole('button', { name: 'Bring a café here' }).waitFor({ state: 'visible' });
    await tab.context().close();
  });
});
