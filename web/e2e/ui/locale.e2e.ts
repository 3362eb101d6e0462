// The strip page in another language, in Chromium with a stand-in desktop
// shell: German reaches the first-run card, the navigation, the season's
// greeting (content text), the settings' language row with its review note,
// the codex's own-cat coat and the souvenir shelf's errand place, and the
// browser page's game as well; Korean marks the root for CJK and draws its
// text with a real font.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import de from '../../src/core/i18n/tables/de';
import ko from '../../src/core/i18n/tables/ko';
import { launchChromium, openStripPage, serveStatic, type StaticServer } from '../support/browser';

type OwnCats = { create(coat: Record<string, string>, name: string): string | null };

const SHOTS = process.env.SORVANE_SHOTS ?? '';
// A winter day, so the season's greeting is known whatever day the tests run.
const WINTER_DAY = new Date('2026-12-14T10:00:00');

function installFakeShell(): void {
  (window as unknown as Record<string, unknown>).__SORVANE_SHELL__ = {
    async invoke(command: string) {
      if (command === 'host_work_area') return { x: 0, y: 0, w: 1920, h: 1040 };
      if (command === 'steam_available') return false;
      if (command === 'update_status') return { state: 'upToDate', current: '0.1.27' };
      return null;
    },
    async listen() {
      return () => {};
    },
  };
}

/** Whether text drawn in the body's font differs from a code point no font has (a missing glyph's box). */
function drawsRealGlyphs(page: Page, text: string): Promise<boolean> {
  return page.evaluate((sample) => {
    const font = `24px ${getComputedStyle(document.body).fontFamily}`;
    const pixels = (s: string) => {
      const canvas = document.createElement('canvas');
      canvas.width = 64;
      canvas.height = 32;
      const g = canvas.getContext('2d')!;
      g.font = font;
      g.fillText(s, 2, 26);
      return g.getImageData(0, 0, 64, 32).data.join();
    };
    const missing = pixels('\u{10FFFD}');
    return [...sample].every((ch) => pixels(ch) !== missing);
  }, text);
}

describe('the pages in German and Korean', () => {
  let server: StaticServer;
  let browser: Browser;
  const text = (page: Page, selector: string) => page.locator(selector).first().textContent();
  const shot = async (page: Page, name: string) => {
    if (SHOTS) await page.screenshot({ path: join(SHOTS, `locale-${name}.png`) });
  };

  beforeAll(async () => {
    if (SHOTS) mkdirSync(SHOTS, { recursive: true });
    server = await serveStatic();
    browser = await launchChromium({ webgl: true });
  }, 60_000);

  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });

  it('?lang=de: first-run card, navigation, season greeting and the language row are German', async () => {
    const { page, errors } = await openStripPage(browser, server.url, installFakeShell, '.sv-firstrun__ok', {
      query: '?lang=de',
      prepare: (p) => p.clock.install({ time: WINTER_DAY }),
    });
    const m = de.messages;
    expect(await page.evaluate(() => document.documentElement.lang)).toBe('de');
    expect(await text(page, '.sv-firstrun__title')).toBe(m['firstRun.title']);
    expect(await text(page, '.sv-firstrun__ok')).toBe(m['firstRun.ok']);
    await shot(page, 'de-firstrun');
    await page.locator('.sv-firstrun__ok').click();
    await page.locator('.sv-coach__skip').click();
    const labels = await page.locator('.sv-nav__label').allTextContents();
    expect(labels).toEqual(['Shop', 'Style', 'Cats', 'Wardrobe', 'More'].map((k) => m[`pocket.nav${k}`]));
    await expect
      .poll(() => page.locator('.sv-toast__title').allTextContents(), { timeout: 10_000 })
      .toContain(de.content['season.winter.greeting.title']);
    await page.hover('#strip canvas');
    await page.locator('.sv-nav__btn[data-panel="settings"]').click();
    await page.waitForSelector('.sv-set__lang .sv-set__note');
    expect(await text(page, '.sv-set__lang .sv-set__note')).toBe(m['lang.reviewNote']);
    await shot(page, 'de-more');
    expect(errors).toEqual([]);
    await page.close();
  });

  it("?lang=de: the codex describes an own cat's coat and the shelf names an errand place in German", async () => {
    const { page, errors } = await openStripPage(browser, server.url, installFakeShell, '.sv-firstrun__ok', {
      query: '?lang=de',
    });
    await page.locator('.sv-firstrun__ok').click();
    await page.locator('.sv-coach__skip').click();
    await page.evaluate(() =>
      (window as unknown as { __sorvaneStrip: { handle: { ownCats: OwnCats } } }).__sorvaneStrip.handle.ownCats.create(
        { pattern: 'tabby', color: 'ginger', white: 'some', eyes: 'green' },
        'Biscotti',
      ),
    );
    await page.mouse.move(5, 5);
    await page.hover('#strip canvas');
    await page.locator('.sv-nav__btn[data-panel="codex"]').click();
    await page.waitForSelector('.sv-codex__card.is-own');
    expect(await text(page, '.sv-codex__card.is-own .sv-codex__text')).toBe(
      'Wohnt hier. Von dir gestaltet: rot getigert mit weißer Brust.',
    );
    await shot(page, 'de-codex');
    await page.locator('.sv-codex__souvenirs').click();
    await page.locator('.sv-souv__card[data-souvenir="sardine_tin"]').click();
    expect(await text(page, '.sv-souv__detailText span')).toBe('Taucht vielleicht auf dem Fischmarkt auf.');
    await shot(page, 'de-shelf');
    expect(errors).toEqual([]);
    await page.close();
  });

  it('index.html?lang=de: the browser page hands the game German texts too', async () => {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    await page.clock.install({ time: WINTER_DAY });
    await page.goto(`${server.url}/index.html?lang=de`);
    // A browser page counts its own focus: the card says so, and that pausing lives in Settings.
    expect(await text(page, '.sv-firstrun__text')).toBe(de.messages['firstRun.web']!.replace(/<\/?em>/g, ''));
    await page.locator('.sv-firstrun__ok').click();
    await page.locator('.sv-coach__skip').click();
    // The greeting waits for the tour's dialogs to settle and for any cheer on screen
    // (it looks again every 6.5 s): two waits in a row on a loaded machine.
    await expect
      .poll(() => page.locator('.sv-toast__title').allTextContents(), { timeout: 30_000 })
      .toContain(de.content['season.winter.greeting.title']);
    await shot(page, 'de-index');
    await page.close();
  });

  it('?lang=ko: the root is marked for CJK and Korean draws with a real font', async () => {
    const { page, errors } = await openStripPage(browser, server.url, installFakeShell, '.sv-firstrun__ok', {
      query: '?lang=ko',
    });
    expect(
      await page.evaluate(() => [document.documentElement.lang, document.documentElement.classList.contains('sv-cjk')]),
    ).toEqual(['ko', true]);
    const title = ko.messages['firstRun.title']!;
    expect(await text(page, '.sv-firstrun__title')).toBe(title);
    expect(await drawsRealGlyphs(page, title.replace(/\s/g, ''))).toBe(true);
    await shot(page, 'ko-firstrun');
    expect(errors).toEqual([]);
    await page.close();
  });
});
