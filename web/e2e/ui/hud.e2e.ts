// The HUD in a real Chromium with a fake desktop shell that records every
// host command: the first-run card and its "Got it", the tour, the peek bar
// after a minute of activity, the tray's pause, the shortcuts, the
// accessibility switches and the screen-reader region.
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { build } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, SENT_PROMPTLY_MS, serveStatic, type StaticServer } from '../support/browser';

const FIXTURES = resolve(import.meta.dirname, 'fixtures');
const SHOTS = process.env.SORVANE_SHOTS ?? '';

// Installed before any page module runs: records invokes, keeps listeners.
function fakeShell(): void {
  const listeners = new Map<string, Set<(p: unknown) => void>>();
  const invokes: { command: string; args: unknown; at: number }[] = [];
  (window as unknown as Record<string, unknown>).__shellTest = {
    invokes,
    emit(event: string, payload: unknown) {
      for (const h of listeners.get(event) ?? []) h(payload);
    },
  };
  (window as unknown as Record<string, unknown>).__SORVANE_SHELL__ = {
    invoke(command: string, args: unknown) {
      invokes.push({ command, args, at: Date.now() });
      return Promise.resolve(null);
    },
    listen(event: string, handler: (p: unknown) => void) {
      let set = listeners.get(event);
      if (!set) listeners.set(event, (set = new Set()));
      set.add(handler);
      return Promise.resolve(() => set!.delete(handler));
    },
  };
}

type ShellTest = { invokes: { command: string; args: { enabled?: boolean }; at: number }[]; emit(e: string, p: unknown): void };

