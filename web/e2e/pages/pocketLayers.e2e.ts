// What a phone player meets in a plain browser: the storage notice, the tour's
// coach card beside the shop sheet, the cat tooltip behind a panel's dim layer,
// the first-run words and a shop card in Spanish, each reached by touch.
import { describe, expect, it } from 'vitest';
import type { BrowserContextOptions, Page } from 'playwright-core';
import { phone, tap, useStaticSiteAndBrowser } from '../support/browser';

const BLOCK_STORAGE = `
Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('The operation is insecure.', 'SecurityError'); } });
Object.defineProperty(window, 'indexedDB', { value: undefined });`;

type Box = { x: number; y: number; width: number; height: number };
const overlaps = (a: Box, b: Box) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

describe('pocket view and overlay layers', () => {
  const site = useStaticSiteAndBrowser();

  async function open(path: string, options: BrowserContextOptions, block = false): Promise<Page> {
    const ctx = await site.browser.newContext(options);
    const tab = await ctx.newPage();
    if (block) await tab.addInitScript(BLOCK_STORAGE);
    await tab.goto(`${site.server.url}${path}`);
    await tab.waitForFunction(() => window.__sorvane?.game);
    return tab;
  }

  it.each([
    ['portrait', phone(390, 844)],
    ['landscape', phone(844, 390)],
  ] as const)(
    'storage notice on the %s pocket view: a small bar at the top centre, clear of the music button',
    async (_n, options) => {
      const tab = await open('/index.html?pocket=1', options, true);
      const note = tab.locator('.sv-store-note');
      await note.waitFor({ state: 'visible' });
      const box = (await note.boundingBox())!;
      const width = options.viewport!.width;
      expect(box.height).toBeLessThanOrEqual(56);
      expect(Math.abs(box.x + box.width / 2 - width / 2)).toBeLessThanOrEqual(1);
      expect(box.y).toBeLessThan(120);
      const music = (await tab.locator('.pk-music').boundingBox())!;
      expect(overlaps(box, music)).toBe(false);
      await tab.context().close();
    },
  );

  it('storage notice on the phone overlay: under the pill, naming no menu the overlay lacks', async () => {
    const tab = await open('/index.html?overlay=1', phone(390, 844), true);
    const note = tab.locator('.sv-store-note');
    await note.waitFor({ state: 'visible' });
    expect((await note.textContent())!.replace(/×$/, '')).toBe('Progress can’t be saved in this browser');
    const box = (await note.boundingBox())!;
    const cafe = (await tab.locator('.po-host canvas').boundingBox())!;
    const pill = (await tab.locator('.po-status').boundingBox())!;
    expect(overlaps(box, cafe)).toBe(false);
    expect(box.y).toBeGreaterThanOrEqual(pill.y + pill.height);
    await tab.context().close();
  });

  it('first run in a plain browser speaks of the page; the coach card steps aside for the shop sheet', async () => {
    const tab = await open('/index.html?pocket=1', phone(390, 844));
    const dialog = tab.getByText('The café brews while this page is open', { exact: false });
    await dialog.waitFor({ state: 'visible' });
    expect(await tab.getByText('while the app is open', { exact: false }).count()).toBe(0);
    await tap(tab, tab.getByRole('button', { name: 'Got it' }));
    const coach = tab.locator('.sv-coach-wrap');
    await coach.waitFor({ state: 'visible' });
    await tap(
      tab,
      tab
        .locator('.pk-nav')
        .getByRole('button', { name: /shop|build/i })
        .first(),
    );
    await tab.locator('.sv-build-wrap.is-sheet').waitFor({ state: 'visible' });
    await expect.poll(() => coach.isVisible()).toBe(false);
    await tab.context().close();
  });

  it('the cat tooltip shows over the café and stays behind an open panel’s dim layer', async () => {
    const tab = await open('/index.html?pocket=1', phone(390, 844));
    await tap(tab, tab.getByRole('button', { name: 'Got it' }));
    await tab.waitForFunction(() => document.querySelector('.sv-tooltip'));
    // Shown over the café's middle and, for this check only, catching the pointer.
    const tipHit = () =>
      tab.evaluate(() => {
        const tip = document.querySelector<HTMLElement>('.sv-tooltip')!;
        const room = document.querySelector('.pk-host canvas')!.getBoundingClientRect();
        tip.textContent = 'Mochi';
        tip.classList.add('is-visible');
        tip.style.transform = `translate(${room.x + room.width / 2}px, ${room.y + room.height / 2}px)`;
        tip.style.pointerEvents = 'auto';
        const r = tip.getBoundingClientRect();
        return document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2)?.className ?? '';
      });
    expect(await tipHit()).toContain('sv-tooltip');
    await tap(
      tab,
      tab
        .locator('.pk-nav')
        .getByRole('button', { name: /cats|codex/i })
        .first(),
    );
    await tab.locator('.pk-scrim').waitFor({ state: 'attached' });
    expect(await tipHit()).not.toContain('sv-tooltip');
    await tab.context().close();
  });

  it('every shop tab the phone tab row shows whole is the one a touch at its centre finds', async () => {
    const tab = await open('/index.html?pocket=1', { ...phone(390, 844), locale: 'es-419' });
    await tap(tab, tab.locator('.sv-firstrun-wrap button').first());
    await tab.evaluate(() => (window.__sorvane!.game as { togglePanel(p: string): void }).togglePanel('build'));
    const row = tab.locator('.sv-build__tabs');
    await row.waitFor({ state: 'visible' });
    // A hand swipes the row to its end.
    const cdp = await tab.context().newCDPSession(tab);
    const box = (await row.boundingBox())!;
    const y = box.y + box.height / 2;
    const touch = (type: 'touchStart' | 'touchMove' | 'touchEnd', x: number) =>
      cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }] });
    await touch('touchStart', box.x + box.width - 10);
    for (let x = box.x + box.width - 10; x > box.x + 10; x -= 20) await touch('touchMove', x);
    await touch('touchEnd', box.x + 10);
    await expect.poll(() => row.evaluate((r) => r.scrollLeft)).toBeGreaterThan(0);
    // At every stop on the way, a tab lying whole inside the row is not under the search button.
    const covered = await row.evaluate((r) => {
      const bad: string[] = [];
      const tabs = [...r.querySelectorAll<HTMLElement>('.sv-build__tab')].filter((t) => t.offsetWidth > 0);
      for (let left = r.scrollWidth - r.clientWidth; left >= 0; left -= 8) {
        r.scrollLeft = left;
        const clip = r.getBoundingClientRect();
        for (const t of tabs) {
          const b = t.getBoundingClientRect();
          if (b.left < clip.left || b.right > Math.min(clip.right, innerWidth)) continue;
          const hit = document.elementFromPoint(b.x + b.width / 2, b.y + b.height / 2);
          if (hit?.closest('.sv-build__tab') !== t) bad.push(`${t.textContent} at ${left}`);
        }
      }
      return bad;
    });
    expect(covered).toEqual([]);
    await tab.context().close();
  });

  it('an es-419 shop card at 390 px shows its placed count and chips whole', async () => {
    const tab = await open('/index.html?pocket=1', { ...phone(390, 844), locale: 'es-419' });
    await tab.getByRole('button', { name: 'Entendido' }).or(tab.locator('.sv-firstrun-wrap button').first()).first().click();
    await tab.evaluate(() => (window.__sorvane!.game as { togglePanel(p: string): void }).togglePanel('build'));
    const card = tab.locator('.sv-store__card', { hasText: 'Planta en maceta' });
    await card.waitFor({ state: 'visible' });
    const cardBox = (await card.boundingBox())!;
    // Chips that would not fit whole are hidden; the card's label still names every lure.
    for (const part of [card.locator('.sv-store__placed'), ...(await card.locator('.sv-store__lure:visible').all())]) {
      expect(await part.textContent()).toMatch(/\S/);
      const box = (await part.boundingBox())!;
      expect(box.x + box.width).toBeLessThanOrEqual(cardBox.x + cardBox.width);
      expect(box.y + box.height).toBeLessThanOrEqual(cardBox.y + cardBox.height - 2);
      // Not cut short with an ellipsis either.
      expect(await part.evaluate((e) => e.scrollWidth <= e.clientWidth)).toBe(true);
    }
    expect(await card.locator('.sv-store__placed').textContent()).toBe('Colocados: 1');
    // Prices in pixel digits two screen pixels to the dot.
    expect((await card.locator('.sv-store__price').boundingBox())!.height).toBeGreaterThanOrEqual(14);
    await tab.context().close();
  });
});
