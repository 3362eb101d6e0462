// The settings panel and the update client in Chromium. On the real strip
// page with a recording stand-in for the desktop shell: "More" opens the
// panel with its switches, volume and Updates block, and a downloaded update
// shows the ready card with its heads-up question. On a plain page without a
// shell: the browser's rows and none of the desktop's.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  animationsDone,
  buildFixtureSite,
  launchChromium,
  openStripPage,
  serveStatic,
  type FixtureSite,
  type StaticServer,
} from '../support/browser';

const SHOTS = process.env.SORVANE_SHOTS ?? '';

interface Call {
  command: string;
  args: Record<string, unknown>;
}

interface ShellTest {
  calls: Call[];
  answers: Record<string, unknown>;
  emit(event: string, payload: unknown): void;
}

interface Strip {
  handle: {
    engine: { save: { settings: Record<string, unknown> }; updateSettings(p: Record<string, unknown>): boolean };
    uiElements(): Element[];
  };
}

declare global {
  interface Window {
    __shell: ShellTest;
    __patches: Record<string, unknown>[];
  }
}

// Runs before the page's modules: records every invoke and answers from a table the test may change.
function installFakeShell(): void {
  const handlers = new Map<string, Array<(p: unknown) => void>>();
  const test: ShellTest = {
    calls: [],
    answers: {
      host_work_area: { x: 0, y: 0, w: 1920, h: 1040 },
      steam_available: false,
      update_status: { state: 'upToDate', current: '0.1.27' },
      check_update: null,
      apply_update: false,
    },
    emit: (event, payload) => (handlers.get(event) ?? []).forEach((h) => h(payload)),
  };
  window.__shell = test;
  window.__SORVANE_SHELL__ = {
    async invoke(command: string, args?: Record<string, unknown>) {
      test.calls.push({ command, args: JSON.parse(JSON.stringify(args ?? {})) });
      return test.answers[command] ?? null;
    },
    async listen(event: string, handler: (p: unknown) => void) {
      handlers.set(event, [...(handlers.get(event) ?? []), handler]);
      return () => {};
    },
  };
}

const SWITCHES = [
  ['Count my activity', 'trackingEnabled'],
  ['Hide on fullscreen', 'hideOnFullscreen'],
  ['Stretch nudge', 'stretchNudge'],
  ['Start when I log in', 'startWithOS'],
  ['Mute sounds', 'muted'],
  ['Bean pop animation', 'beanPopAnimation'],
  ['Calmer motion', 'calmMotion'],
  ['Larger text', 'largeText'],
  ['High contrast', 'highContrast'],
] as const;

