// Every panel of the phone and browser pages where a player can use it: in a
// portrait and a landscape phone's pocket view and on the browser play page
// with a grown café, each panel lies wholly inside the window and the corner
// buttons cover none of its controls; the landscape peek bar keeps left of
// the café, which still zooms on a double tap.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import type { BrowserContextOptions, Page } from 'playwright-core';
import { phone, seedSave, twoFrames, useStaticSiteAndBrowser } from '../support/browser';
import { navFaults, panelFaults } from '../support/panelFaults';
import { cafeSeenNow } from '../support/saves';

const SHOTS = process.env.SORVANE_SHOTS ?? '';

const PORTRAIT = phone(390, 844);
const LANDSCAPE: BrowserContextOptions = { ...PORTRAIT, viewport: { width: 844, height: 390 } };

/** A café past its first run, grown to `size`, with a welcome-back receipt waiting when asked. */
function seededSave(size: number, receipt: boolean): string {
  const now = Date.now();
  // Seen just now: no welcome-back receipt of its own, and no founding toast
  // drifting over the café while it is measured.
  const save = cafeSeenNow(3, now);
  save.beans = 900;
  save.cafe.size = size as typeof save.cafe.size;
  save.cats.boots = { status: 'seen', visits: 3, bond: 2, outfit: {}, name: 'Boots' };
  if (receipt)
    save.pendingReceipt = {
      fromIso: new Date(now - 3 * 3_600_000).toISOString(),
      toIso: new Date(now - 60_000).toISOString(),
      focusSeconds: 7500,
      beans: 240,
      visitors: ['boots'],
      newCats: [],
      gifts: [],
    };
  return JSON.stringify(save);
}

/** A panel: how to open it, its outer element, and how to close it again. */
interface PanelCase {
  name: string;
  open(tab: Page): Promise<void>;
  wrap: string;
}

const toggle = (panel: string) => (tab: Page) =>
  tab.evaluate((p) => (window.__sorvane!.game as { togglePanel(p: string): void }).togglePanel(p), panel);

const PANELS: PanelCase[] = [
  { name: 'shop', open: toggle('build'), wrap: '.sv-build-wrap' },
  { name: 'wardrobe', open: toggle('wardrobe'), wrap: '.sv-build-wrap' },
  { name: 'more', open: toggle('settings'), wrap: '.sv-build-wrap' },
  { name: 'style', open: toggle('style'), wrap: '.sv-style-wrap' },
  { name: 'codex', open: toggle('codex'), wrap: '.sv-codex-wrap:not(.sv-coat-wrap, .sv-souv-wrap)' },
  { name: 'history', open: toggle('history'), wrap: '.sv-hist-wrap' },
  {
    name: 'coat designer',
    open: async (tab) => {
      await toggle('codex')(tab);
      await tab.getByRole('button', { name: 'Design your cat' }).click();
    },
    wrap: '.sv-coat-wrap',
  },
  {
    name: 'souvenir shelf',
    open: (tab) =>
      tab.evaluate(() => (window.__sorvane!.game as { errands: { codexShelf: { open(): void } } }).errands.codexShelf.open()),
    wrap: '.sv-souv-wrap',
  },
];

