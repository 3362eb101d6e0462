// Moving a café between two browser profiles in Chromium: the dialog makes a
// code on one, the other brings it in, replaces its café, reloads, and undo
// puts its own café back. Short codes go through a local stand-in service.
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { buildFixtureSite, launchChromium, type FixtureSite } from '../support/browser';
import { startTransferServer, type FakeTransferServer } from '../../tests/support/transferServer';
import { en } from '../../src/core/i18n/tables/en';

/** Button names as the English table has them. */
const text = (key: string): string => en[key]!;

const PAGE = '/e2e/persistence/fixtures/move.html';

let server: FixtureSite;
let transfer: FakeTransferServer;
let browser: Browser;
const contexts: BrowserContext[] = [];

beforeAll(async () => {
  server = await buildFixtureSite({ move: PAGE }, 'move');
  transfer = await startTransferServer();
  browser = await launchChromium();
}, 120_000);

afterAll(async () => {
  for (const c of contexts) await c.close().catch(() => undefined);
  await browser?.close();
  await server?.close();
  await transfer?.close();
});

/** A fresh profile: its own local and session storage. */
async function profile(query = ''): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: 480, height: 760 }, acceptDownloads: true });
  contexts.push(context);
  const page = await context.newPage();
  page.setDefaultTimeout(10_000);
  page.on('pageerror', (err) => console.error('[page]', err));
  await page.goto(`${server.url}${PAGE}${query}`);
  await page.waitForSelector('#app[data-ready="1"]', { state: 'attached' });
  return page;
}

const beans = (page: Page): Promise<number> =>
  page.evaluate(() => (window as unknown as { fixture: { beans(): number } }).fixture.beans());
const addBeans = (page: Page, n: number): Promise<void> =>
  page.evaluate((k) => (window as unknown as { fixture: { addBeans(n: number): Promise<void> } }).fixture.addBeans(k), n);
const view = (page: Page): Promise<string | null> => page.locator('.sv-move').getAttribute('data-view');

async function reloaded(page: Page, action: () => Promise<void>): Promise<void> {
  await Promise.all([page.waitForEvent('load'), action()]);
  await page.waitForSelector('#app[data-ready="1"]', { state: 'attached' });
}

