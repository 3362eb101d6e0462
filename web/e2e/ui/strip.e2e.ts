// The HUD on the real strip page (built here into a temporary folder) in
// Chromium, with a recording stand-in for the desktop shell: a fresh profile
// meets the first-run card, "Got it" turns tracking on and starts the tour,
// a minute of activity shows in the peek bar, the tray pauses it, and the
// shortcuts open and close the panels; the accessibility switches mark the
// page's root and a visit is read out.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { SENT_PROMPTLY_MS } from '../support/browser';
import { installFakeShell, openStrip, type ShellCall, type StripPage } from '../support/strip';
import { decodePng } from '../../tests/support/png';

const SHOTS = process.env.SORVANE_SHOTS ?? '';

type Call = ShellCall;

describe('HUD on the strip page', () => {
  let strip: StripPage;
  let page: Page;
  let errors: string[] = [];

  const shot = async (name: string) => {
    if (SHOTS) await page.screenshot({ path: join(SHOTS, `strip-${name}.png`) });
  };
  const tracking = () =>
    page.evaluate(() =>
      (window as unknown as { __calls: Call[] }).__calls
        .filter((c) => c.command === 'set_tracking')
        .map((c) => ({ enabled: c.args.enabled, at: c.at })),
    );
  const emit = (event: string, payload: unknown) =>
    page.evaluate(([e, p]) => (window as unknown as { __emit: (e: string, p: unknown) => void }).__emit(e as string, p), [
      event,
      payload,
    ] as const);
  const text = (sel: string) => page.locator(sel).first().textContent();

  beforeAll(async () => {
    if (SHOTS) mkdirSync(SHOTS, { recursive: true });
    strip = await openStrip();
    ({ page, errors } = strip);
  }, 120_000);

  afterAll(async () => {
    await strip?.close();
  });

  it('a fresh profile shows the first-run card with the desktop copy, "Got it" focused, and keys do nothing', async () => {
    expect(await page.locator('.sv-start-failed').count()).toBe(0);
    expect(await text('.sv-firstrun__title')).toBe('Welcome to your cat café');
    expect(await text('.sv-firstrun__text')).toContain('You can pause anytime from the tray.');
    expect(await text('.sv-firstrun__text')).toContain('We only count that you’re typing or moving the mouse — never what.');
    expect(await page.locator('.sv-firstrun__text em').textContent()).toBe('that');
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('Got it');
    await page.keyboard.press('h');
    await page.keyboard.press('Shift+Slash');
    expect(await page.locator('.sv-hist, .sv-help').count()).toBe(0);
    await shot('firstrun');
  });

  it('"Got it" sends set_tracking on at once and starts the tour', async () => {
    const t0 = await page.evaluate(() => Date.now());
    await page.locator('.sv-firstrun__ok').click();
    await page.waitForFunction(() =>
      (window as unknown as { __calls: Call[] }).__calls.some((c) => c.command === 'set_tracking' && c.args.enabled === true),
    );
    const on = (await tracking()).find((c) => c.enabled === true)!;
    expect(on.at - t0).toBeLessThanOrEqual(SENT_PROMPTLY_MS);
    expect(await text('.sv-coach__step')).toBe('1 of 3');
    await page.keyboard.press('h');
    expect(await page.locator('.sv-hist').count()).toBe(0);
    await shot('coach');
    await page.locator('.sv-coach__skip').click();
    expect(await page.locator('.sv-coach-wrap').count()).toBe(0);
  });

  it('sixty active ticks: bean count, "Brewing · +120/hr" and the streak line', async () => {
    await page.evaluate(() => {
      const now = Date.now();
      const emit = (window as unknown as { __emit: (e: string, p: unknown) => void }).__emit;
      for (let i = 59; i >= 0; i--) emit('focus://tick', { active: true, ts: now - i * 1000 });
    });
    await page.hover('#strip canvas');
    await page.waitForSelector('.sv-peek.is-open');
    await page.waitForFunction(() => document.querySelector('.sv-peek__statusText')?.textContent === 'Brewing ·\u00a0+120/hr');
    const beans = await page.evaluate(
      () =>
        (window as unknown as { __sorvaneStrip: { handle: { engine: { save: { beans: number } } } } }).__sorvaneStrip.handle
          .engine.save.beans,
    );
    expect(beans).toBeGreaterThan(25);
    expect(await text('.sv-pill__num')).toBe(String(beans));
    expect(await page.locator('.sv-peek__status').getAttribute('data-tone')).toBe('brewing');
    expect(await text('.sv-peek__streakText')).toBe('Warm brew: 1m streak');
    expect(await text('.sv-peek__next')).toBe('First boost in 19 min');
    await shot('peek');
  });

  it('the pill draws every digit as whole blocks of device pixels, no two alike (scale 1 and 2)', async () => {
    const digitsAt = async (p: Page, dpr: number): Promise<string[]> => {
      await p.evaluate(() => {
        type Save = { beans: number };
        const h = (
          window as unknown as {
            __sorvaneStrip: { handle: { engine: { update(edit: (save: Save) => void): boolean; touch(): void } } };
          }
        ).__sorvaneStrip.handle;
        h.engine.update((save) => {
          save.beans = 1234567890;
        });
        // A second update in the middle of the pulse measures a moving pill.
        setTimeout(() => {
          h.engine.touch();
          (window as unknown as { __touchedAgain: boolean }).__touchedAgain = true;
        }, 90);
      });
      // The count rose, so the pill pulses first: read it once it is still after the second update.
      await p.waitForFunction(
        () =>
          (window as unknown as { __touchedAgain?: boolean }).__touchedAgain === true &&
          document.querySelector('.sv-pill__num')?.textContent === '1234567890' &&
          !document.querySelector('.sv-pill')?.classList.contains('is-pulse'),
      );
      const box = (await p.locator('.sv-pill__num svg').boundingBox())!;
      const unit = 2 * dpr; // device pixels per font pixel
      // The art starts on the device grid and is exactly its blocks in size.
      for (const v of [box.x * dpr, box.y * dpr]) expect(Math.abs(v - Math.round(v))).toBeLessThan(0.02);
      expect(Math.round(box.width * dpr)).toBe((10 * 6 - 1) * unit);
      expect(Math.round(box.height * dpr)).toBe(7 * unit);
      const clip = {
        x: Math.floor(box.x),
        y: Math.floor(box.y),
        width: Math.ceil(box.width) + 1,
        height: Math.ceil(box.height) + 1,
      };
      const img = decodePng(await p.screenshot({ clip }));
      const ox = Math.round((box.x - clip.x) * dpr);
      const oy = Math.round((box.y - clip.y) * dpr);
      const ink = (x: number, y: number) => img.px(ox + x, oy + y)[0]! > 160; // light digits on the bean colour
      const bitmaps: string[] = [];
      for (let d = 0; d < 10; d++) {
        let rows = '';
        for (let fy = 0; fy < 7; fy++) {
          for (let fx = 0; fx < 5; fx++) {
            const x0 = (d * 6 + fx) * unit;
            const y0 = fy * unit;
            const first = ink(x0, y0);
            // Every device pixel of a font pixel agrees: nothing is smeared across the grid.
            for (let dy = 0; dy < unit; dy++) for (let dx = 0; dx < unit; dx++) expect(ink(x0 + dx, y0 + dy)).toBe(first);
            rows += first ? '#' : '.';
          }
          rows += '/';
        }
        bitmaps.push(rows);
      }
      return bitmaps;
    };
    const one = await digitsAt(page, 1);
    expect(new Set(one).size).toBe(10);
    if (SHOTS) await page.locator('.sv-pill').screenshot({ path: join(SHOTS, 'strip-pill-1.png') });
    const hiDpi = await strip.browser.newPage({ viewport: { width: 612, height: 868 }, deviceScaleFactor: 2 });
    try {
      await hiDpi.addInitScript(installFakeShell);
      await hiDpi.goto(`${strip.url}/overlay.html`);
      // "Got it" starts the tour, which pins the bar open.
      await hiDpi.locator('.sv-firstrun__ok').click({ timeout: 30_000 });
      await hiDpi.waitForSelector('.sv-peek.is-open');
      expect(await digitsAt(hiDpi, 2)).toEqual(one);
      if (SHOTS) await hiDpi.locator('.sv-pill').screenshot({ path: join(SHOTS, 'strip-pill-2.png') });
    } finally {
      await hiDpi.close();
    }
  });

  it('the tray pause shows "Paused" and sends set_tracking off within about a second', async () => {
    const t0 = await page.evaluate(() => Date.now());
    await emit('tray://pause-tracking', { on: true });
    await page.waitForFunction(() => document.querySelector('.sv-peek__statusText')?.textContent === 'Paused');
    await page.waitForFunction(
      (t) =>
        (window as unknown as { __calls: Call[] }).__calls.some(
          (c) => c.command === 'set_tracking' && c.args.enabled === false && c.at >= t,
        ),
      t0,
    );
    const off = (await tracking()).filter((c) => c.enabled === false && c.at >= t0)[0]!;
    expect(off.at - t0).toBeLessThanOrEqual(SENT_PROMPTLY_MS);
  });

  it('H opens the bean history, ? the help, Escape closes the top panel', async () => {
    await page.keyboard.press('h');
    expect(await text('.sv-hist__title')).toBe('Bean history');
    await shot('history');
    await page.keyboard.press('Shift+Slash');
    expect(await text('.sv-help__title')).toBe('Help & questions');
    expect(await page.locator('.sv-hist').count()).toBe(0);
    // The open panel is part of the click-through mask.
    const solid = await page.evaluate(() =>
      (window as unknown as { __sorvaneStrip: { handle: { uiElements(): Element[] } } }).__sorvaneStrip.handle
        .uiElements()
        .map((e) => e.className),
    );
    expect(solid).toContain('sv-help-wrap');
    await shot('help');
    await page.keyboard.press('Escape');
    expect(await page.locator('.sv-help, .sv-hist').count()).toBe(0);
    expect(errors).toEqual([]);
  });

  it('accessibility switches set their classes on the root, and a visit is announced', async () => {
    const settings = (patch: Record<string, boolean>) =>
      page.evaluate((p) => {
        const strip = (window as unknown as { __sorvaneStrip: { handle: { engine: { updateSettings(p: object): void } } } })
          .__sorvaneStrip;
        strip.handle.engine.updateSettings(p);
      }, patch);
    await settings({ largeText: true, calmMotion: true, highContrast: true });
    const root = await page.evaluate(() => ({
      cls: [...document.documentElement.classList].filter((c) => c.startsWith('sv-')).sort(),
      scale: document.documentElement.style.getPropertyValue('--sv-text-scale'),
    }));
    expect(root.cls).toEqual(['sv-calm', 'sv-high-contrast', 'sv-large-text']);
    expect(root.scale).toBe('1.15');
    await page.evaluate(() => {
      const engine = (window as unknown as { __sorvaneStrip: { handle: { engine: unknown } } }).__sorvaneStrip.handle.engine as {
        deliver(name: string, payload: unknown): void;
      };
      engine.deliver('visit', { catId: 'mochi', reason: 'roll', isNew: true, becameResident: false });
    });
    await page.waitForFunction(() => document.querySelector('.sv-sr-live')?.textContent?.includes('dropped by to say hello.'));
    expect(await page.locator('.sv-sr-live').getAttribute('aria-live')).toBe('polite');
    await page.waitForSelector('.sv-grow--cheer');
    await shot('cheer-large');
    await settings({ largeText: false, calmMotion: false, highContrast: false });
    const left = await page.evaluate(() => [...document.documentElement.classList]);
    expect(left.filter((c) => ['sv-calm', 'sv-high-contrast', 'sv-large-text'].includes(c))).toEqual([]);
    expect(errors).toEqual([]);
  });
});
