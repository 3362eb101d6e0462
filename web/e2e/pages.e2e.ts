import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchChromium, serveStatic, type StaticServer } from './support/browser';

describe('built pages', () => {
  let browser: Browser;
  let server: StaticServer;
  beforeAll(async () => {
    server = await serveStatic();
    browser = await launchChromium();
  });
  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });

  it.each(['index', 'overlay', 'iso'])('%s.html loads its module without errors', async (page) => {
    const tab = await browser.newPage();
    const errors: string[] = [];
    tab.on('pageerror', (e) => errors.push(String(e)));
    await tab.goto(`${server.url}/${page}.html`);
    // Each page draws its café (or the diorama) on a canvas of its own.
    const ready = page === 'overlay' ? '#strip canvas' : page === 'iso' ? '#stage canvas' : '#app canvas';
    await tab.waitForSelector(ready, { state: 'attached' });
    expect(errors).toEqual([]);
    await tab.close();
  });
});
