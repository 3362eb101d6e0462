// The shop drawer on the built strip page in Chromium, with a stand-in for
// the desktop shell that answers a prepared save: the tab row, a piece the
// beans do not reach, buying, placing and Escape, selling back, a starter
// piece put away, the stored preferences, and the movable frame.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { newSave } from '../../src/game/save';
import { animationsDone, installSaveShell, launchChromium, serveStatic, type StaticServer } from '../support/browser';

const SHOTS = process.env.SORVANE_SHOTS ?? '';

// The sound hook, before the page's modules: every sound that passes the gain and retrigger checks.
function installSoundTap(): void {
  const w = window as unknown as { __taps: string[]; __sorvaneSfxTap: (n: string) => void };
  w.__taps = [];
  w.__sorvaneSfxTap = (n: string) => w.__taps.push(n);
}

type Strip = {
  __sorvaneStrip?: {
    handle?: {
      engine: {
        save: { beans: number; cafe: { placed: Array<{ uid: string; defId: string }> } };
        update(edit: (save: { beans: number }) => void): boolean;
      };
      room: { selectItem(uid: string): void; removeSelected(): void };
    };
  };
  __taps: string[];
};

describe('shop drawer on the strip page', () => {
  let server: StaticServer;
  let browser: Browser;
  let page: Page;
  const errors: string[] = [];

  const beans = () => page.evaluate(() => (window as unknown as Strip).__sorvaneStrip!.handle!.engine.save.beans);
  // Sets the bean count in the live save; a tab click redraws the drawer from it.
  const setBeans = async (n: number) => {
    await page.evaluate((n) => {
      (window as unknown as Strip).__sorvaneStrip!.handle!.engine.update((save) => {
        save.beans = n;
      });
    }, n);
    await page.locator('.sv-build__tab[data-tab="all"]').click();
  };
  const hint = () => page.locator('.sv-build__hint').textContent();
  const card = (name: string) =>
    page.locator('.sv-store__card', { has: page.locator('.sv-store__name', { hasText: new RegExp(`^${name}$`) }) });
  const openShop = async () => {
    await page.hover('#strip canvas');
    await page.locator('.sv-nav__btn[data-panel="build"]').click();
    await page.waitForSelector('.sv-build-wrap');
  };
  /** A picture to look at when SORVANE_SHOTS is set, taken once the slide-ins are over. */
  const shot = async (name: string) => {
    if (!SHOTS) return;
    await animationsDone(page);
    await page.screenshot({ path: join(SHOTS, `shop-${name}.png`) });
  };

  beforeAll(async () => {
    if (SHOTS) mkdirSync(SHOTS, { recursive: true });
    const save = newSave(Date.now());
    save.progress.firstRunSeen = true;
    save.beans = 100;
    server = await serveStatic();
    browser = await launchChromium({ webgl: true });
    page = await browser.newPage({ viewport: { width: 612, height: 868 }, deviceScaleFactor: 1 });
    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('console', (m) => m.type() === 'error' && !m.text().startsWith('Failed to load resource') && errors.push(m.text()));
    await page.addInitScript(installSoundTap);
    await page.addInitScript(installSaveShell, JSON.parse(JSON.stringify(save)));
    await page.goto(`${server.url}/overlay.html`);
    await page.waitForFunction(() => !!(window as unknown as Strip).__sorvaneStrip?.handle, undefined, { timeout: 30_000 });
    await page.evaluate(() => document.fonts.ready);
  }, 120_000);

  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });

  it('"Shop" opens the drawer with its seven tabs', async () => {
    await openShop();
    expect(await page.locator('.sv-build__tabLabel').allTextContents()).toEqual([
      'All',
      'Stored',
      'For cats',
      'Furniture',
      'Decor',
      'Wardrobe',
      'More',
    ]);
    await shot('open');
  });

  it('at 100 beans "Wall art" reads "20 more" and explains itself when clicked', async () => {
    await setBeans(100);
    await expect.poll(() => card('Wall art').locator('.sv-store__act').textContent()).toBe('20 more');
    await card('Wall art').locator('.sv-store__pick').click();
    expect(await hint()).toBe('Need 20 more beans. The café’s still brewing.');
  });

  it('at 300 beans an armchair costs 220, plays "coin", places, and Escape puts it back; Sell refunds it', async () => {
    await setBeans(300);
    await page.evaluate(() => ((window as unknown as Strip).__taps.length = 0));
    await card('Armchair').locator('.sv-store__pick').click();
    expect(await beans()).toBe(80);
    expect(await page.evaluate(() => (window as unknown as Strip).__taps)).toContain('coin');
    expect(await hint()).toMatch(/^Bought! Click a spot to place the armchair\. Esc keeps it in storage\./);
    await shot('placing');
    await page.keyboard.press('Escape');
    expect(await hint()).toBe('Back in storage.');
    expect(await page.locator('.sv-build-wrap').count()).toBe(1);
    await card('Armchair').locator('.sv-store__sell').click();
    expect(await beans()).toBe(300);
    expect(await hint()).toBe('Sold back for 220 beans.');
  });

  it('a starter chair put away shows Place and no Sell', async () => {
    await page.evaluate(() => {
      const h = (window as unknown as Strip).__sorvaneStrip!.handle!;
      const chair = h.engine.save.cafe.placed.find((p) => p.defId === 'chair')!;
      h.room.selectItem(chair.uid);
      h.room.removeSelected();
    });
    await expect.poll(() => card('Chair').locator('.sv-store__act').textContent()).toBe('Place');
    expect(await card('Chair').locator('.sv-store__sell').count()).toBe(0);
    await shot('putaway');
  });

  it('a stored "wardrobe" tab reopens on "All"; an unknown sort keeps "price-asc"', async () => {
    await page.locator('.sv-build__head .sv-done').click();
    await page.evaluate(() =>
      localStorage.setItem('sorvane.store', JSON.stringify({ tab: 'wardrobe', sort: 'cheapest', affordableOnly: false })),
    );
    await openShop();
    expect(await page.locator('.sv-build__tab[aria-selected="true"] .sv-build__tabLabel').textContent()).toBe('All');
    expect(await page.locator('.sv-build__sort').inputValue()).toBe('price-asc');
  });

  it('the frame: a far drag stops 4 px inside, a double-click stores {0, 0}, minimise shows "Show the shop"', async () => {
    const head = page.locator('.sv-build__head');
    const box = (await head.boundingBox())!;
    await page.mouse.move(box.x + 60, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(-3000, -3000, { steps: 4 });
    await page.mouse.up();
    const wrap = (await page.locator('.sv-build-wrap').boundingBox())!;
    expect(Math.round(wrap.x)).toBe(4);
    expect(Math.round(wrap.y)).toBe(4);
    await shot('dragged');
    await head.dblclick({ position: { x: 60, y: box.height / 2 } });
    expect(await page.evaluate(() => JSON.parse(localStorage.getItem('sorvane.shopDrawerPos') ?? 'null'))).toEqual({
      x: 0,
      y: 0,
    });
    await page.locator('.sv-build__min').click();
    expect(await page.locator('.sv-build__min').getAttribute('aria-label')).toBe('Show the shop');
    await page.locator('.sv-build__min').click();
  });

  it('"Wardrobe" shows the resident cat on a live preview, with nothing picked for the head', async () => {
    await page.hover('#strip canvas');
    await page.locator('.sv-nav__btn[data-panel="wardrobe"]').click();
    await page.waitForSelector('.sv-wd__preview canvas');
    expect(await page.locator('.sv-build__tab[aria-selected="true"] .sv-build__tabLabel').textContent()).toBe('Wardrobe');
    expect(await page.locator('.sv-wd__action').textContent()).toBe('Pick an outfit below');
    expect(await page.locator('.sv-wd__action').getAttribute('aria-disabled')).toBe('true');
    await page.locator('.sv-wd__card[data-key="card:beret"]').click();
    expect(await page.locator('.sv-wd__action').textContent()).toBe('Buy ·\u00a0160');
    await shot('wardrobe');
  });

  it('"More" shows the growth line and the ladder from 6 to 16 with 6 current', async () => {
    // The wardrobe reaches over the navigation; Done gives it back.
    await page.locator('.sv-build__head .sv-done').click();
    await page.hover('#strip canvas');
    await page.locator('.sv-nav__btn[data-panel="settings"]').click();
    await page.waitForSelector('.sv-sgrow');
    expect(await page.locator('.sv-build__tab[aria-selected="true"] .sv-build__tabLabel').textContent()).toBe('More');
    expect(await page.locator('.sv-sgrow__line').textContent()).toMatch(/^Café 6×6 ·\u00a0grows to 8×8 after /);
    expect(await page.locator('.sv-sgrow__step').allTextContents()).toEqual(['6×6', '8×8', '10×10', '12×12', '14×14', '16×16']);
    expect(await page.locator('.sv-sgrow__step[aria-current="step"]').textContent()).toBe('6×6');
    expect(await page.locator('.sv-build__foot').isVisible()).toBe(false);
    await shot('more');
  });

  it('"Style" closes the shop and opens the café style panel; Done hands the room back', async () => {
    await page.locator('.sv-build__head .sv-build__link', { hasText: 'Style' }).click();
    await page.waitForSelector('.sv-style-wrap');
    expect(await page.locator('.sv-build-wrap').count()).toBe(0);
    expect(await page.locator('.sv-style__tab').allTextContents()).toEqual(['Walls', 'Wallpaper', 'Floor', 'Trim']);
    expect(await page.locator('.sv-style__swatch').first().getAttribute('src')).toMatch(/^data:image\/png;base64,/);
    await page.locator('.sv-style__tab', { hasText: 'Wallpaper' }).click();
    await page.locator('.sv-style__chip[data-key="brick"]').click();
    await expect.poll(() => page.locator('.sv-style__status').textContent()).toMatch(/^Trying on Brick/);
    await shot('style');
    await page.locator('.sv-style__head .sv-done').click();
    expect(await page.locator('.sv-style-wrap').count()).toBe(0);
  });

  it('opened with no stored place above a low room, the drawer is sized first and stays on its anchor', async () => {
    await page.evaluate(() => {
      (window as unknown as { __sorvaneStrip: { handle: { closeTopPanel(): boolean } } }).__sorvaneStrip.handle.closeTopPanel();
      localStorage.removeItem('sorvane.shopDrawerPos');
    });
    await page.waitForSelector('.sv-build-wrap, .sv-style-wrap', { state: 'detached' });
    await page.setViewportSize({ width: 612, height: 700 });
    await openShop();
    // The first clamp and the first sizing have both run two frames after opening.
    const placed = await page.evaluate(
      () =>
        new Promise<{ transform: string; top: number; bottom: number; hostTop: number }>((ok) =>
          requestAnimationFrame(() =>
            requestAnimationFrame(() => {
              const wrap = document.querySelector<HTMLElement>('.sv-build-wrap')!;
              const r = wrap.getBoundingClientRect();
              const host = document.querySelector('#strip')!.getBoundingClientRect();
              ok({ transform: wrap.style.transform, top: r.top, bottom: r.bottom, hostTop: host.top });
            }),
          ),
        ),
    );
    // Sideways the frame keeps it 4 px inside the page edge it is anchored to; it must not move down.
    expect(placed.transform).toMatch(/^(|translate\(-?\d+px, 0px\))$/);
    expect(placed.top).toBeGreaterThanOrEqual(4);
    expect(placed.bottom).toBeLessThan(placed.hostTop + 160);
    await shot('low-room');
    await page.setViewportSize({ width: 612, height: 868 });
  });

  it('logs no errors', () => {
    expect(errors).toEqual([]);
  });
});