describe('panels on phone and browser pages', () => {
  const site = useStaticSiteAndBrowser();
  if (SHOTS) mkdirSync(SHOTS, { recursive: true });

  async function open(path: string, options: BrowserContextOptions, save: string): Promise<Page> {
    const ctx = await site.browser.newContext(options);
    const tab = await ctx.newPage();
    await seedSave(tab, save);
    await tab.goto(`${site.server.url}${path}`);
    await tab.waitForFunction(() => window.__sorvane?.game);
    await tab.evaluate(() => document.fonts.ready);
    return tab;
  }

  const closeAll = async (tab: Page) => {
    for (let i = 0; i < 4; i++) await tab.keyboard.press('Escape');
    await expect.poll(() => tab.locator('.pk.has-panel, .sv-build-wrap, .sv-codex-wrap, .sv-hist-wrap').count()).toBe(0);
  };

  async function checkPanels(tab: Page, label: string): Promise<Record<string, string[]>> {
    const found: Record<string, string[]> = {};
    for (const panel of PANELS) {
      await panel.open(tab);
      await tab.locator(panel.wrap).first().waitFor({ state: 'visible' });
      // Let the panel's own fitting and the page's re-layout settle.
      await twoFrames(tab);
      const faults = await tab.evaluate(panelFaults, panel.wrap);
      if (faults.length > 0) found[panel.name] = faults;
      if (SHOTS) await tab.screenshot({ path: join(SHOTS, `panel-${label}-${panel.name.replace(' ', '-')}.png`) });
      await closeAll(tab);
    }
    return found;
  }

  it.each([
    ['portrait', PORTRAIT],
    ['landscape', LANDSCAPE],
  ] as const)('pocket view, %s phone: every panel inside the window and clear of the corner buttons', async (label, options) => {
    const tab = await open('/index.html?pocket=1&view=full', options, seededSave(6, true));
    await tab.locator('.sv-receipt-wrap').waitFor({ state: 'visible' });
    const receipt = await tab.evaluate(panelFaults, '.sv-receipt-wrap');
    if (SHOTS) await tab.screenshot({ path: join(SHOTS, `panel-${label}-receipt.png`) });
    await closeAll(tab);
    expect({ receipt, ...(await checkPanels(tab, label)) }).toEqual({ receipt: [] });
    await tab.context().close();
  });

  it.each([
    ['360 × 800', { ...PORTRAIT, viewport: { width: 360, height: 800 } }],
    ['800 × 360', { ...PORTRAIT, viewport: { width: 800, height: 360 } }],
  ] as const)(
    'pocket view at %s: the welcome-back receipt lies inside the window, its Collect in reach',
    async (_label, options) => {
      const tab = await open('/index.html?pocket=1&view=full', options, seededSave(6, true));
      await tab.locator('.sv-receipt-wrap').waitFor({ state: 'visible' });
      await twoFrames(tab);
      expect(await tab.evaluate(panelFaults, '.sv-receipt-wrap')).toEqual([]);
      await tab.context().close();
    },
  );

  it('pocket view at 360 px: the bottom bar shows every label whole in the longer languages', async () => {
    const ctx = await site.browser.newContext({ ...PORTRAIT, viewport: { width: 360, height: 800 } });
    const tab = await ctx.newPage();
    await tab.addInitScript(
      (text) => {
        if (!localStorage.getItem('sorvane.save')) localStorage.setItem('sorvane.save', text);
      },
      seededSave(6, false),
    );
    const cut: Record<string, string[]> = {};
    for (const locale of ['pt-BR', 'fr', 'es-419', 'de']) {
      await tab.addInitScript((l) => localStorage.setItem('sorvane.locale', l), locale);
      await tab.goto(`${site.server.url}/index.html?pocket=1&view=full`);
      await tab.waitForFunction(() => window.__sorvane?.game);
      await tab.evaluate(() => document.fonts.ready);
      await tab
        .locator('.pk-nav')
        .waitFor({ state: 'visible' })
        .catch(async () => {
          throw new Error(
            `the bottom bar stays hidden under ${await tab.evaluate(() => document.querySelector('[role="dialog"]')?.className)}`,
          );
        });
      const labels = await tab.evaluate(() =>
        [...document.querySelectorAll<HTMLElement>('.pk-nav .sv-nav__label')]
          .filter((l) => l.scrollWidth > l.clientWidth + 0.5 || l.scrollHeight > l.clientHeight + 0.5)
          .map((l) => l.textContent ?? ''),
      );
      if (labels.length > 0) cut[locale] = labels;
    }
    expect(cut).toEqual({});
    await ctx.close();
  });

  it.each([
    ['a tap', PORTRAIT],
    ['a mouse click', { viewport: PORTRAIT.viewport }],
  ] as const)('pocket view: %s on the open peek bar’s History opens the bean history', async (_how, options) => {
    const tab = await open('/index.html?pocket=1&view=full', options, seededSave(6, false));
    const history = tab.locator('.sv-peek.is-open .sv-peek__btn--history');
    await history.waitFor({ state: 'visible' });
    const box = (await history.boundingBox())!;
    const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
    if (options === PORTRAIT) await tab.touchscreen.tap(x, y);
    else await tab.mouse.click(x, y);
    await tab.locator('.sv-hist-wrap').waitFor({ state: 'visible' });
    await tab.context().close();
  });

  it('pocket view: Larger text reaches the shop sheet, which stays full width and inside the window', async () => {
    const save = JSON.parse(seededSave(6, false)) as { settings: { largeText: boolean } };
    save.settings.largeText = true;
    const tab = await open('/index.html?pocket=1&view=full', PORTRAIT, JSON.stringify(save));
    await toggle('build')(tab);
    const name = tab.locator('.sv-build-wrap.is-sheet .sv-store__name').first();
    await name.waitFor({ state: 'visible' });
    const drawn = await name.evaluate((n) => n.getBoundingClientRect().height / (n as HTMLElement).offsetHeight);
    // offsetHeight is whole pixels: the ratio only comes near the 1.15 text scale.
    expect(drawn).toBeGreaterThan(1.1);
    const sheet = (await tab.locator('.sv-build-wrap').boundingBox())!;
    expect([Math.round(sheet.x), Math.round(sheet.width)]).toEqual([0, 390]);
    expect(await tab.evaluate(panelFaults, '.sv-build-wrap')).toEqual([]);
    await tab.context().close();
  });

  it('landscape pocket view: the peek bar keeps left of the café, and a double tap on the café zooms', async () => {
    const tab = await open('/index.html?pocket=1&view=full', LANDSCAPE, seededSave(6, false));
    // Closed, the bar only fades out: its place is kept and the café stays clear of it either way.
    const peek = tab.locator('.sv-peek');
    const canvas = tab.locator('.pk-host canvas');
    await expect
      .poll(async () => {
        const [bar, cafe] = [await peek.boundingBox(), await canvas.boundingBox()];
        return Math.ceil(bar!.x + bar!.width) <= Math.floor(cafe!.x);
      })
      .toBe(true);
    const cafe = (await canvas.boundingBox())!;
    const [x, y] = [cafe.x + cafe.width / 2, cafe.y + cafe.height / 2] as const;
    // A tap there reaches the café, not a bar or button over it.
    expect(await tab.evaluate(([x, y]) => document.elementFromPoint(x, y)?.tagName, [x, y] as const)).toBe('CANVAS');
    const cdp = await tab.context().newCDPSession(tab);
    const touch = (type: 'touchStart' | 'touchEnd') =>
      cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
    const steps = () => tab.evaluate(() => (window.__sorvane as { zoom: { steps(): number } }).zoom.steps());
    // Real touches; a loaded machine may stretch them past the double-tap window, so try a few times.
    // Each touch is answered once the page has handled it, and a double tap zooms as its second tap ends.
    for (let tries = 0; tries < 5 && (await steps()) === 0; tries++) {
      for (let i = 0; i < 2; i++) {
        await touch('touchStart');
        await touch('touchEnd');
      }
    }
    expect(await steps()).toBeGreaterThan(0);

    if (SHOTS) await tab.screenshot({ path: join(SHOTS, 'panel-landscape-zoomed.png') });
    await tab.context().close();
  });

  it.each([
    [1280, 800],
    [1366, 768],
    [1920, 1080],
  ] as const)(
    'play page at %i × %i with a 16 × 16 café: café, peek bar and menu on screen, every panel inside the window, the menu free',
    async (width, height) => {
      const tab = await open('/index.html', { viewport: { width, height } }, seededSave(16, false));
      const bar = tab.locator('.sv-peek');
      await expect
        .poll(() => tab.evaluate(() => document.querySelector('.sv-peek')!.className), { timeout: 15_000 })
        .toContain('is-open');
      const onScreen = (selector: string) =>
        tab.evaluate((s) => {
          const r = document.querySelector(s)!.getBoundingClientRect();
          return r.top >= 0 && r.left >= 0 && r.bottom <= innerHeight && r.right <= innerWidth && r.width > 0;
        }, selector);
      await expect.poll(() => onScreen('.pv-strip canvas')).toBe(true);
      expect(await bar.isVisible()).toBe(true);
      expect(await onScreen('.sv-peek')).toBe(true);
      expect(await onScreen('.sv-nav')).toBe(true);
      if (SHOTS) await tab.screenshot({ path: join(SHOTS, `panel-play-16-${width}.png`) });
      const found = await checkPanels(tab, `play-${width}`);
      // The menu stays free while each of the drawer's tabs and the codex is open.
      for (const panel of ['build', 'wardrobe', 'settings', 'codex']) {
        await toggle(panel)(tab);
        await twoFrames(tab);
        const covered = await tab.evaluate(navFaults);
        if (covered.length > 0) found[`menu with ${panel}`] = covered;
        await closeAll(tab);
      }
      expect(found).toEqual({});
      await tab.context().close();
    },
  );
});
