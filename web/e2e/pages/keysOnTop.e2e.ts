// What a player's key, click or tap does where the player looks, on the
// browser pages: the turn hint names the way the piece now stands; a
// shortcut opens its panel on top of the one open, and Escape closes what is
// seen; the bean history's purchases can be read on a landscape phone; with
// Larger text the drawer leaves the menu free.
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import type { BrowserContextOptions, Page } from 'playwright-core';
import { phone, press, seedSave, tap, twoFrames, useStaticSiteAndBrowser } from '../support/browser';
import { navFaults } from '../support/panelFaults';
import { cafeSeenNow } from '../support/saves';
import { shotsDir } from '../support/scratch';

const LANDSCAPE: BrowserContextOptions = { ...phone(390, 844), viewport: { width: 844, height: 390 } };

/** A grown café past its first run, with a bookshelf beside the starter chair and a long ledger. */
function grownCafe(edit: (save: ReturnType<typeof cafeSeenNow>) => void = () => {}): string {
  const now = Date.now();
  const save = cafeSeenNow(3, now);
  save.beans = 900;
  save.cafe.size = 16;
  save.cafe.placed.push({ uid: 'shelf', defId: 'bookshelf', gx: 8, gy: 1, flip: false });
  save.ownedFurniture.bookshelf = 1;
  save.transactions.entries = Array.from({ length: 40 }, (_, i) => ({
    ts: new Date(now - (i + 1) * 3_600_000).toISOString(),
    kind: 'buy' as const,
    label: i % 2 ? 'chair' : 'cushion',
    amount: -(10 + i),
  }));
  edit(save);
  return JSON.stringify(save);
}

/** Which of the panels that cover the café are open, topmost first, as the player sees them. */
function panelsOnTop(): string[] {
  const wraps = {
    shop: '.sv-build-wrap',
    codex: '.sv-codex-wrap:not(.sv-coat-wrap, .sv-souv-wrap)',
    history: '.sv-hist-wrap',
    style: '.sv-style-wrap',
  };
  const open = Object.entries(wraps).filter(([, s]) => document.querySelector(s));
  const seen = open.filter(([, s]) => {
    const r = document.querySelector(s)!.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + Math.min(r.height / 2, 40));
    return hit?.closest(s) !== null;
  });
  return [...seen.map(([name]) => name), ...open.filter((o) => !seen.includes(o)).map(([name]) => `${name} (hidden)`)];
}

