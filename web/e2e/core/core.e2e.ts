// The client core in Chromium: a page that loads only the core (built by
// Vite into a temporary folder, as the real pages are), served from its own
// origin.
import { readdir } from 'node:fs/promises';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { buildFixtureSite, launchChromium, type FixtureSite } from '../support/browser';

const PAGE = '/e2e/core/fixtures/core.html';

let server: FixtureSite;
let out: string;
let browser: Browser;

beforeAll(async () => {
  server = await buildFixtureSite({ core: PAGE }, 'core');
  out = server.dir;
  browser = await launchChromium();
}, 120_000);

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

async function open(query = '', setup?: (page: Page) => Promise<void>): Promise<Page> {
  const page = await browser.newPage({ viewport: { width: 600, height: 800 } });
  await setup?.(page);
  await page.goto(`${server.url}${PAGE}${query}`);
  await page.waitForSelector('#app[data-ready="1"]', { state: 'attached' });
  return page;
}

const rootVar = (page: Page, name: string): Promise<string> =>
  page.evaluate((n) => getComputedStyle(document.documentElement).getPropertyValue(n).trim(), name);

describe('fonts', () => {
  it('bundles exactly the four Latin faces and our pixel letters for both pixel weights', async () => {
    const fonts = (await readdir(join(out, 'assets'))).filter((f) => /\.(woff2?|ttf|otf)$/.test(f));
    expect(fonts.map((f) => f.replace(/-[\w-]{8}\.(woff2|otf)$/, '')).sort()).toEqual([
      'nunito-latin-600-normal',
      'nunito-latin-700-normal',
      'pixel-letters-500',
      'pixel-letters-600',
      'pixelify-sans-latin-500-normal',
      'pixelify-sans-latin-600-normal',
    ]);
  });

  it('loads every face from the page origin', async () => {
    const requested: string[] = [];
    const page = await open('', async (p) => {
      p.on('request', (r) => {
        if (r.resourceType() === 'font') requested.push(r.url());
      });
    });
    const faces = await page.evaluate(async () => {
      // The letters' faces load only for text that holds a B, C or 5.
      await document.fonts.load("500 12px 'Pixelify Sans'", 'B');
      await document.fonts.load("600 12px 'Pixelify Sans'", 'C5');
      await document.fonts.ready;
      return [...document.fonts].map((f) => `${f.family} ${f.weight} ${f.display} ${f.status} ${f.unicodeRange}`).sort();
    });
    expect(faces).toEqual([
      'Nunito 600 swap loaded U+0-10FFFF',
      'Nunito 700 swap loaded U+0-10FFFF',
      'Pixelify Sans 500 block loaded U+0-10FFFF',
      'Pixelify Sans 500 block loaded U+35, U+42-43',
      'Pixelify Sans 600 block loaded U+0-10FFFF',
      'Pixelify Sans 600 block loaded U+35, U+42-43',
    ]);
    expect(requested).toHaveLength(6);
    for (const url of requested) expect(url.startsWith(`${server.url}/assets/`)).toBe(true);
    await page.close();
  });
});

describe('error boundary', () => {
  it('logs two uncaught errors, shows one notice and removes it after 6 s', async () => {
    const logged: string[] = [];
    const page = await open('', async (p) => {
      await p.clock.install();
      p.on('console', (m) => {
        if (m.type() === 'error' && m.text().startsWith('[sorvane]')) logged.push(m.text());
      });
    });
    // Held still from here: on a busy machine the polls below take real seconds that would count towards the 6 s.
    await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
    for (const message of ['first <b>bold</b>', 'second', 'ResizeObserver loop completed with undelivered notifications.']) {
      await page.addScriptTag({ content: `throw new Error(${JSON.stringify(message)});` });
    }
    await expect.poll(() => logged.length).toBe(2);
    expect(logged[0]).toMatch(/^\[sorvane\] uncaught error: /);
    const notices = page.locator('.sv-hiccup');
    await expect.poll(() => notices.count()).toBe(1);
    expect(await notices.getAttribute('role')).toBe('status');
    expect(await notices.textContent()).toBe('Something hiccuped. Your café is safe; if anything looks off, reload.');
    await page.clock.runFor(5_900);
    expect(await notices.count()).toBe(1);
    await page.clock.runFor(200);
    expect(await notices.count()).toBe(0);
    await page.addScriptTag({ content: 'Promise.reject({ code: 5 });' });
    await expect.poll(() => logged.length).toBe(3);
    expect(logged[2]).toMatch(/^\[sorvane\] unhandled rejection: /);
    expect(await notices.count()).toBe(0);
    await page.close();
  });
});

describe('theme', () => {
  it('switches colours for a dark scheme, keeping the bean and status colours', async () => {
    const page = await open('', (p) => p.emulateMedia({ colorScheme: 'dark' }));
    expect(await rootVar(page, '--surface')).toBe('#2e2226');
    expect(await rootVar(page, '--on-surface')).toBe('#f6e7c8');
    expect(await rootVar(page, '--primary')).toBe('#f5c66b');
    expect(await rootVar(page, '--bean')).toBe('#8a5a30');
    expect(await rootVar(page, '--success')).toBe('#6fae5a');
    expect(await page.evaluate(() => getComputedStyle(document.body).backgroundColor)).toBe('rgba(0, 0, 0, 0)');
    await page.close();
  });

  it('marks Korean and gives it the CJK stack and whole-word wrapping', async () => {
    const page = await open('?lang=ko');
    expect(await page.evaluate(() => document.documentElement.outerHTML.slice(0, 34))).toBe('<html lang="ko" class="sv-cjk"><he');
    expect(await rootVar(page, '--font-body')).toMatch(/^"Nunito", "Apple SD Gothic Neo"/);
    const body = await page.evaluate(() => {
      const s = getComputedStyle(document.body);
      return [s.wordBreak, s.lineBreak, s.overflowWrap];
    });
    expect(body).toEqual(['keep-all', 'strict', 'break-word']);
    await page.close();
  });

  it('uses Latin stacks and no wrapping rules in English, pixelated canvases everywhere', async () => {
    const page = await open('?lang=en');
    expect(await rootVar(page, '--font-body')).toBe('"Nunito", system-ui, sans-serif');
    const got = await page.evaluate(() => {
      const canvas = document.body.appendChild(document.createElement('canvas'));
      const s = getComputedStyle(document.body);
      return [s.wordBreak, s.overflowWrap, getComputedStyle(canvas).imageRendering];
    });
    expect(got).toEqual(['normal', 'normal', 'pixelated']);
    await page.close();
  });
});

describe('update bar', () => {
  it('sits above a bottom panel in the lower part of the viewport', async () => {
    const page = await open();
    const bottoms = await page.evaluate(async () => {
      const core = (window as unknown as { __core: { showUpdateBar(): HTMLElement | null } }).__core;
      const frame = () => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
      const bar = core.showUpdateBar()!;
      const second = core.showUpdateBar();
      const first = bar.style.bottom;
      const drawer = document.createElement('div');
      drawer.className = 'sv-build-wrap';
      drawer.style.cssText = 'position:fixed;left:0;right:0;top:500px;height:300px';
      document.body.append(drawer);
      await frame();
      const withDrawer = bar.style.bottom;
      drawer.style.top = '200px';
      await frame();
      return [first, withDrawer, bar.style.bottom, second === null, bar.textContent];
    });
    expect(bottoms).toEqual(['12px', '308px', '12px', true, 'New version ·\u00a0Tap to refresh']);
    await page.close();
  });
});