describe('settings panel on the strip page', () => {
  let server: StaticServer;
  let browser: Browser;
  let page: Page;
  let errors: string[] = [];

  const shot = async (name: string) => {
    if (!SHOTS) return;
    // Once the slide-ins are over.
    await animationsDone(page);
    await page.screenshot({ path: join(SHOTS, `settings-${name}.png`) });
  };
  const emit = (event: string, payload: unknown) =>
    page.evaluate(([e, p]) => window.__shell.emit(e as string, p), [event, payload] as const);
  const calls = (command: string) =>
    page.evaluate((c) => window.__shell.calls.filter((x) => x.command === c).map((x) => x.args), command);
  const settings = () => page.evaluate(() => (window.__sorvaneStrip as unknown as Strip).handle.engine.save.settings);
  const panel = (p: Page) => p.locator('.sv-build-wrap .sv-set');
  const updates = () => page.locator('.sv-set__updates');
  const openMore = async () => {
    await page.hover('#strip canvas');
    await page.locator('.sv-nav__btn[data-panel="settings"]').click();
    await page.waitForSelector('.sv-build-wrap .sv-set');
  };

  beforeAll(async () => {
    if (SHOTS) mkdirSync(SHOTS, { recursive: true });
    server = await serveStatic();
    browser = await launchChromium({ webgl: true });
    ({ page, errors } = await openStripPage(browser, server.url, installFakeShell, '.sv-firstrun__ok'));
    await page.locator('.sv-firstrun__ok').click();
    await page.locator('.sv-coach__skip').click();
    // Every settings change is recorded on its way to the engine.
    await page.evaluate(() => {
      const engine = (window.__sorvaneStrip as unknown as Strip).handle.engine;
      const update = engine.updateSettings.bind(engine);
      window.__patches = [];
      engine.updateSettings = (patch) => {
        window.__patches.push(patch);
        return update(patch);
      };
    });
  }, 120_000);

  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });

  it('"More" opens the panel: nine switches from the save, 360 px wide at most, scrolling as one column in the drawer', async () => {
    await openMore();
    const rows = await panel(page)
      .locator('.sv-set__grid [role="switch"]')
      .evaluateAll((els) => els.map((e) => [e.textContent, e.getAttribute('aria-checked')]));
    const saved = await settings();
    expect(rows).toEqual(SWITCHES.map(([label, key]) => [label, String(saved[key])]));
    expect(saved.trackingEnabled).toBe(true);
    const width = await panel(page).evaluate((el) => el.getBoundingClientRect().width);
    expect(width).toBeLessThanOrEqual(360);
    // No scroller inside a scroller: the whole tab scrolls, the settings with it.
    const column = await page.locator('.sv-build-wrap .sv-build__utility').evaluate((el) => ({
      scroll: el.scrollHeight,
      client: el.clientHeight,
      overflow: getComputedStyle(el).overflowY,
    }));
    expect(column.overflow).toBe('auto');
    expect(column.scroll).toBeGreaterThan(column.client);
    // The drawer sits above the stage, inside the window, and catches the mouse.
    const wrap = await page.locator('.sv-build-wrap').evaluate((el) => el.getBoundingClientRect().toJSON() as DOMRect);
    expect(wrap.top).toBeGreaterThanOrEqual(0);
    expect(wrap.right).toBeLessThanOrEqual(612);
    const solid = await page.evaluate(() =>
      (window.__sorvaneStrip as unknown as Strip).handle.uiElements().map((e) => e.className),
    );
    expect(solid.some((name) => name.split(' ').includes('sv-build-wrap'))).toBe(true);
    expect(await page.locator('.sv-build-wrap .sv-set-move h3').textContent()).toBe('Move your café');
    await shot('more');
  });

  it('"Mute sounds" sends only its key, a second click the opposite; volume 0.4 shows 40 and input 55 stores 0.55', async () => {
    const mute = panel(page).locator('[role="switch"]', { hasText: 'Mute sounds' });
    await mute.click();
    await expect.poll(() => mute.getAttribute('aria-checked')).toBe('true');
    await mute.click();
    await expect.poll(() => mute.getAttribute('aria-checked')).toBe('false');
    expect(await page.evaluate(() => window.__patches)).toEqual([{ muted: true }, { muted: false }]);

    const slider = panel(page).locator('input[aria-label="Sound volume"]');
    expect(await slider.inputValue()).toBe('40');
    expect(await panel(page).locator('.sv-set__slider output').first().textContent()).toBe('40%');
    await slider.fill('55');
    expect((await settings()).volume).toBe(0.55);
    await expect.poll(() => panel(page).locator('.sv-set__slider output').first().textContent()).toBe('55%');
  });

  it('Updates: version, status and an enabled check; a refused check leaves it enabled; downloading disables it', async () => {
    await updates().scrollIntoViewIfNeeded();
    const view = () =>
      updates().evaluate((el) => {
        const b = el.querySelector('.sv-set__updatesHead button') as HTMLButtonElement;
        const line = el.querySelector<HTMLElement>('[role="status"]')!;
        return {
          version: el.querySelector('.sv-set__version')!.textContent,
          line: line.hidden ? null : line.textContent,
          button: b.hidden ? null : [b.textContent, b.disabled],
        };
      });
    expect(await view()).toEqual({
      version: 'Sorvane 0.1.27',
      line: 'You have the latest café.',
      button: ['Check for updates', false],
    });
    await shot('updates');
    await updates().locator('.sv-set__updatesHead button').click();
    await expect.poll(() => calls('check_update')).toHaveLength(1);
    await expect
      .poll(view)
      .toEqual({ version: 'Sorvane 0.1.27', line: 'You have the latest café.', button: ['Check for updates', false] });
    await emit('updater://status', { state: 'downloading', current: '0.1.27', version: '1.2.4', progress: 42 });
    expect(await view()).toEqual({
      version: 'Sorvane 0.1.27',
      line: 'Downloading 1.2.4… 42%',
      button: ['Check for updates', true],
    });
    // The heads-up switch sits in the block, off until answered.
    expect(
      await updates()
        .locator('[role="switch"]')
        .evaluate((e) => [e.textContent, e.getAttribute('aria-checked')]),
    ).toEqual(['Tell me when an update is ready', 'false']);
  });

  it('Escape closes the drawer and the M shortcut opens it again', async () => {
    await page.keyboard.press('Escape');
    expect(await page.locator('.sv-build-wrap').count()).toBe(0);
    await page.keyboard.press('m');
    await page.waitForSelector('.sv-build-wrap .sv-set');
    await page.keyboard.press('Escape');
    expect(await page.locator('.sv-build-wrap').count()).toBe(0);
  });

  it('the move card, the new-café row and Help hand off to their dialogs', async () => {
    const title = () => page.locator('.sv-move h2, .sv-move [id$="-title"]').first().textContent();
    await openMore();
    await page.locator('.sv-set-move button', { hasText: 'Copy my café code' }).click();
    await page.waitForSelector('.sv-move');
    expect(await title()).toBe('Take my café somewhere else');
    await page.locator('.sv-move-x').click();
    await expect.poll(() => page.locator('.sv-move').count()).toBe(0);
    await page.locator('.sv-set button', { hasText: 'Start a new café' }).click();
    await page.waitForSelector('.sv-move');
    expect(await title()).toBe('Start a new café?');
    await page.locator('.sv-move-x').click();
    await expect.poll(() => page.locator('.sv-move').count()).toBe(0);
    await page.locator('.sv-set__help').click();
    await page.waitForSelector('.sv-help');
    expect(await page.locator('.sv-build-wrap').count()).toBe(0);
    await page.keyboard.press('Escape');
    await expect.poll(() => page.locator('.sv-help').count()).toBe(0);
  });

  it('a ready update shows its card with the heads-up question; Yes stores and tells the host; the card is in the hit mask', async () => {
    await emit('updater://ready', { version: '1.2.3' });
    const card = page.locator('.sv-update-wrap');
    await card.locator('.sv-update-ask').waitFor();
    expect(await card.locator('.sv-update-head').textContent()).toBe('Update ready ·\u00a01.2.3');
    expect(await card.locator('p').first().textContent()).toBe(
      'Restart to update now, or it installs when you quit. Your café and save stay.',
    );
    expect(await card.locator('button').allTextContents()).toEqual(['Later', 'Restart to update', 'No thanks', 'Yes']);
    expect(await card.locator('.sv-update-ask p').textContent()).toBe('Want a heads-up next time an update is ready?');
    await shot('ready');
    const before = (await calls('set_update_notify')).length;
    await card.getByRole('button', { name: 'Yes' }).click();
    expect((await settings()).updateNotify).toBe(true);
    expect(await card.locator('.sv-update-ask').textContent()).toBe('Got it. You can change this in More › Updates.');
    // The answer's own push; the once-a-second settings check may send the same again.
    await expect
      .poll(async () => (await calls('set_update_notify')).slice(before, before + 1))
      .toEqual([{ enabled: true, title: 'Sorvane {version} is ready', body: 'Restart the café to update.' }]);
    await expect
      .poll(async () => {
        // Measured on every try: the card may still be settling after its text changed.
        const box = await card.evaluate((el) => el.getBoundingClientRect().toJSON() as DOMRect);
        const masks = (await calls('set_hit_mask')) as unknown as { rects: { x: number; y: number; w: number; h: number }[] }[];
        return masks
          .at(-1)!
          .rects.some((r) => r.x <= box.left && r.y <= box.top && r.x + r.w >= box.right && r.y + r.h >= box.bottom);
      })
      .toBe(true);
    await shot('ready-answered');
  });

  it('"Restart to update" sends apply_update and a refusal removes the card; after Later only a newer version shows', async () => {
    const card = page.locator('.sv-update-wrap');
    await card.getByRole('button', { name: 'Restart to update' }).click();
    await expect.poll(() => calls('apply_update')).toHaveLength(1);
    await expect.poll(() => card.count()).toBe(0);
    await emit('updater://ready', { version: '1.2.3' });
    await card.waitFor();
    // Answered once: no question this time.
    expect(await card.locator('.sv-update-ask').count()).toBe(0);
    await card.getByRole('button', { name: 'Later' }).click();
    expect(await card.count()).toBe(0);
    // Every card the page puts up from here on, by its version, even one it takes down again.
    await page.evaluate(() => {
      const seen: string[] = [];
      (window as unknown as { __cards: string[] }).__cards = seen;
      new MutationObserver((records) => {
        for (const r of records)
          for (const n of Array.from(r.addedNodes))
            if (n instanceof HTMLElement && n.classList.contains('sv-update-wrap')) seen.push(n.dataset.version ?? '');
      }).observe(document.body, { childList: true, subtree: true });
    });
    // The same version, announced again, shows no card: the newer one announced after it is the first.
    await emit('updater://ready', { version: '1.2.3' });
    await emit('updater://ready', { version: '1.2.4' });
    await expect.poll(() => card.getAttribute('data-version')).toBe('1.2.4');
    expect(await page.evaluate(() => (window as unknown as { __cards: string[] }).__cards)).toEqual(['1.2.4']);
    expect(errors.filter((e) => !e.includes('[host]'))).toEqual([]);
  });
});

