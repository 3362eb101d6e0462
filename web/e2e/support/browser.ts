// Debian's Chromium driven by playwright-core, and a static server for the
// built client. Never lets a tool fetch a browser of its own.
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve } from 'node:path';
import { build } from 'vite';
import type { AddressInfo } from 'node:net';
import { chromium, type Browser, type BrowserContextOptions, type Locator, type Page } from 'playwright-core';
import { afterAll, beforeAll, expect } from 'vitest';
import { animationsOver, livedThrough, viewSettled } from './pageWaits';

export const DIST = resolve(import.meta.dirname, '../../dist');

const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.woff2': 'font/woff2',
  '.otf': 'font/otf',
  '.png': 'image/png',
  '.json': 'application/json',
};

export const WEB = resolve(import.meta.dirname, '../..');

/** A phone's browser context: a touch screen of width × height CSS pixels at three device pixels each. */
export function phone(width: number, height: number): BrowserContextOptions {
  return { viewport: { width, height }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
}

/**
 * A call the page makes "at once" (not on a later timer) arrives well inside
 * this; the bound is loose because a loaded test machine can stall the page
 * for a second or more.
 */
export const SENT_PROMPTLY_MS = 5000;

/** Debian's Chromium: no test lets a tool download a browser. */
export const CHROMIUM = '/usr/bin/chromium';

// There is no GPU here: `webgl` asks for SwiftShader so pixi gets WebGL.
export async function launchChromium(options: { webgl?: boolean } = {}): Promise<Browser> {
  return chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: [
      ...(options.webgl ? ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'] : []),
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

/**
 * The strip page of a served build at 612 × 868, ratio 1, with a stand-in
 * shell installed before its modules; waits for `ready` and the fonts.
 */
export async function openStripPage(
  browser: Browser,
  url: string,
  installShell: () => void,
  ready: string,
  options: { query?: string; prepare?: (page: Page) => Promise<void> } = {},
): Promise<{ page: Page; errors: string[] }> {
  const page = await browser.newPage({ viewport: { width: 612, height: 868 }, deviceScaleFactor: 1 });
  await options.prepare?.(page);
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => m.type() === 'error' && !m.text().startsWith('Failed to load resource') && errors.push(m.text()));
  await page.addInitScript(installShell);
  await page.goto(`${url}/overlay.html${options.query ?? ''}`);
  await page.waitForSelector(ready, { timeout: 30_000 });
  await page.evaluate(() => document.fonts.ready);
  return { page, errors };
}

export interface StaticServer {
  url: string;
  close(): Promise<void>;
}

/**
 * Vite names what it builds into assets/ by its content, so a host may let
 * browsers keep those for good: a page reloaded in a test then reuses its
 * scripts and their compiled code, as a player's browser does, instead of
 * fetching and compiling them anew each time (a fifth of a reload-heavy
 * file's processor time). Pages themselves are asked for every time.
 */
function cacheHeaders(path: string): Record<string, string> {
  return path.startsWith('/assets/') ? { 'cache-control': 'public, max-age=31536000, immutable' } : {};
}

// Serves `root` on 127.0.0.1 at a random port; unknown paths are 404. A
// function as `root` is asked at every request (one site after another); its
// null drops the connection, as a network that is down would.
export async function serveStatic(root: string | (() => string | null) = DIST): Promise<StaticServer> {
  const answer = async (req: IncomingMessage, res: ServerResponse): Promise<void> => {
    const path = decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname);
    const rel = normalize(path === '/' ? '/index.html' : path);
    const dir = typeof root === 'function' ? root() : root;
    if (dir === null) {
      req.socket.destroy();
      return;
    }
    const file = join(dir, rel);
    if (!file.startsWith(dir)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      res.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream', ...cacheHeaders(rel) });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  };
  const server: Server = createServer((req, res) => void answer(req, res));
  await new Promise<void>((ok) => server.listen(0, '127.0.0.1', ok));
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}`,
    close: () => new Promise((ok) => server.close(() => ok())),
  };
}

export interface FixtureSite extends StaticServer {
  dir: string;
}

/** Builds the app's own pages with its Vite configuration into a temporary folder and serves it. */
export async function buildAppSite(name = 'app'): Promise<FixtureSite> {
  const dir = await mkdtemp(join(tmpdir(), `sorvane-${name}-`));
  await build({
    root: WEB,
    configFile: join(WEB, 'vite.config.ts'),
    logLevel: 'warn',
    build: { outDir: dir, emptyOutDir: true },
  });
  return serveBuilt(dir);
}

/** Serves a built folder; closing also removes it. */
async function serveBuilt(dir: string): Promise<FixtureSite> {
  const server = await serveStatic(dir);
  return {
    dir,
    url: server.url,
    close: async () => {
      await server.close();
      await rm(dir, { recursive: true, force: true, maxRetries: 10 });
    },
  };
}

/**
 * Builds test pages (paths relative to web/, e.g. 'e2e/core/fixtures/core.html')
 * with Vite into a temporary folder, as the real pages are built, and serves it.
 */
export async function buildFixtureSite(pages: Record<string, string>, name = 'fixture'): Promise<FixtureSite> {
  const dir = await mkdtemp(join(tmpdir(), `sorvane-${name}-`));
  const input = Object.fromEntries(Object.entries(pages).map(([key, page]) => [key, join(WEB, page)]));
  await build({
    root: WEB,
    configFile: false,
    logLevel: 'warn',
    base: '/',
    build: {
      outDir: dir,
      emptyOutDir: true,
      assetsInlineLimit: 0,
      target: 'es2022',
      rollupOptions: { input },
      // A test page takes the renderer and the room in one file, and nobody
      // downloads it: its size is no warning's business.
      chunkSizeWarningLimit: 4096,
    },
  });
  return serveBuilt(dir);
}

/**
 * Runs in the page before any of its modules (pass to addInitScript with the
 * save): a desktop shell that answers the given save and a work area, and
 * ignores everything else.
 */
export function installSaveShell(save: unknown): void {
  window.__SORVANE_SHELL__ = {
    async invoke(command: string) {
      if (command === 'host_work_area') return { x: 0, y: 0, w: 1920, h: 1040 };
      if (command === 'load_game') return save;
      if (command === 'steam_available') return false;
      return null;
    },
    async listen() {
      return () => {};
    },
  };
}

/**
 * Stores the save `text` as the page's café before the tab's first load;
 * later loads in the same tab keep what the page stored since.
 */
export async function seedSave(tab: Page, text: string): Promise<void> {
  await tab.addInitScript((save) => {
    if (!sessionStorage.getItem('seeded')) {
      localStorage.setItem('sorvane.save', save);
      sessionStorage.setItem('seeded', '1');
    }
  }, text);
}

/** Clicks a control with the mouse at its centre, as a player would. */
export async function press(tab: Page, target: Locator): Promise<void> {
  await target.waitFor({ state: 'visible' });
  await target.scrollIntoViewIfNeeded();
  // Aim as a hand does, at the control as it shows: nothing sliding in over
  // it, and not moving away between the look and the click.
  let centre = { x: 0, y: 0 };
  await expect
    .poll(
      async () => {
        const box = (await target.boundingBox())!;
        centre = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
        return target.evaluate((control, { x, y }) => {
          const hit = document.elementFromPoint(x, y);
          return hit !== null && (hit === control || control.contains(hit));
        }, centre);
      },
      { message: 'the control is what the page finds at its centre' },
    )
    .toBe(true);
  await tab.mouse.click(centre.x, centre.y);
}

/**
 * Taps a control's centre on the touch screen once its box has stood still
 * for a moment, as a thumb aims at a button that has finished sliding in.
 */
export async function tap(tab: Page, target: Locator): Promise<void> {
  await target.waitFor({ state: 'visible' });
  await target.scrollIntoViewIfNeeded();
  let last = '';
  await expect
    .poll(
      async () => {
        const box = JSON.stringify(await target.boundingBox());
        const still = box === last && box !== 'null';
        last = box;
        return still;
      },
      { interval: 150 },
    )
    .toBe(true);
  const box = JSON.parse(last) as { x: number; y: number; width: number; height: number };
  await tab.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

/** Resolves after two animation frames of the page: what it changed before has been drawn. */
export async function twoFrames(tab: Page): Promise<void> {
  await tab.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))));
}

/** Resolves once `ms` of the page's own timers have run and it has drawn a frame after (`livedThrough`). */
export async function pageLivedThrough(tab: Page, ms: number): Promise<void> {
  await tab.evaluate(livedThrough, ms);
}

/** Resolves once the page has drawn `count` more animation frames: whatever runs on frames has had them. */
export async function framesDrawn(tab: Page, count: number): Promise<void> {
  await tab.evaluate(
    (count) =>
      new Promise((ok) => {
        let left = count;
        const next = () => (--left <= 0 ? ok(true) : requestAnimationFrame(next));
        requestAnimationFrame(next);
      }),
    count,
  );
}

/** Resolves once the page's slide-ins are over (`animationsOver`). */
export async function animationsDone(tab: Page): Promise<void> {
  await tab.evaluate(animationsOver);
}

/** Whether the view `selector` names has come to rest (`viewSettled`). */
export function placed(tab: Page, selector: string): Promise<boolean> {
  return tab.evaluate(viewSettled, selector);
}

/** The built site served and a Chromium (with WebGL unless asked not to), opened before a suite's tests and closed after them. */
export function useStaticSiteAndBrowser(options: { webgl?: boolean } = {}): {
  readonly server: StaticServer;
  readonly browser: Browser;
} {
  const suite = {} as { server: StaticServer; browser: Browser };
  beforeAll(async () => {
    suite.server = await serveStatic();
    suite.browser = await launchChromium({ webgl: options.webgl ?? true });
  });
  afterAll(async () => {
    await suite.browser?.close();
    await suite.server?.close();
  });
  return suite;
}