describe('keys, clicks and taps act where the player looks', () => {
  const site = useStaticSiteAndBrowser();

  async function open(path: string, options: BrowserContextOptions, save: string, locale = 'en'): Promise<Page> {
    const ctx = await site.browser.newContext(options);
    const tab = await ctx.newPage();
    await seedSave(tab, save);
    await tab.addInitScript((l) => localStorage.setItem('sorvane.locale', l), locale);
    await tab.goto(`${site.server.url}${path}`);
    await tab.waitForFunction(() => window.__sorvane?.game);
    await tab.evaluate(() => document.fonts.ready);
    return tab;
  }

  it('R and the Turn button name the way the piece now faces, for a piece drawn either way round', async () => {
    const tab = await open('/index.html', { viewport: { width: 1280, height: 800 } }, grownCafe());
    await press(tab, tab.locator('.sv-nav button[data-panel="build"]'));
    await tab.locator('.sv-build-wrap').waitFor({ state: 'visible' });
    const hint = tab.locator('.sv-build__hint');
    const select = (uid: string) =>
      tab.evaluate((u) => (window.__sorvane!.game as { room: { selectItem(u: string): void } }).room.selectItem(u), uid);
    const said: Record<string, string[]> = {};
    for (const uid of ['shelf', 'starter-chair']) {
      await select(uid);
      said[uid] = [];
      for (let turn = 0; turn < 4; turn++) {
        const before = await hint.textContent();
        if (turn % 2) await press(tab, tab.locator('.sv-build__foot button', { hasText: 'Turn' }));
        else await tab.keyboard.press('r');
        await expect.poll(() => hint.textContent()).not.toBe(before);
        said[uid].push((await hint.textContent())!.trim());
      }
    }
    // From facing 0 each turn steps 3, 2, 1, 0. The shelf's books look down
    // to the left when it stands as drawn; the chair's seat looks down to the right.
    expect(said).toEqual({
      shelf: ['Facing left, away from you', 'Facing right, away from you', 'Facing right, toward you', 'Facing left, toward you'],
      'starter-chair': [
        'Facing right, away from you',
        'Facing left, away from you',
        'Facing left, toward you',
        'Facing right, toward you',
      ],
    });
    await tab.context().close();
  });

  it('a shortcut opens its panel on top of the open one, and Escape closes the one in view', async () => {
    const tab = await open('/index.html', { viewport: { width: 1280, height: 800 } }, grownCafe());
    await expect.poll(() => tab.locator('.sv-peek.is-open').count(), { timeout: 15_000 }).toBe(1);
    const seen: Record<string, string[]> = {};
    for (const [first, second] of [
      ['s', 'c'],
      ['c', 'h'],
      ['c', 'w'],
      ['h', 's'],
    ] as const) {
      await tab.keyboard.press(first);
      await tab.keyboard.press(second);
      await twoFrames(tab);
      seen[`${first} then ${second}`] = await tab.evaluate(panelsOnTop);
      await tab.keyboard.press('Escape');
      await twoFrames(tab);
      seen[`${first} then ${second}, Escape`] = await tab.evaluate(panelsOnTop);
      for (let i = 0; i < 3; i++) await tab.keyboard.press('Escape');
      await expect.poll(() => tab.evaluate(panelsOnTop)).toEqual([]);
    }
    expect(seen).toEqual({
      's then c': ['codex'],
      's then c, Escape': [],
      'c then h': ['history'],
      'c then h, Escape': [],
      'c then w': ['shop'],
      'c then w, Escape': [],
      'h then s': ['shop'],
      'h then s, Escape': [],
    });
    // Escape gives focus back to what had it, after H as after any other key.
    const back: Record<string, string | null> = {};
    for (const key of ['h', 'c', '?']) {
      await tab.locator('.sv-nav button[data-panel="style"]').focus();
      await tab.keyboard.press(key);
      await expect.poll(() => tab.evaluate(() => document.activeElement?.closest('.sv-nav') === null)).toBe(true);
      await tab.keyboard.press('Escape');
      back[key] = await tab.evaluate(() => document.activeElement?.getAttribute('data-panel') ?? null);
    }
    expect(back).toEqual({ h: 'style', c: 'style', '?': 'style' });
    await tab.context().close();
  });

  it.each([
    ['a tap on a landscape phone', 'touch'],
    ['H at 1280 × 800', 'key'],
  ] as const)('the bean history opened by %s shows rows of its purchase list', async (_how, by) => {
    const desk = by === 'key';
    const tab = desk
      ? await open('/index.html', { viewport: { width: 1280, height: 800 } }, grownCafe())
      : await open(
          '/index.html?pocket=1&view=full',
          LANDSCAPE,
          grownCafe((s) => (s.cafe.size = 6)),
        );
    if (desk) {
      await expect.poll(() => tab.locator('.sv-peek.is-open').count(), { timeout: 15_000 }).toBe(1);
      await tab.keyboard.press('h');
    } else {
      const history = tab.locator('.sv-peek.is-open .sv-peek__btn--history');
      await history.waitFor({ state: 'visible' });
      await tap(tab, history);
    }
    const list = tab.locator('.sv-hist__list');
    await list.waitFor({ state: 'visible' });
    await twoFrames(tab);
    // The player scrolls the panel to the list; the rows then in view count.
    const view = await list.evaluate((l) => {
      l.scrollIntoView({ block: 'nearest' });
      const r = l.getBoundingClientRect();
      const rows = [...l.querySelectorAll('li')].filter((li) => {
        const b = li.getBoundingClientRect();
        return b.top >= Math.max(r.top, 0) - 0.5 && b.bottom <= Math.min(r.bottom, innerHeight) + 0.5;
      });
      return { height: l.clientHeight, rows: rows.length };
    });
    if (!desk) await tab.screenshot({ path: join(shotsDir(), 'history-landscape-844x390.png') });
    // A window with room shows the whole 180 px; a short one keeps at least 64 px.
    if (desk) expect(view.height).toBe(180);
    else expect(view.height).toBeGreaterThanOrEqual(64);
    expect(view.rows).toBeGreaterThanOrEqual(2);
    await tab.context().close();
  });

  it.each([
    [1024, 768],
    [1280, 800],
    [1440, 900],
  ] as const)('with Larger text at %i × %i the drawer leaves the menu free on every tab', async (width, height) => {
    const tab = await open(
      '/index.html',
      { viewport: { width, height } },
      grownCafe((s) => (s.settings.largeText = true)),
    );
    await expect.poll(() => tab.locator('.sv-peek.is-open').count(), { timeout: 15_000 }).toBe(1);
    const covered: Record<string, string[]> = {};
    for (const panel of ['build', 'wardrobe', 'settings']) {
      await press(tab, tab.locator(`.sv-nav button[data-panel="${panel}"]`));
      await tab.locator('.sv-build-wrap').waitFor({ state: 'visible' });
      // The drawer sizes itself over a few frames; what it settles on counts.
      await expect
        .poll(() => tab.evaluate(navFaults))
        .toEqual([])
        .catch(() => {});
      const faults = await tab.evaluate(navFaults);
      if (faults.length > 0) covered[panel] = faults;
    }
    await tab.screenshot({ path: join(shotsDir(), `larger-text-${width}x${height}.png`) });
    expect(covered).toEqual({});
    await tab.context().close();
  });
});
