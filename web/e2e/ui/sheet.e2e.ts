// The shop drawer as a phone sheet in Chromium with touch emulation: the
// handle's drags peek, close and toggle it, and it reports its height to the
// page ("sv-build-sheet"), then 0 when it goes.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { buildFixtureSite, launchChromium, type FixtureSite } from '../support/browser';

type ShopPage = { __shop: { heights: number[]; closed(): number; reopen(): void; destroy(): void } };

describe('shop sheet under touch', () => {
  let site: FixtureSite;
  let browser: Browser;
  let page: Page;

  beforeAll(async () => {
    site = await buildFixtureSite({ shop: 'e2e/ui/fixtures/shop.html' }, 'shop');
    browser = await launchChromium();
    page = await browser.newPage({ viewport: { width: 390, height: 780 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
    page.on('pageerror', (e) => console.error(String(e)));
    page.on('console', (m) => m.type() === 'error' && console.error(m.text()));
    await page.goto(`${site.url}/e2e/ui/fixtures/shop.html`);
    await page.waitForSelector('.sv-build-wrap.is-sheet');
  }, 120_000);

  afterAll(async () => {
    await browser?.close();
    await site?.close();
  });

  const peeked = () => page.evaluate(() => document.querySelector('.sv-build-wrap')!.classList.contains('is-peek'));
  // A touch drag on the handle through the page's own pointer events (touch emulation has no drag gesture).
  const drag = (dy: number) =>
    page.evaluate((dy) => {
      const handle = document.querySelector<HTMLElement>('.sv-build__handle')!;
      const r = handle.getBoundingClientRect();
      const x = r.left + r.width / 2;
      const y = r.top + r.height / 2;
      const ev = (type: string, cy: number) =>
        new PointerEvent(type, { pointerId: 7, pointerType: 'touch', clientX: x, clientY: cy, bubbles: true, isPrimary: true });
      handle.dispatchEvent(ev('pointerdown', y));
      handle.dispatchEvent(ev('pointermove', y + dy / 2));
      handle.dispatchEvent(ev('pointermove', y + dy));
      handle.dispatchEvent(ev('pointerup', y + dy));
    }, dy);

  it('reports its height once laid out', async () => {
    await expect
      .poll(() => page.evaluate(() => (window as unknown as ShopPage).__shop.heights.at(-1) ?? -1))
      .toBeGreaterThan(200);
    expect(await page.locator('.sv-store__card').count()).toBeGreaterThan(0);
    if (process.env.SORVANE_SHOTS) await page.screenshot({ path: `${process.env.SORVANE_SHOTS}/sheet-open.png` });
  });

  it('a 30 px drag down peeks it, and again closes the drawer', async () => {
    await drag(30);
    expect(await peeked()).toBe(true);
    expect(await page.locator('.sv-build__expand').isVisible()).toBe(true);
    if (process.env.SORVANE_SHOTS) await page.screenshot({ path: `${process.env.SORVANE_SHOTS}/sheet-peek.png` });
    await drag(30);
    expect(await page.evaluate(() => (window as unknown as ShopPage).__shop.closed())).toBe(1);
  });

  it('a 10 px drag toggles peek, and the following click does not toggle it back', async () => {
    await page.evaluate(() => (window as unknown as ShopPage).__shop.reopen());
    expect(await peeked()).toBe(false);
    await drag(10);
    expect(await peeked()).toBe(true);
    await drag(-10);
    expect(await peeked()).toBe(false);
    await page.locator('.sv-build__handle').tap();
    expect(await peeked()).toBe(true);
  });

  it('reports 0 on destroy', async () => {
    await page.evaluate(() => (window as unknown as ShopPage).__shop.destroy());
    expect(await page.evaluate(() => (window as unknown as ShopPage).__shop.heights.at(-1))).toBe(0);
  });
});