describe('settings panel on a plain page', () => {
  let site: FixtureSite;
  let browser: Browser;

  beforeAll(async () => {
    site = await buildFixtureSite({ settings: 'e2e/ui/fixtures/settings.html' }, 'settings');
    browser = await launchChromium();
  }, 120_000);

  afterAll(async () => {
    await browser?.close();
    await site?.close();
  });

  it.each([
    { music: false, switches: 7, musicVolume: 0 },
    { music: true, switches: 8, musicVolume: 1 },
  ])('music $music: $switches switches, no Updates, the apps link', async ({ music, switches, musicVolume }) => {
    const page = await browser.newPage({ viewport: { width: 400, height: 600 } });
    await page.goto(`${site.url}/e2e/ui/fixtures/settings.html${music ? '?music=1' : ''}`);
    await page.waitForSelector('.sv-set');
    expect(await page.locator('.sv-set__grid [role="switch"]').count()).toBe(switches);
    expect(await page.locator('.sv-set__updates').count()).toBe(0);
    expect(await page.locator('.sv-set__notify').isHidden()).toBe(true);
    expect(await page.locator('.sv-set__getApp').textContent()).toBe('Get the app for Windows or Android');
    expect(await page.locator('input[aria-label="Music volume"]').count()).toBe(musicVolume);
    expect(await page.locator('.sv-shelter h3').textContent()).toBe('Shelter jar ·\u00a0coming soon');
    expect(
      await page.locator('.sv-set__links a').evaluateAll((as) => as.map((a) => [a.textContent, (a as HTMLAnchorElement).href])),
    ).toEqual([
      ['Terms', 'https://sorvane.cafe/terms/'],
      ['Privacy', 'https://sorvane.cafe/privacy/'],
    ]);
    if (SHOTS) {
      await page.screenshot({ path: join(SHOTS, `settings-plain-${music ? 'music' : 'quiet'}.png`) });
      await page.locator('.sv-set').evaluate((el) => el.scrollTo(0, el.scrollHeight));
      await page.screenshot({ path: join(SHOTS, `settings-plain-${music ? 'music' : 'quiet'}-end.png`) });
    }
    await page.close();
  });
});
