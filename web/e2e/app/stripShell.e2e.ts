// The strip page in Chromium with a recording stand-in for the desktop shell
// installed before the page: the start sequence, the window fit at several
// ratios and work areas, the events it subscribes to, the hit mask and the
// counter drag.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { SETTINGS_CHECK_MS } from '../../src/app/hostSettingsSync';
import { pageLivedThrough, useStaticSiteAndBrowser } from '../support/browser';
import { shotsDir } from '../support/scratch';

interface Call {
  command: string;
  args: Record<string, unknown>;
}

declare global {
  interface Window {
    __calls: Call[];
    __listens: string[];
    __emit: (event: string, payload: unknown) => void;
    __work: { x: number; y: number; w: number; h: number };
  }
}

// Runs in the page before any of its modules: records every invoke and
// subscription, and answers the work area it is given.
function installFakeShell(setup: {
  work: { x: number; y: number; w: number; h: number };
  failLoad?: boolean;
  noCanvas?: boolean;
}): void {
  window.__work = setup.work;
  if (setup.noCanvas) {
    // A web view without WebGL or any canvas context: the game cannot start.
    HTMLCanvasElement.prototype.getContext = () => null;
  }
  const handlers = new Map<string, Array<(p: unknown) => void>>();
  window.__calls = [];
  window.__listens = [];
  window.__emit = (event, payload) => {
    for (const h of handlers.get(event) ?? []) h(payload);
  };
  window.__SORVANE_SHELL__ = {
    async invoke(command: string, args?: Record<string, unknown>) {
      window.__calls.push({ command, args: JSON.parse(JSON.stringify(args ?? {})) });
      if (command === 'host_work_area') return window.__work;
      if (command === 'load_game' && setup.failLoad) throw 'save.json could not be read';
      if (command === 'steam_available') return false;
      if (command === 'start_drag') return true;
      return null;
    },
    async listen(event: string, handler: (p: unknown) => void) {
      window.__listens.push(event);
      handlers.set(event, [...(handlers.get(event) ?? []), handler]);
      return () => {};
    },
  };
}

const STEAM = ['steam_available', 'steam_unlock_achievement', 'steam_set_rich_presence'];

