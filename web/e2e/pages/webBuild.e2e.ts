// The plain web build in Chromium: two builds served one after the other from
// the same address. The first visit installs the worker, which keeps the play
// page's files and not the desktop pages', and shows no bar; the second
// build's worker takes over the open page, which offers one "New version" bar
// and can still load a part of its own build that it had not fetched; a tap
// reloads into the new build, the old build's files go, and the new build
// then starts offline.
import { mkdtemp, readdir } from 'node:fs/promises';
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

/** A web-mode build of the pages whose play page and Japanese texts carry `mark`, so the two builds differ. */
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
        transform: (code, id) => (id.endsWith('/i18n/tables/ja.ts') ? `${code}\n;globalThis.svLazyMark = '${mark}';\n` : null),
      },
    ],
  });
  return dir;
}

/** The build's file in assets/ whose name starts with `stem` and a dash. */
async function asset(dir: string, stem: string): Promise<string> {
  const name = (await readdir(join(dir, 'assets'))).find((file) => file.startsWith(`${stem}-`) && file.endsWith('.js'));
  if (!name) throw new Error(`no ${stem} chunk in ${dir}`);
  return `assets/${name}`;
}

/** The files the worker's caches hold, by cache (the list of retired caches left out). */
const cached = (tab: Page) =>
  tab.evaluate(async () => {
    const kept: Record<string, string[]> = {};
    for (const key of await caches.keys()) {
      if (!/^sorvane-[0-9a-f]{16}$/.test(key)) continue;
      kept[key] = (await (await caches.open(key)).keys()).map((request) => new URL(request.url).pathname);
    }
    return kept;
  });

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
    // It keeps what the play page loads, lazily too, and none of the desktop pages' own files.
    const [firstCache, ...others] = Object.entries(await cached(tab));
    expect(others).toEqual([]);
    const firstFiles = firstCache![1];
    for (const stem of ['index', 'room', 'mount', 'pocket', 'ja']) expect(firstFiles).toContain(`/${await asset(first, stem)}`);
    for (const stem of ['overlay', 'iso']) expect(firstFiles).not.toContain(`/${await asset(first, stem)}`);
    expect(firstFiles.filter((file) => file.endsWith('.html'))).toEqual(['/index.html']);
    const oldTexts = await asset(first, 'ja');
    expect(oldTexts).not.toBe(await asset(second, 'ja'));

    // The next build goes up; the page looks for it (as on a return after half an hour).
    root = second;
    await tab.evaluate(async () => (await navigator.serviceWorker.getRegistration())!.update());
    const bar = tab.getByRole('button', { name: en['swRegister.updateBar'], exact: true });
    await bar.waitFor();
    expect(await bars.count()).toBe(1);
    expect(await mark(tab)).toBe('first');
    await tab.screenshot({ path: join(shotsDir(), 'update-bar.png') });
    // The page still runs the first build, whose Japanese texts the server no
    // longer has: once the worker that took over has settled in (the page
    // changes hands before that), it still hands them out.
    await tab.waitForFunction(async () => (await navigator.serviceWorker.getRegistration())?.active?.state === 'activated');
    // The browser's own cache may still hold the file from the first
    // worker's download; it drops such files when it likes, so it is emptied
    // here to see what the worker alone keeps.
    await (await tab.context().newCDPSession(tab)).send('Network.clearBrowserCache');
    // (As text: the test runner rewrites an import() written here.)
    const lazyMark = await tab.evaluate(`import('/${oldTexts}').then(() => globalThis.svLazyMark)`);
    expect(lazyMark).toBe('first');

    await Promise.all([tab.waitForEvent('load'), press(tab, bar)]);
    await started(tab);
    expect(await mark(tab)).toBe('second');
    await twoFrames(tab);
    expect(await bars.count()).toBe(0);
    // No page runs the first build any more: its files go.
    await expect.poll(async () => Object.keys(await cached(tab)), { timeout: 20_000 }).not.toContain(firstCache![0]);
    expect(Object.keys(await cached(tab))).toHaveLength(1);

    // The network goes away: the kept pages still start the café.
    root = null;
    await tab.reload();
    await started(tab);
    expect(await mark(tab)).toBe('second');
  });
});
