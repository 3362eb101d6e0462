// The phone pages in Chromium at phone size: the pocket card and its full
// view, the shop sheet's room, and the floating window's pill, with the phone
// host absent or a recording stand-in put in place before the page runs.
import { describe, expect, it } from 'vitest';
import type { BrowserContextOptions, Page } from 'playwright-core';
import { phone, useStaticSiteAndBrowser } from '../support/browser';

const PHONE = phone(360, 800);
const RECORDING_HOST = `window.__calls = [];
window.SorvaneAndroid = {
  floatCafe: () => window.__calls.push(['floatCafe']),
  onReady: (view) => window.__calls.push(['onReady', view]),
  setContentSize: (w, h) => window.__calls.push(['setContentSize', w, h]),
  openFull: () => window.__calls.push(['openFull']),
};`;

describe('phone pages', () => {
  const site = useStaticSiteAndBrowser();

  async function open(path: string, init?: string, options: BrowserContextOptions = PHONE): Promise<Page> {
    const ctx = await site.browser.newContext(options);
    const tab = await ctx.newPage();
    if (init) await tab.addInitScript(init);
    await tab.goto(`${site.server.url}${path}`);
    await tab.waitForFunction(() => window.__sorvane?.game);
    return tab;
  }
  const calls = (tab: Page) => tab.evaluate('window.__calls') as Promise<unknown[][]>;

  it('opens the full view from the query, stores it, and tells the host it is ready', async () => {
    const tab = await open('/index.html?view=full', RECORDING_HOST);
    expect(await tab.locator('.pk').getAttribute('data-view')).toBe('full');
    expect(await tab.evaluate(() => localStorage.getItem('sorvane.pocketView'))).toBe('full');
    expect(await calls(tab)).toContainEqual(['onReady', 'full']);
    await tab.locator('.pk-float').click();
    expect(await calls(tab)).toContainEqual(['floatCafe']);
    await tab.context().close();
  });

  it('hands the phone host the update-notification choice once and asks the question when it has an update', async () => {
    const host = `${RECORDING_HOST}
      Object.assign(window.SorvaneAndroid, {
        setUpdateNotify: (...args) => window.__calls.push(['setUpdateNotify', ...args]),
        updateAvailable: () => false,
      });`;
    const tab = await open('/index.html?view=full', host);
    const pushes = async () => (await calls(tab)).filter((c) => c[0] === 'setUpdateNotify');
    await expect
      .poll(pushes)
      .toEqual([
        ['setUpdateNotify', false, false, 'A new Sorvane app is ready', 'Tap to download {version}. Your café and save stay.'],
      ]);
    // No update yet: no question. The host then reports one.
    expect(await tab.locator('.sv-update-wrap--dock').count()).toBe(0);
    await tab.evaluate(() => dispatchEvent(new Event('sorvane:update-available')));
    const dock = tab.getByRole('dialog', { name: 'Want a heads-up next time an update is ready?' });
    await dock.getByRole('button', { name: 'Yes' }).click();
    expect((await pushes()).at(-1)).toEqual(['setUpdateNotify', true, true, 'A new Sorvane app is ready', expect.any(String)]);
    expect(
      await tab.evaluate(
        () => (window.__sorvane!.engine as { save: { settings: { updateNotify?: boolean } } }).save.settings.updateNotify,
      ),
    ).toBe(true);
    await dock.waitFor({ state: 'detached' });
    // Answered: a later update asks nothing.
    await tab.evaluate(() => dispatchEvent(new Event('sorvane:update-available')));
    expect(await tab.locator('.sv-update-wrap--dock').count()).toBe(0);
    await tab.context().close();
  });

  it('shows a new café as a card that asks to be opened, without a float button outside the phone host', async () => {
    const ctx = await site.browser.newContext(PHONE);
    const tab = await ctx.newPage();
    // A stored card view: a new café's first-run card would open the full view by itself.
    await tab.addInitScript("localStorage.setItem('sorvane.pocketView', 'card')");
    await tab.goto(`${site.server.url}/index.html`);
    await tab.waitForFunction(() => window.__sorvane?.game);
    expect(await tab.locator('.pk-float').count()).toBe(0);
    expect(await tab.locator('.pk').getAttribute('data-view')).toBe('full');
    await tab.getByRole('button', { name: 'Fold the café back into a card' }).click();
    expect(await tab.locator('.pk').getAttribute('data-view')).toBe('card');
    expect(await tab.locator('.pk-welcome').textContent()).toBe('Tap to open your café');
    await tab.getByRole('button', { name: 'Open the café' }).click();
    expect(await tab.locator('.pk').getAttribute('data-view')).toBe('full');
    await ctx.close();
  });

  it('shrinks the café for the shop sheet and gives the room back when it goes', async () => {
    // A tablet: room enough for the café to grow above its smallest scale.
    const tab = await open('/index.html?view=full', undefined, { ...PHONE, viewport: { width: 700, height: 1000 } });
    const scale = () => tab.evaluate(() => (window.__sorvane!.stage as { size: { scale: number } }).size.scale);
    const before = await scale();
    await tab.evaluate(() => document.dispatchEvent(new CustomEvent('sv-build-sheet', { detail: { height: 760 } })));
    expect(await tab.locator('.pk.has-sheet').count()).toBe(1);
    await expect.poll(scale).toBeLessThan(before);
    await tab.evaluate(() => document.dispatchEvent(new CustomEvent('sv-build-sheet', { detail: { height: 0 } })));
    expect(await tab.locator('.pk.has-sheet').count()).toBe(0);
    await expect.poll(scale).toBe(before);
    await tab.context().close();
  });

  it('runs the card at 6 fps while the phone saves data', async () => {
    const tab = await open(
      '/index.html?view=card',
      "Object.defineProperty(navigator, 'connection', { value: Object.assign(new EventTarget(), { saveData: true }) });",
    );
    expect(await tab.locator('.pk').getAttribute('data-fps')).toBe('6');
    await tab.context().close();
  });

  it('floats the room with its pill, reports its size once per change, and opens the full café', async () => {
    const tab = await open('/index.html?overlay', RECORDING_HOST);
    await expect.poll(async () => (await calls(tab)).filter((c) => c[0] === 'setContentSize').length).toBe(1);
    const [size] = (await calls(tab)).filter((c) => c[0] === 'setContentSize');
    const box = await tab.locator('.po').boundingBox();
    expect(size).toEqual(['setContentSize', Math.ceil(box!.width), Math.ceil(box!.height)]);
    expect(await calls(tab)).toContainEqual(['onReady', 'overlay']);
    // Only the canvas shows: no panels, bars or buttons of the game.
    expect(await tab.locator('.po-host > :not(canvas):visible').count()).toBe(0);
    await tab.locator('.po-status').click();
    expect((await calls(tab)).at(-1)).toEqual(['openFull']);
    expect((await calls(tab)).filter((c) => c[0] === 'setContentSize').length).toBe(1);
    await tab.context().close();
  });

  it('sends the pill to the pocket full view when there is no phone host', async () => {
    const tab = await open('/index.html?overlay');
    await tab.locator('.po-status').click();
    await tab.waitForURL(/\?pocket=1&view=full$/);
    await tab.waitForFunction(() => window.__sorvane?.game);
    expect(await tab.locator('.pk').getAttribute('data-view')).toBe('full');
    await tab.context().close();
  });
});