describe('strip page in Chromium', () => {
  const site = useStaticSiteAndBrowser();
  const errors: string[] = [];

  async function open(
    dpr: number,
    work: { x: number; y: number; w: number; h: number },
    viewport = { width: 612, height: 868 },
    extra: { failLoad?: boolean; noCanvas?: boolean } = {},
  ): Promise<Page> {
    const page = await site.browser.newPage({ viewport, deviceScaleFactor: dpr });
    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
    await page.addInitScript(installFakeShell, { work, ...extra });
    await page.goto(`${site.server.url}/overlay.html`);
    // Settled once the page has read the work area again after its last fit (or failed to start).
    await page.waitForFunction(() => {
      const names = window.__calls.map((c) => c.command);
      const fit = names.lastIndexOf('fit_window');
      return !!window.__sorvaneStrip?.error || (fit >= 0 && names.slice(fit).includes('host_work_area'));
    });
    return page;
  }

  const calls = (page: Page) => page.evaluate(() => window.__calls);
  const sent = async (page: Page, command: string) => (await calls(page)).filter((c) => c.command === command).map((c) => c.args);
  const lastMask = async <T>(page: Page) => (await sent(page, 'set_hit_mask')).at(-1) as T;

  it.each([
    { dpr: 1, work: { x: 0, y: 0, w: 1920, h: 1040 }, fit: { width: 612, height: 868, scale: 3 } },
    { dpr: 2, work: { x: 0, y: 0, w: 3840, h: 2080 }, fit: { width: 816, height: 1364, scale: 4 } },
    { dpr: 1, work: { x: 0, y: 0, w: 800, h: 400 }, fit: { width: 364, height: 400, scale: 1 } },
  ])('at ratio $dpr on $work.w × $work.h sends one fit_window $fit', async ({ dpr, work, fit }) => {
    const page = await open(dpr, work);
    expect(await page.evaluate(() => window.__sorvaneStrip?.error ?? null)).toBeNull();
    const list = await calls(page);
    const names = list.map((c) => c.command);
    const order = names.filter((n) => n === 'host_work_area' || n === 'load_game' || n === 'fit_window');
    expect(order.slice(0, 3)).toEqual(['host_work_area', 'load_game', 'fit_window']);
    const fits = list.filter((c) => c.command === 'fit_window');
    expect(fits).toEqual([{ command: 'fit_window', args: fit }]);
    expect(names.filter((n) => STEAM.includes(n))).toEqual(['steam_available']);
    await page.close();
  });

  it('subscribes to the ten events it acts on, never to the lock or open-room tray items', async () => {
    const page = await open(1, { x: 0, y: 0, w: 1920, h: 1040 });
    const events = [...new Set(await page.evaluate(() => window.__listens))].sort();
    expect(events).toEqual(
      [
        'focus://tick',
        'system://fullscreen',
        'system://resume',
        'tray://pause-tracking',
        'updater://installing',
        'updater://ready',
        'updater://status',
        'window://drag-settled',
        'window://pointer',
        'window://scale-changed',
      ].sort(),
    );
    const shot = await page.screenshot();
    writeFileSync(join(shotsDir(), 'strip-e2e.png'), shot);
    await page.close();
  });

  it('a drag-settled event fits again with the same size; the host settings go out once', async () => {
    const page = await open(1, { x: 0, y: 0, w: 1920, h: 1040 });
    await page.evaluate(() => window.__emit('window://drag-settled', null));
    await expect
      .poll(() => sent(page, 'fit_window'))
      .toEqual([
        { width: 612, height: 868, scale: 3 },
        { width: 612, height: 868, scale: 3 },
      ]);
    // A negative check: a whole period of the once-a-second check runs in the page without a second push.
    await pageLivedThrough(page, SETTINGS_CHECK_MS + 100);
    const settings = (await calls(page))
      .filter((c) => c.command.startsWith('set_') && c.command !== 'set_hit_mask')
      .map((c) => c.command);
    expect(settings.sort()).toEqual(['set_hide_on_fullscreen', 'set_start_with_os', 'set_tracking']);
    // A change of the setting goes out as it happens; the tray's pause item turns tracking off again.
    await page.evaluate(() => window.__sorvaneStrip!.handle!.engine.updateSettings({ trackingEnabled: true }));
    await expect.poll(() => sent(page, 'set_tracking')).toEqual([{ enabled: false }, { enabled: true }]);
    await page.evaluate(() => window.__emit('tray://pause-tracking', { on: true }));
    await expect.poll(() => sent(page, 'set_tracking')).toEqual([{ enabled: false }, { enabled: true }, { enabled: false }]);
    await page.close();
  });

  it('fullscreen suspends and resumes the game; two ready events leave one update line naming the newer version, a failure removes it', async () => {
    const page = await open(1, { x: 0, y: 0, w: 1920, h: 1040 });
    const suspended = () => page.evaluate(() => window.__sorvaneStrip!.handle!.suspended);
    await page.evaluate(() => window.__emit('system://fullscreen', { fullscreen: true }));
    expect(await suspended()).toBe(true);
    expect(await page.evaluate(() => window.__sorvaneStrip!.stage!.running)).toBe(false);
    await page.evaluate(() => window.__emit('system://fullscreen', { fullscreen: false }));
    expect(await suspended()).toBe(false);

    const lines = () =>
      page.evaluate(() =>
        [...document.querySelectorAll('#strip .sv-peek__update')].map((b) => [b.textContent, (b as HTMLElement).title]),
      );
    await page.evaluate(() => {
      window.__emit('updater://ready', { version: '1.2.3' });
      window.__emit('updater://ready', { version: '1.2.4' });
    });
    // Mended: the line used to keep naming the first version.
    expect(await lines()).toEqual([
      ['Update ready ·\u00a0restart now', 'Sorvane 1.2.4 is downloaded. Click to restart now, or it applies when you quit.'],
    ]);
    await page.locator('#strip .sv-peek__update').evaluate((b) => (b as HTMLButtonElement).click());
    expect((await calls(page)).filter((c) => c.command === 'apply_update')).toHaveLength(1);
    await page.evaluate(() => window.__emit('updater://status', { state: 'failed', current: '0.1.27' }));
    expect(await lines()).toEqual([]);
    await page.close();
  });

  it('a scale change forces a fit; a smaller work area after a drag re-fits to it', async () => {
    const page = await open(1, { x: 0, y: 0, w: 1920, h: 1040 });
    const fits = () => sent(page, 'fit_window');
    await page.evaluate(() => window.__emit('window://scale-changed', { scaleFactor: 1 }));
    await expect.poll(fits).toEqual([
      { width: 612, height: 868, scale: 3 },
      { width: 612, height: 868, scale: 3 },
    ]);
    // Dragged onto a smaller monitor: the work area shrinks, the stage drops a step.
    await page.evaluate(() => {
      window.__work = { x: 1920, y: 0, w: 1280, h: 700 };
      window.__emit('window://drag-settled', null);
    });
    // min(floor(1280 / 204), floor((700 − 170) / 186)) = 2: stage 408 × 372, headroom 310.
    // The new work area relayouts (one fit), then the drag forces its own.
    await expect
      .poll(async () => (await fits()).slice(2))
      .toEqual([
        { width: 408, height: 682, scale: 2 },
        { width: 408, height: 682, scale: 2 },
      ]);
    expect(await page.evaluate(() => document.documentElement.style.getPropertyValue('--sv-headroom'))).toBe('310px');
    await page.close();
  });

  it('in edit mode the whole stage is solid in the mask', async () => {
    const page = await open(1, { x: 0, y: 0, w: 1920, h: 1040 });
    await page.evaluate(() => window.__sorvaneStrip!.handle!.room.setEditMode(true));
    // The stage sits at the bottom right: 612 × 558 below 310 rows of headroom.
    await expect
      .poll(async () => (await lastMask<{ rects: unknown[] }>(page))?.rects)
      .toContainEqual({ x: 0, y: 310, w: 612, h: 558 });
    await page.close();
  });

  it('a fixed data-hit-solid element reaches the next hit mask grown by 6 px, and the drawn shape as it is', async () => {
    const page = await open(1, { x: 0, y: 0, w: 1920, h: 1040 });
    await page.evaluate(() => {
      const el = document.createElement('div');
      el.setAttribute('data-hit-solid', '');
      Object.assign(el.style, { position: 'fixed', left: '10px', top: '20px', width: '30px', height: '40px' });
      document.body.append(el);
    });
    type Mask = { rects: unknown[]; shape: unknown[]; scale: number; origin: unknown };
    await expect.poll(async () => (await lastMask<Mask>(page))?.rects).toContainEqual({ x: 4, y: 14, w: 42, h: 52 });
    const last = await lastMask<Mask>(page);
    // Without a compositor the window is cut to the shape: no margin round what is drawn.
    expect(last.shape).toContainEqual({ x: 10, y: 20, w: 30, h: 40 });
    expect(last.shape).not.toContainEqual({ x: 4, y: 14, w: 42, h: 52 });
    expect(last.scale).toBe(3);
    expect(last.origin).toEqual({ x: 0, y: 0 });
    await page.close();
  });

  it('a left press on the floor starts one drag; a cat, a right press or edit mode start none', async () => {
    const page = await open(1, { x: 0, y: 0, w: 1920, h: 1040 });
    const spots = await page.evaluate(() => {
      const s = window.__sorvaneStrip!;
      const box = s.stage!.canvas.getBoundingClientRect();
      const scale = s.stage!.size.scale;
      const cat = [...s.handle!.actors.values()][0];
      const hb = cat?.hitBounds();
      const room = s.handle!.room;
      // A floor point away from every cat.
      const cats = [...s.handle!.actors.values()].map((a) => a.hitBounds());
      const free = [0.3, 0.5, 0.7]
        .flatMap((fx) => [0.75, 0.85].map((fy) => ({ x: Math.round(room.baseWidth * fx), y: Math.round(room.baseHeight * fy) })))
        .find((p) => !cats.some((c) => p.x >= c.x - 2 && p.x < c.x + c.width + 2 && p.y >= c.y - 2 && p.y < c.y + c.height + 2))!;
      const floor = { x: box.left + (free.x + 0.5) * scale, y: box.top + (free.y + 0.5) * scale };
      return {
        floor,
        cat: hb ? { x: box.left + (hb.x + hb.width / 2) * scale, y: box.top + (hb.y + hb.height / 2) * scale } : null,
      };
    });
    const drags = async () => (await calls(page)).filter((c) => c.command === 'start_drag').length;
    await page.evaluate(() => {
      // Keep cats from wandering under the floor point.
      for (const a of window.__sorvaneStrip!.handle!.actors.values()) a.setForced('sit');
    });
    const catSpot = spots.cat;
    if (catSpot) {
      await page.mouse.click(catSpot.x, catSpot.y);
      expect(await drags()).toBe(0);
    }
    await page.mouse.click(spots.floor.x, spots.floor.y, { button: 'right' });
    expect(await drags()).toBe(0);
    await page.evaluate(() => window.__sorvaneStrip!.handle!.room.setEditMode(true));
    await page.mouse.click(spots.floor.x, spots.floor.y);
    expect(await drags()).toBe(0);
    await page.evaluate(() => window.__sorvaneStrip!.handle!.room.setEditMode(false));
    await page.mouse.click(spots.floor.x, spots.floor.y);
    expect(await drags()).toBe(1);
    expect(errors.filter((e) => !e.includes('[persistence]'))).toEqual([]);
    await page.close();
  });

  it('a failed install after "installing" shows the page again and resumes the game', async () => {
    const page = await open(1, { x: 0, y: 0, w: 1920, h: 1040 });
    const suspended = () => page.evaluate(() => window.__sorvaneStrip!.handle!.suspended);
    expect(await suspended()).toBe(false);
    await page.evaluate(() => window.__emit('updater://installing', null));
    expect(await suspended()).toBe(true);
    const fits = (await calls(page)).filter((c) => c.command === 'fit_window').length;
    await page.evaluate(() => window.__emit('updater://status', { state: 'failed', reason: 'install', current: '0.1.27' }));
    await expect.poll(suspended).toBe(false);
    // The window is fitted again, so the host shows it.
    await expect.poll(async () => (await sent(page, 'fit_window')).length).toBe(fits + 1);
    await page.close();
  });

  it('while an unreadable save is protected, no settings go to the host', async () => {
    const page = await open(1, { x: 0, y: 0, w: 1920, h: 1040 }, undefined, { failLoad: true });
    // A negative check: more than one period of the once-a-second check runs in the page without a push.
    await pageLivedThrough(page, SETTINGS_CHECK_MS + 500);
    const names = (await calls(page)).map((c) => c.command);
    expect(names).toContain('fit_window');
    expect(
      names.filter((n) =>
        ['set_tracking', 'set_hide_on_fullscreen', 'set_start_with_os', 'set_update_notify', 'save_game'].includes(n),
      ),
    ).toEqual([]);
    await page.close();
  });

  it('when the game cannot start, a small card shows and the window fits to it', async () => {
    const page = await open(1, { x: 0, y: 0, w: 1920, h: 1040 }, undefined, { noCanvas: true });
    await page.waitForFunction(() => window.__calls.some((c) => c.command === 'set_hit_mask'));
    const card = await page.evaluate(() => {
      const el = document.querySelector('.sv-start-failed');
      return el ? { text: el.textContent, rect: el.getBoundingClientRect().toJSON() as DOMRect } : null;
    });
    expect(card?.text).toContain('couldn’t open');
    const list = await calls(page);
    const fit = list.find((c) => c.command === 'fit_window')!.args as { width: number; height: number; scale: number };
    expect(fit.width).toBe(364);
    expect(fit.scale).toBe(1);
    expect(fit.height).toBe(Math.ceil(card!.rect.height) + 8);
    const mask = list.find((c) => c.command === 'set_hit_mask')!.args as { rects: unknown[] };
    expect(mask.rects).toEqual([{ x: 0, y: 0, w: fit.width, h: fit.height }]);
    await page.screenshot({ path: join(shotsDir(), 'strip-failed.png') });
    await page.close();
  });
});
