// The index page in Chromium: which page a browser gets, the failure box, the
// play page's music and its button, and the preview's tools look.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, BrowserContextOptions, Page } from 'playwright-core';
import { buildFixtureSite, launchChromium, phone, serveStatic, type FixtureSite, type StaticServer } from '../support/browser';

const PHONE = phone(360, 800);
const DESKTOP: BrowserContextOptions = { viewport: { width: 1280, height: 800 } };

describe('index page', () => {
  let browser: Browser;
  let server: StaticServer;
  let fixtures: FixtureSite;
  beforeAll(async () => {
    server = await serveStatic();
    fixtures = await buildFixtureSite({ music: 'e2e/pages/fixtures/music.html' }, 'music');
    browser = await launchChromium({ webgl: true });
  });
  afterAll(async () => {
    await browser?.close();
    await server?.close();
    await fixtures?.close();
  });

  async function open(path: string, options: BrowserContextOptions = DESKTOP, init?: string): Promise<Page> {
    const ctx = await browser.newContext(options);
    const tab = await ctx.newPage();
    if (init) await tab.addInitScript(init);
    await tab.goto(`${server.url}${path}`);
    return tab;
  }

  /** The music switch as the stored save holds it. */
  const storedMusicOn = (tab: Page) =>
    tab.evaluate(() => {
      const save = JSON.parse(localStorage.getItem('sorvane.save') ?? 'null') as { settings?: { musicOn?: boolean } } | null;
      return save?.settings?.musicOn;
    });

  const modeOf = (tab: Page) =>
    tab.waitForFunction(() => document.documentElement.dataset.mode).then((h) => h.jsonValue() as Promise<string>);

  it.each([
    ['/index.html?overlay', DESKTOP, undefined, 'overlay'],
    ['/index.html?overlay=0', DESKTOP, 'window.__SORVANE_OVERLAY__ = true', 'preview'],
    ['/index.html', DESKTOP, 'window.__SORVANE_OVERLAY__ = true', 'overlay'],
    ['/index.html', PHONE, undefined, 'pocket'],
    ['/index.html?pocket=0', PHONE, undefined, 'preview'],
    ['/index.html?pocket=1', DESKTOP, undefined, 'pocket'],
    ['/index.html', DESKTOP, undefined, 'preview'],
  ] as const)('%s (%o, %s) boots the %s page', async (path, options, init, mode) => {
    const tab = await open(path, options, init);
    expect(await modeOf(tab)).toBe(mode);
    await tab.context().close();
  });

  it('shows one failure box with the message when the page cannot start', async () => {
    const ctx = await browser.newContext(DESKTOP);
    const tab = await ctx.newPage();
    // The page module never arrives.
    await tab.route(/\/assets\/preview-[^/]*\.js$/, (route) => route.abort());
    await tab.goto(`${server.url}/index.html`);
    const box = tab.locator('pre');
    await expect.poll(() => box.count()).toBe(1);
    const text = await box.textContent();
    expect(text).toMatch(/^Sorvane failed to start:\n\S/);
    await ctx.close();
  });

  it('plays music after the first click and switches it with the 40 px button', async () => {
    const tab = await open('/index.html');
    await tab.waitForFunction(() => window.__sorvane?.game);
    const music = () =>
      tab.evaluate(() => {
        const player = (window.__sorvane!.game as { music: { state: string; reason: string } }).music;
        return { state: player.state, reason: player.reason };
      });
    expect((await music()).reason).toBe('waiting-for-tap');
    await tab.mouse.click(600, 100);
    await expect.poll(async () => (await music()).state).toBe('playing');
    const btn = tab.locator('.sv-music__btn');
    expect(await btn.evaluate((b) => [b.getBoundingClientRect().width, b.getBoundingClientRect().height])).toEqual([40, 40]);
    expect(await btn.getAttribute('aria-label')).toBe('Music on. Tap to mute, hold for volume');
    await btn.click();
    expect(await btn.getAttribute('aria-label')).toBe('Music off. Tap to play, hold for volume');
    await expect.poll(async () => (await music()).state).toBe('off');
    // A long press opens the volume and the click that ends it changes nothing.
    const box = (await btn.boundingBox())!;
    await tab.mouse.move(box.x + 20, box.y + 20);
    await tab.mouse.down();
    await tab.locator('.sv-music__pop').waitFor({ state: 'visible' });
    await tab.mouse.up();
    expect(await btn.getAttribute('aria-pressed')).toBe('false');
    // Raising the range from 0 while off turns music on.
    await tab.locator('.sv-music__pop input').fill('0');
    await tab.locator('.sv-music__pop input').fill('60');
    expect(await btn.getAttribute('aria-pressed')).toBe('true');
    expect(await tab.locator('.sv-music__value').textContent()).toBe('60%');
    await tab.context().close();
  });

  it('keeps the music choice beside the save, through a reset of the save', async () => {
    const tab = await open('/index.html');
    await tab.waitForFunction(() => window.__sorvane?.game);
    await tab.locator('.sv-music__btn').click();
    await expect.poll(() => storedMusicOn(tab)).toBe(false);
    expect(await tab.evaluate(() => localStorage.getItem('sorvane.music'))).toBe('{"on":false,"volume":0.35}');
    await tab.evaluate(() => (window.__sorvane!.game as { resetSave(): Promise<void> }).resetSave());
    await tab.reload();
    await tab.waitForFunction(() => window.__sorvane?.game);
    expect(await tab.locator('.sv-music__btn').getAttribute('aria-pressed')).toBe('false');
    await tab.context().close();
  });

  it('a music choice kept beside the save wins over the save it opens with', async () => {
    const tab = await open(
      '/index.html',
      DESKTOP,
      `if (!sessionStorage.getItem('seeded')) {
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('sorvane.music', '{"on":false,"volume":0.6}');
    }`,
    );
    await tab.waitForFunction(() => window.__sorvane?.game);
    const btn = tab.locator('.sv-music__btn');
    expect(await btn.getAttribute('aria-pressed')).toBe('false');
    await expect.poll(() => storedMusicOn(tab)).toBe(false);
    // Music switched on again stays on: the kept copy follows every change.
    await btn.click();
    await expect.poll(() => storedMusicOn(tab)).toBe(true);
    expect(await tab.evaluate(() => localStorage.getItem('sorvane.music'))).toBe('{"on":true,"volume":0.6}');
    await tab.reload();
    await tab.waitForFunction(() => window.__sorvane?.game);
    expect(await btn.getAttribute('aria-pressed')).toBe('true');
    expect(await tab.locator('.sv-music__value').textContent()).toBe('60%');
    await tab.context().close();
  });

  it('renders the first 4 s of music offline: finite and not silent', async () => {
    const ctx = await browser.newContext();
    const tab = await ctx.newPage();
    await tab.goto(`${fixtures.url}/e2e/pages/fixtures/music.html`);
    await tab.waitForSelector('body[data-ready]', { state: 'attached' });
    const heard = await tab.evaluate(() => window.renderMusic(4, 7));
    expect(heard.finite).toBe(true);
    expect(heard.rms).toBeGreaterThan(0.005);
    expect(heard.peak).toBeLessThan(1.5);
    await ctx.close();
  });

  it('keeps the play page plain and the peek bar open; "tools=1" adds the mock desktop and its drawer', async () => {
    const play = await open('/index.html');
    await play.waitForFunction(() => window.__sorvane?.game);
    expect(await play.locator('.pv-window, .pv-panel, .pv-taskbar').count()).toBe(0);
    expect(await play.locator('.pv-brand').textContent()).toBe('Sorvane');
    // The first-run card is a panel; once it is gone the peek bar stays open.
    await play.getByRole('button', { name: 'Got it' }).click();
    await expect.poll(() => play.locator('.sv-peek.is-open').count()).toBe(1);
    await play.context().close();

    const tools = await open('/index.html?tools=1');
    await tools.waitForFunction(() => window.__sorvane?.game);
    const panel = tools.getByRole('complementary', { name: 'Preview controls' });
    expect(await panel.locator('.pv-btn').allTextContents()).toEqual([
      'Auto',
      '2×',
      '3×',
      '4×',
      '+10 min',
      '+60 min',
      'Away 2 h',
      '+500 beans',
      'Reset save',
    ]);
    const beans = () => tools.evaluate(() => (window.__sorvane!.engine as { save: { beans: number } }).save.beans);
    const before = await beans();
    await panel.getByRole('button', { name: '+500 beans' }).click();
    expect(await beans()).toBe(before + 500);
    await expect
      .poll(() => panel.locator('.sv-dev dt', { hasText: 'beans' }).locator('xpath=following-sibling::dd[1]').textContent())
      .toBe(String(before + 500));
    expect(await panel.locator('.sv-dev dt').allTextContents()).toEqual(expect.arrayContaining(['today', 'Mochi']));
    await panel.getByRole('button', { name: '3×' }).click();
    await expect.poll(() => tools.evaluate(() => (window.__sorvane!.stage as { size: { scale: number } }).size.scale)).toBe(3);
    const reset = panel.getByRole('button', { name: 'Reset save' });
    await reset.click();
    expect(await panel.getByRole('button', { name: 'Sure?' }).count()).toBe(1);
    await tools.context().close();
  });
});
