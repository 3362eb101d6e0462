// The play page inside a hosted-app platform (a stand-in on the page's global
// object): the newer of the local and the hosted café is played, the hosted
// copy is written at start and before a move reloads the page, and the
// storage notice speaks only when neither the browser nor the platform can
// keep the café.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { seedSave, twoFrames, useStaticSiteAndBrowser } from '../support/browser';
import { encodeCafeCode } from '../../src/game/persistence/cafeCode';
import { newSave } from '../../src/game/save';
import { en } from '../../src/core/i18n/tables/en';

const T = Date.UTC(2026, 2, 2, 9);

function cafe(beans: number, focusSeconds: number): string {
  const save = newSave(T);
  save.beans = beans;
  save.lifetime.focusSeconds = focusSeconds;
  save.lifetime.beansEarned = beans;
  save.progress.firstRunSeen = true;
  return JSON.stringify(save);
}

function record(json: string) {
  const save = JSON.parse(json) as { lifetime: { focusSeconds: number }; lastSeenAt: string };
  return {
    format: 1,
    json,
    focusSeconds: save.lifetime.focusSeconds,
    lastSeenAt: save.lastSeenAt,
    savedAt: new Date(T).toISOString(),
  };
}

interface Platform {
  /** The signed-in user's id; empty: nobody signed in, so no document. */
  user: string;
  /** The stored record, or null for none. */
  remote: ReturnType<typeof record> | null;
  /** The platform's services fail to start. */
  broken?: boolean;
}

interface Logged {
  op: 'get' | 'set';
  path: string;
  page: string;
  beans?: number;
}

/**
 * The platform's stand-in, installed before the page's modules. Its writes
 * land a moment after they are asked for, as over a network, and are logged
 * in session storage so a reload keeps the record.
 */
function installPlatform(p: Platform): void {
  const page = Math.random().toString(36).slice(2);
  const log = (entry: Record<string, unknown>): void => {
    const all = JSON.parse(sessionStorage.getItem('hosted.log') ?? '[]') as unknown[];
    all.push({ ...entry, page });
    sessionStorage.setItem('hosted.log', JSON.stringify(all));
  };
  Object.assign(window, {
    __hostedPage: page,
    __HOSTED_APP__: {
      async use(name: string) {
        if (p.broken) throw Object.assign(new Error('services down'), { code: 'unavailable' });
        if (name === 'user') return { id: async () => p.user };
        if (name !== 'db') return null;
        return {
          doc: (path: string) => ({
            async get() {
              log({ op: 'get', path });
              return { exists: p.remote !== null, data: () => p.remote };
            },
            async set(rec: { json: string }) {
              await new Promise((ok) => setTimeout(ok, 50));
              log({ op: 'set', path, beans: (JSON.parse(rec.json) as { beans: number }).beans });
            },
          }),
        };
      },
    },
  });
}

const BLOCK_STORAGE = `
Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('The operation is insecure.', 'SecurityError'); } });
Object.defineProperty(window, 'indexedDB', { value: undefined });`;

const DOC = 'data/users/u-1/sorvane-save';

describe('the hosted per-user copy', () => {
  const site = useStaticSiteAndBrowser();

  async function open(platform: Platform | null, o: { local?: string; blocked?: boolean; hash?: string } = {}): Promise<Page> {
    const ctx = await site.browser.newContext({ viewport: { width: 1366, height: 768 }, locale: 'en-US' });
    const tab = await ctx.newPage();
    tab.on('pageerror', (err) => console.error('[page]', err));
    if (o.blocked) await tab.addInitScript(BLOCK_STORAGE);
    if (o.local) await seedSave(tab, o.local);
    if (platform) await tab.addInitScript(installPlatform, platform);
    await tab.goto(`${site.server.url}/index.html${o.hash ?? ''}`);
    await tab.waitForFunction(() => window.__sorvane?.game);
    return tab;
  }
  const beans = (tab: Page) => tab.evaluate(() => (window.__sorvane!.engine as { save: { beans: number } }).save.beans);
  const logged = (tab: Page) => tab.evaluate(() => JSON.parse(sessionStorage.getItem('hosted.log') ?? '[]') as Logged[]);
  const storedBeans = (tab: Page) =>
    tab.evaluate(() => (JSON.parse(localStorage.getItem('sorvane.save') ?? 'null') as { beans: number } | null)?.beans);

  it('plays the hosted café when it has more focus, and keeps it in the browser too', async () => {
    const tab = await open({ user: 'u-1', remote: record(cafe(777, 7200)) }, { local: cafe(12, 60) });
    expect(await beans(tab)).toBe(777);
    await expect.poll(() => storedBeans(tab)).toBe(777);
    expect((await logged(tab)).filter((e) => e.op === 'get').map((e) => e.path)).toEqual([DOC]);
    await tab.context().close();
  });

  it('keeps the local café when it has more focus and writes it to the document on the first request', async () => {
    const tab = await open({ user: 'u-1', remote: record(cafe(3, 60)) }, { local: cafe(500, 9000) });
    expect(await beans(tab)).toBe(500);
    await expect
      .poll(async () => (await logged(tab)).filter((e) => e.op === 'set'))
      .toEqual([expect.objectContaining({ path: DOC, beans: 500 })]);
    await tab.context().close();
  });

  it('writes the arriving café of a move before the page reloads', async () => {
    const code = await encodeCafeCode(JSON.parse(cafe(900, 4000)) as ReturnType<typeof newSave>);
    const tab = await open({ user: 'u-1', remote: null }, { local: cafe(40, 600), hash: `#move=${encodeURIComponent(code)}` });
    const first = await tab.evaluate(() => (window as unknown as { __hostedPage: string }).__hostedPage);
    // The café here has progress: the link asks before it replaces it.
    const replace = tab.getByRole('button', { name: en['moveCafe.replace'], exact: true });
    await replace.waitFor();
    await Promise.all([tab.waitForEvent('load'), replace.click()]);
    await tab.waitForFunction(() => window.__sorvane?.game);
    expect(await beans(tab)).toBe(900);
    // The page that moved wrote the arriving café itself: the reload waited for it.
    expect((await logged(tab)).filter((e) => e.op === 'set' && e.page === first).map((e) => e.beans)).toContain(900);
    await tab.context().close();
  });

  it.each([
    ['a document opened, which keeps the café: no notice', { user: 'u-1', remote: null }, false],
    ['nobody signed in, so no document: the notice', { user: '', remote: null }, true],
    ['the platform failing to start: the notice', { user: 'u-1', remote: null, broken: true }, true],
    ['no platform at all: the notice', null, true],
  ] as const)('with page storage blocked, %s', async (_name, platform, shown) => {
    const tab = await open(platform, { blocked: true });
    expect(await tab.evaluate(() => (window.__sorvane!.game as { backend: { kind: string } }).backend.kind)).toBe('memory');
    // The notice is put up while the game starts, before the page hands out its game.
    await twoFrames(tab);
    expect(await tab.locator('.sv-store-note').count()).toBe(shown ? 1 : 0);
    await tab.context().close();
  });
});