describe('HUD in Chromium', () => {
  let dir: string;
  let server: StaticServer;
  let browser: Browser;
  let page: Page;
  const errors: string[] = [];

  const shot = async (name: string) => {
    if (SHOTS) await page.screenshot({ path: join(SHOTS, `${name}.png`) });
  };
  const trackingCalls = () =>
    page.evaluate(() =>
      ((window as unknown as { __shellTest: ShellTest }).__shellTest.invokes as ShellTest['invokes'])
        .filter((i) => i.command === 'set_tracking')
        .map((i) => ({ enabled: i.args.enabled, at: i.at })),
    );
  const press = (key: string) => page.keyboard.press(key);
  const text = (sel: string) => page.locator(sel).first().textContent();

  beforeAll(async () => {
    if (SHOTS) mkdirSync(SHOTS, { recursive: true });
    dir = mkdtempSync(join(tmpdir(), 'hud-e2e-'));
    await build({
      configFile: false,
      logLevel: 'warn',
      root: FIXTURES,
      base: './',
      build: { outDir: dir, emptyOutDir: true, target: 'es2022', rollupOptions: { input: join(FIXTURES, 'hud.html') } },
    });
    server = await serveStatic(dir);
    browser = await launchChromium();
    page = await browser.newPage({ viewport: { width: 420, height: 720 }, deviceScaleFactor: 1 });
    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('console', (m) => m.type() === 'error' && !m.text().startsWith('Failed to load resource') && errors.push(m.text()));
    page.on('response', (r) => r.status() >= 400 && !r.url().endsWith('/favicon.ico') && errors.push(`${r.status()} ${r.url()}`));
    await page.addInitScript(fakeShell);
    await page.goto(`${server.url}/hud.html`);
    await page.waitForFunction(() => window.uiTest?.ready || window.uiTest?.error !== undefined);
    await page.evaluate(() => document.fonts.ready);
  });

  afterAll(async () => {
    await browser?.close();
    await server?.close();
    if (dir) rmSync(dir, { recursive: true, force: true, maxRetries: 10 });
  });

  it('greets a new café with the desktop copy; "Got it" has focus and no shortcut acts meanwhile', async () => {
    expect(await page.evaluate(() => window.uiTest.error)).toBeUndefined();
    expect(await text('.sv-firstrun__title')).toBe('Welcome to your cat café');
    expect(await text('.sv-firstrun__text')).toContain('We only count that you’re typing or moving the mouse — never what.');
    expect(await page.locator('.sv-firstrun__text em').textContent()).toBe('that');
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('Got it');
    await shot('firstrun');
    await press('h');
    await press('Shift+Slash');
    expect(await page.locator('.sv-hist, .sv-help').count()).toBe(0);
    expect((await trackingCalls()).map((c) => c.enabled)).toEqual([false]);
  });

  it('"Got it" turns tracking on at once and starts the three-step tour', async () => {
    const clicked = await page.evaluate(() => Date.now());
    await page.locator('.sv-firstrun__ok').click();
    await page.waitForFunction(() =>
      (window as unknown as { __shellTest: ShellTest }).__shellTest.invokes.some(
        (i) => i.command === 'set_tracking' && i.args.enabled === true,
      ),
    );
    const on = (await trackingCalls()).find((c) => c.enabled === true)!;
    expect(on.at - clicked).toBeLessThanOrEqual(SENT_PROMPTLY_MS);
    expect(await page.locator('.sv-firstrun-wrap').count()).toBe(0);
    expect(await text('.sv-coach__step')).toBe('1 of 3');
    expect(await page.locator('.sv-pill.sv-coach-target').count()).toBe(1);
    await shot('coach-1');
    await press('h');
    expect(await page.locator('.sv-hist').count()).toBe(0);
    await page.locator('.sv-coach__next').click();
    expect(await text('.sv-coach__step')).toBe('2 of 3');
    expect(await page.locator('.sv-nav__btn[data-panel="build"].sv-coach-target').count()).toBe(1);
    await press('Escape');
    expect(await page.locator('.sv-coach-wrap').count()).toBe(0);
  });

  it('after 60 active ticks the bar shows the beans, the brewing rate and the streak', async () => {
    const before = await page.evaluate(() => window.uiTest.beans());
    await page.evaluate(() => {
      const t = (window as unknown as { __shellTest: ShellTest }).__shellTest;
      const now = Date.now();
      for (let i = 59; i >= 0; i--) t.emit('focus://tick', { active: true, ts: now - i * 1000 });
    });
    await page.waitForFunction((b) => window.uiTest.beans() > b, before);
    await page.hover('#game');
    await page.waitForSelector('.sv-peek.is-open');
    const beans = await page.evaluate(() => window.uiTest.beans());
    expect(await text('.sv-pill__num')).toBe(String(beans));
    expect(await text('.sv-peek__statusText')).toBe('Brewing · +120/hr');
    expect(await page.locator('.sv-peek__status').getAttribute('data-tone')).toBe('brewing');
    expect(await text('.sv-peek__streakText')).toBe('Warm brew: 1m streak');
    expect(await text('.sv-peek__next')).toBe('First boost in 19 min');
    await shot('peek-brewing');
  });

  it('the tray pause shows "Paused" and tells the host within about a second', async () => {
    const sent = await page.evaluate(() => Date.now());
    await page.evaluate(() =>
      (window as unknown as { __shellTest: ShellTest }).__shellTest.emit('tray://pause-tracking', { on: true }),
    );
    await page.waitForFunction(() => document.querySelector('.sv-peek__statusText')?.textContent === 'Paused');
    expect(await page.locator('.sv-peek__status').getAttribute('data-tone')).toBe('paused');
    await page.waitForFunction(
      (t) =>
        (window as unknown as { __shellTest: ShellTest }).__shellTest.invokes.some(
          (i) => i.command === 'set_tracking' && i.args.enabled === false && i.at >= t,
        ),
      sent,
    );
    const off = (await trackingCalls()).filter((c) => c.enabled === false && c.at >= sent)[0]!;
    expect(off.at - sent).toBeLessThanOrEqual(SENT_PROMPTLY_MS);
  });

  it('H opens the bean history, ? the help, Escape closes the top panel', async () => {
    await page.mouse.move(5, 5);
    await page.locator('body').click({ position: { x: 5, y: 5 } });
    await press('h');
    expect(await text('.sv-hist__title')).toBe('Bean history');
    await shot('history');
    await press('Shift+Slash');
    expect(await page.locator('.sv-hist').count()).toBe(0);
    expect(await text('.sv-help__title')).toBe('Help & questions');
    await shot('help');
    await press('Escape');
    expect(await page.locator('.sv-help').count()).toBe(0);
    await press('h');
    await page.locator('[data-range="week"]').click();
    await press('Escape');
    expect(await page.locator('.sv-hist').count()).toBe(0);
  });

  it('accessibility switches set their classes on the root, and a visit is announced', async () => {
    await page.evaluate(() => window.uiTest.settings({ largeText: true, calmMotion: true, highContrast: true }));
    const root = await page.evaluate(() => ({
      cls: [...document.documentElement.classList].sort(),
      scale: document.documentElement.style.getPropertyValue('--sv-text-scale'),
    }));
    expect(root.cls).toEqual(['sv-calm', 'sv-high-contrast', 'sv-large-text']);
    expect(root.scale).toBe('1.15');
    await page.evaluate(() => window.uiTest.visit('mochi'));
    await page.waitForFunction(() => document.querySelector('.sv-sr-live')?.textContent?.includes('dropped by to say hello.'));
    expect(await page.locator('.sv-sr-live').getAttribute('aria-live')).toBe('polite');
    await page.waitForSelector('.sv-grow--cheer');
    await shot('cheer-large');
    await page.evaluate(() => window.uiTest.settings({ largeText: false, calmMotion: false, highContrast: false }));
    expect(await page.evaluate(() => document.documentElement.className)).toBe('');
    expect(errors).toEqual([]);
  });
});
