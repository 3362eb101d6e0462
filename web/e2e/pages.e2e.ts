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
    // The strip page holds the café's own host element instead of the placeholder,
    // and the diorama page its stage.
    const ready = page === 'overlay' ? '#strip canvas' : page === 'iso' ? '#stage canvas' : `#app[data-page="${page}"]`;
    await tab.waitForSelector(ready, { state: 'attached' });
    expect(errors).toEqual([]);
    await tab.close();
  });
});