describe('moving a café', () => {
  it('exports a code, imports it on a fresh profile, and undo restores the previous café', async () => {
    const from = await profile();
    expect(await from.evaluate(() => (window as unknown as { fixture: { kind: string } }).fixture.kind)).toBe('local');
    await addBeans(from, 500);
    await from.click('#open-move');
    await from.getByRole('button', { name: text('moveCafe.exportBtn'), exact: true }).click();
    expect(await view(from)).toBe('longExport');
    const copy = from.getByRole('button', { name: text('moveCafe.copyCode'), exact: true });
    await expect.poll(() => copy.isEnabled()).toBe(true);
    const code = await from.locator('.sv-move textarea').inputValue();
    expect(code).toMatch(/^SRVN2-/);
    await copy.click();
    await expect.poll(() => from.locator('.sv-move-status').textContent()).toBe(text('moveCafe.copied'));
    await from.screenshot({ path: join(process.env.SV_SHOTS ?? server.dir, 'export.png') });
    await from.keyboard.press('Escape');
    expect(await view(from)).toBe('home');
    await from.keyboard.press('Escape');
    expect(await from.locator('.sv-move').count()).toBe(0);
    expect(await from.evaluate(() => document.activeElement?.id)).toBe('open-move');

    const to = await profile();
    await addBeans(to, 7);
    await to.click('#open-move');
    await to.getByRole('button', { name: text('moveCafe.importBtn'), exact: true }).click();
    await to.locator('.sv-move textarea').fill(code);
    await to.getByRole('button', { name: text('moveCafe.checkCode'), exact: true }).click();
    await expect.poll(() => view(to)).toBe('confirm');
    const cards = await to.locator('.sv-move-card dd').allTextContents();
    expect(cards).toContain('500');
    expect(cards).toContain('7');
    await to.screenshot({ path: join(process.env.SV_SHOTS ?? server.dir, 'confirm.png') });
    await reloaded(to, () => to.getByRole('button', { name: text('moveCafe.replace'), exact: true }).click());
    expect(await beans(to)).toBe(500);
    expect(await view(to)).toBe('moved');
    await reloaded(to, () => to.getByRole('button', { name: text('moveCafe.undo'), exact: true }).click());
    expect(await beans(to)).toBe(7);
    expect(await view(to)).toBe('undone');
  });

  it('carries a café by short code through the transfer service', async () => {
    const query = `?transfer=${encodeURIComponent(transfer.base)}`;
    const from = await profile(query);
    await addBeans(from, 321);
    await from.click('#open-move');
    await from.getByRole('button', { name: text('moveCafe.exportBtn'), exact: true }).click();
    expect(await view(from)).toBe('shortExport');
    const field = from.locator('.sv-move-short.sv-ready');
    await field.waitFor();
    const short = (await field.textContent())!;
    expect(short).toMatch(/^[2-9A-Z]{3}-[2-9A-Z]{3}$/);
    expect(await field.getAttribute('aria-label')).toBe(
      `${text('moveCafe.shortLabel')}: ${[...short.replace('-', ',')].join(' ')}`,
    );
    expect(await from.locator('.sv-move p.sv-move-muted').first().textContent()).toMatch(/ 1[45]:\d\d left$/);

    const to = await profile(query);
    await to.click('#open-move');
    await to.getByRole('button', { name: text('moveCafe.importBtn'), exact: true }).click();
    await to.locator('.sv-move textarea').fill(short.toLowerCase());
    await to.getByRole('button', { name: text('moveCafe.checkCode'), exact: true }).click();
    // A brand-new café still asks before it is replaced from the dialog.
    await expect.poll(() => view(to)).toBe('confirm');
    await reloaded(to, () => to.getByRole('button', { name: text('moveCafe.replace'), exact: true }).click());
    expect(await beans(to)).toBe(321);

    // The code works once.
    const again = await profile(query);
    await again.click('#open-move');
    await again.getByRole('button', { name: text('moveCafe.importBtn'), exact: true }).click();
    await again.locator('.sv-move textarea').fill(short);
    await again.getByRole('button', { name: text('moveCafe.checkCode'), exact: true }).click();
    await expect.poll(() => again.locator('.sv-move-status[role="alert"]').textContent()).toBe(text('moveCafe.errExpired'));
  });

  it('starts a new café and undoes it once', async () => {
    const page = await profile();
    await addBeans(page, 40);
    await page.click('#open-new');
    await page.getByRole('button', { name: text('newCafe.next'), exact: true }).click();
    await page
      .getByRole('button', { name: text('newCafe.start'), exact: true })
      .last()
      .click();
    await expect.poll(() => page.locator('.sv-move').getAttribute('data-view')).toBe('done');
    expect(await beans(page)).toBe(0);
    await reloaded(page, () => page.getByRole('button', { name: text('moveCafe.undo'), exact: true }).click());
    expect(await beans(page)).toBe(40);
  });

  it('keeps saves in IndexedDB in order and recovers from a broken main copy', async () => {
    const page = await profile();
    const got = await page.evaluate(() =>
      (window as unknown as { fixture: { idbScenario(): Promise<unknown> } }).fixture.idbScenario(),
    );
    expect(got).toEqual({ kind: 'idb', beans: [4, 3, 2, 1], status: 'migrated', loadedBeans: 3, corrupt: '{broken' });
  });

  it('saves the code as a file and opens it on another profile', async () => {
    const from = await profile();
    await addBeans(from, 64);
    await from.click('#open-move');
    await from.getByRole('button', { name: text('moveCafe.exportBtn'), exact: true }).click();
    const saveFile = from.getByRole('button', { name: text('moveCafe.saveFile'), exact: true });
    await expect.poll(() => saveFile.isEnabled()).toBe(true);
    const [download] = await Promise.all([from.waitForEvent('download'), saveFile.click()]);
    expect(download.suggestedFilename()).toMatch(/^sorvane-cafe-\d{4}-\d{2}-\d{2}\.txt$/);
    const file = join(server.dir, download.suggestedFilename());
    await download.saveAs(file);
    const saved = await readFile(file, 'utf8');
    expect(saved.split('\n')[0]).toBe(
      text('saveCode.fileNote').replace(
        '{path}',
        [text('buildMenu.tab.more'), text('settings.moveCafe'), text('settings.movePaste')].join(' › '),
      ),
    );

    const to = await profile();
    await to.click('#open-move');
    await to.getByRole('button', { name: text('moveCafe.importBtn'), exact: true }).click();
    await to.locator('.sv-move input[type="file"]').setInputFiles(file);
    await expect.poll(() => view(to)).toBe('confirm');
    expect(await to.locator('.sv-move-card.sv-arriving dd').allTextContents()).toContain('64');
  });
});
