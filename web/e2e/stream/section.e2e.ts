// The stream settings section in Chromium on a fixture page: the switch, the
// status line, the cap stepper's limits, a field being typed in kept as typed,
// and the counts after a test visit.
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { build } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, serveStatic, type StaticServer } from '../support/browser';

const FIXTURES = resolve(import.meta.dirname, 'fixtures');
const SHOTS = process.env.SORVANE_SHOTS ?? '';

describe('stream settings section in Chromium', () => {
  let dir: string;
  let server: StaticServer;
  let browser: Browser;
  let page: Page;
  const errors: string[] = [];

  beforeAll(async () => {
    if (SHOTS) mkdirSync(SHOTS, { recursive: true });
    dir = mkdtempSync(join(tmpdir(), 'stream-e2e-'));
    await build({
      configFile: false,
      logLevel: 'warn',
      root: FIXTURES,
      base: './',
      build: { outDir: dir, emptyOutDir: true, target: 'es2022', rollupOptions: { input: join(FIXTURES, 'section.html') } },
    });
    server = await serveStatic(dir);
    browser = await launchChromium();
    page = await browser.newPage({ viewport: { width: 360, height: 640 }, deviceScaleFactor: 2 });
    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('console', (m) => m.type() === 'error' && !m.text().startsWith('Failed to load resource') && errors.push(m.text()));
    page.on('response', (r) => r.status() >= 400 && !r.url().endsWith('/favicon.ico') && errors.push(`${r.status()} ${r.url()}`));
    await page.routeWebSocket(/.*/, () => {});
    await page.goto(`${server.url}/section.html`);
    await page.waitForSelector('.sv-stream');
  });

  afterAll(async () => {
    await browser?.close();
    await server?.close();
    if (dir) rmSync(dir, { recursive: true, force: true });
  });

  const toggle = () => page.locator('.sv-stream [role="switch"]');
  const status = () => page.locator('.sv-stream [role="status"]').textContent();
  const fewer = () => page.getByRole('button', { name: 'Fewer guests at once' });
  const more = () => page.getByRole('button', { name: 'More guests at once' });

  it('the switch turns stream mode on and shows the panel; the status asks for a channel', async () => {
    expect(await toggle().getAttribute('aria-checked')).toBe('false');
    expect(await page.locator('.sv-stream__panel').isVisible()).toBe(false);
    expect(await toggle().textContent()).toBe('Stream mode');
    await toggle().click();
    expect(await toggle().getAttribute('aria-checked')).toBe('true');
    expect(await page.locator('.sv-stream__panel').isVisible()).toBe(true);
    expect(await status()).toBe('Type your Twitch channel name to let chat visit.');
    expect(await page.locator('.sv-stream [role="status"]').getAttribute('aria-live')).toBe('polite');
  });

  it('a channel typed and confirmed with Enter connects; a bad one is refused with a warning', async () => {
    const input = page.getByLabel('Twitch channel');
    expect(await input.getAttribute('maxlength')).toBe('80');
    expect(await input.getAttribute('placeholder')).toBe('your_channel');
    await input.fill('no way!');
    await input.press('Enter');
    expect(await status()).toBe('That isn’t a Twitch channel name. Use letters, numbers and _ only.');
    expect(await page.locator('.sv-stream__status.is-warn').count()).toBe(1);
    await input.fill('https://www.twitch.tv/Cozy');
    await input.press('Enter');
    expect(await status()).toBe('Connecting to #cozy…');
    expect(await page.evaluate(() => window.streamTest.sockets)).toBe(1);
  });

  it('the stepper stops at 1 and at 12', async () => {
    for (let i = 0; i < 5; i++) await fewer().click();
    expect(await page.locator('.sv-stream__count').textContent()).toBe('1');
    expect(await fewer().isDisabled()).toBe(true);
    for (let i = 0; i < 11; i++) await more().click();
    expect(await page.locator('.sv-stream__count').textContent()).toBe('12');
    expect([await more().isDisabled(), await fewer().isDisabled()]).toEqual([true, false]);
  });

  it('a field with focus is not overwritten when the session changes', async () => {
    const words = page.getByLabel('Blocked words');
    await words.focus();
    await page.keyboard.type('spoil');
    await page.evaluate(() => window.streamTest.session.setCap(3));
    expect(await words.inputValue()).toBe('spoil');
    await page.keyboard.type('er, @Troll');
    await words.blur();
    expect(await page.evaluate(() => window.streamTest.session.prefs.blockedWords)).toEqual(['spoiler', 'Troll']);
    expect(await words.inputValue()).toBe('spoiler, Troll');
  });

  it('after a test visit the counts read "0 guests today · 1 here now" and everyone can be sent home', async () => {
    const home = page.getByRole('button', { name: 'Send everyone home' });
    expect(await home.isDisabled()).toBe(true);
    expect(await page.locator('.sv-stream__counts').textContent()).toBe('0 guests today');
    await page.getByRole('button', { name: 'Test visit' }).click();
    expect(await page.locator('.sv-stream__counts').textContent()).toBe('0 guests today ·\u00a01 here now');
    expect(await page.locator('.sv-stream').textContent()).toContain('Viewers type !visit ·\u00a0!hat ·\u00a0!outfit <name>');
    if (SHOTS) {
      await page.locator('.sv-stream').evaluate((n) => n.scrollIntoView());
      await page.screenshot({ path: join(SHOTS, 'stream-settings.png') });
      await page.locator('.sv-set').evaluate((n) => n.style.setProperty('max-height', 'none'));
      await page.locator('.sv-stream').screenshot({ path: join(SHOTS, 'stream-settings-whole.png') });
    }
    await home.click();
    expect(await page.locator('.sv-stream__counts').textContent()).toBe('0 guests today');
    expect(await home.isDisabled()).toBe(true);
    expect(errors).toEqual([]);
  });
});
