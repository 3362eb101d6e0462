// The plain web build in Chromium: two builds served one after the other from
// the same address. The first visit installs the worker and shows no bar; the
// second build's worker takes over the open page, which offers one "New
// version" bar; a tap reloads into the new build, which then starts offline.
import { mkdtemp } from 'node:fs/promises';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { build } from 'vite';
import type { Browser, Page } from 'playwright-core';
import { launchChromium, press, serveStatic, twoFrames, WEB, type StaticServer } from '../support/browser';
import { scratchDir, shotsDir } from '../support/scratch';
import { en } from '../../src/core/i18n/tables/en';

const scratch = scratchDir();
let server: StaticServer | null = null;
let browser: Browser | null = null;

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

/** A web-mode build of the pages whose play page carries `mark`, so the two builds differ. */
async function webBuild(mark: string): Promise<string> {
  const dir = await mkdtemp(join(scratch, `${mark}-`));
  await build({
    root: WEB,
    configFile: join(WEB, 'vite.config.ts'),
    mode: 'web',
    logLevel: 'warn',
    build: { outDir: dir, emptyOutDir: true },
    plugins: [
      {
        name: 'test-build-mark',
        transformIndexHtml: (html) => html.replace('</head>', `<meta name="sv-build" content="${mark}"></head>`),
      },
    ],
  });
  return dir;
}

const mark = (tab: Page) => tab.evaluate(() => document.querySelector('meta[name="sv-build"]')?.getAttribute('content'));
const started = (tab: Page) => tab.waitForFunction(() => window.__sorvane?.game);

describe('the web build', () => {
  it('brings one update bar when a new build takes over, reloads into it, and starts offline', async () => {
    const [first, second] = [await webBuild('first'), await webBuild('second')];
    let root: string | null = first;
    server = await serveStatic(() => root);
    browser = await launchChromium({ webgl: true });
    const tab = await (await browser.newContext({ viewport: { width: 1366, height: 768 }, locale: 'en-US' })).newPage();
    tab.setDefaultTimeout(20_000);
    const bars = tab.locator('.sv-update');

    await tab.goto(`${server.url}/index.html`);
    await started(tab);
    // The first worker takes the page as it installs: a first visit, no bar.
    await tab.waitForFunction(() => navigator.serviceWorker.controller !== null);
    await twoFrames(tab);
    expect(await bars.count()).toBe(0);
    // Back again: the page starts under the worker.
    await tab.reload();
    await started(tab);
    expect(await tab.evaluate(() => navigator.serviceWorker.controller !== null)).toBe(true);

    // The next build goes up; the page looks for it (as on a return after half an hour).
    root = second;
    await tab.evaluate(async () => (await navigator.serviceWorker.getRegistration())!.update());
    const bar = tab.getByRole('button', { name: en['swRegister.updateBar'], exact: true });
    await bar.waitFor();
    expect(await bars.count()).toBe(1);
    expect(await mark(tab)).toBe('first');
    await tab.screenshot({ path: join(shotsDir(), 'update-bar.png') });

    await Promise.all([tab.waitForEvent('load'), press(tab, bar)]);
    await started(tab);
    expect(await mark(tab)).toBe('second');
    await twoFrames(tab);
    expect(await bars.count()).toBe(0);

    // The network goes away: the kept pages still start the café.
    root = null;
    await tab.reload();
    await started(tab);
    expect(await mark(tab)).toBe('second');
  });
});
