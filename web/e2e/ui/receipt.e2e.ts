// The welcome-back receipt, its picture and the gazette on the real strip page
// (built here into a temporary folder) in Chromium, with a stand-in for the
// desktop shell that keeps the save in local storage and answers
// "save_picture": a stored receipt shows (again after a reload), the share
// dialog copies and saves through the host, failures say so, Escape collects,
// and the history panel shares today's card and opens the gazette.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { localDayKey } from '../../src/game/rules/time';
import { weekWindow } from '../../src/game/rules/gazette';
import { animationsDone, buildAppSite, launchChromium, type FixtureSite } from '../support/browser';
import { saveWithReceipt } from '../support/saves';
import { decodePng } from '../../tests/support/png';
import { expectedArt, paperAround, screenArt } from '../support/pixelArt';

const SHOTS = process.env.SORVANE_SHOTS ?? '';

interface Call {
  command: string;
  args: Record<string, unknown>;
}

/** Runs in the page before its modules: a shell whose save survives reloads. */
function installFakeShell(seed: string): void {
  const w = window as unknown as { __calls: Call[]; __saveMode: string; __linkClicks: number };
  w.__calls = [];
  w.__saveMode = 'ok';
  w.__linkClicks = 0;
  const click = HTMLAnchorElement.prototype.click;
  HTMLAnchorElement.prototype.click = function (this: HTMLAnchorElement) {
    w.__linkClicks += 1;
    return click.call(this);
  };
  if (!localStorage.getItem('fake.save')) localStorage.setItem('fake.save', seed);
  (window as unknown as Record<string, unknown>).__SORVANE_SHELL__ = {
    async invoke(command: string, args?: Record<string, unknown>) {
      const copy = JSON.parse(JSON.stringify(args ?? {})) as Record<string, unknown>;
      w.__calls.push({ command, args: copy });
      if (command === 'host_work_area') return { x: 0, y: 0, w: 1920, h: 1040 };
      if (command === 'load_game') return JSON.parse(localStorage.getItem('fake.save')!);
      if (command === 'save_game') localStorage.setItem('fake.save', JSON.stringify((args as { save: unknown }).save));
      if (command === 'save_picture') {
        if (w.__saveMode === 'fail') throw 'cannot create /home/u/Pictures/x.png: No space left on device';
        return `${String(copy.name).replace(/\.png$/, '')} (1).png`;
      }
      if (command === 'steam_available') return false;
      return null;
    },
    async listen() {
      return () => {};
    },
  };
}

function seedSave(now: number): string {
  const save = saveWithReceipt(now);
  save.settings.trackingEnabled = true;
  return JSON.stringify(save);
}

describe('receipt, share dialog and gazette on the strip page', () => {
  let server: FixtureSite;
  let browser: Browser;
  let context: BrowserContext;
  let page: Page;
  const errors: string[] = [];
  const now = Date.now();

  const shot = async (name: string) => {
    if (SHOTS) await page.screenshot({ path: join(SHOTS, `receipt-${name}.png`) });
  };
  const calls = (command: string) =>
    page.evaluate((c) => (window as unknown as { __calls: Call[] }).__calls.filter((x) => x.command === c), command);
  const focused = () => page.evaluate(() => document.activeElement?.textContent ?? '');
  const status = () => page.locator('.sv-share__status').textContent();
  const storedSave = () => page.evaluate(() => JSON.parse(localStorage.getItem('fake.save')!) as Record<string, unknown>);

  beforeAll(async () => {
    if (SHOTS) mkdirSync(SHOTS, { recursive: true });
    server = await buildAppSite('receipt');
    browser = await launchChromium({ webgl: true });
    context = await browser.newContext({ viewport: { width: 612, height: 868 }, deviceScaleFactor: 1 });
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url });
    page = await context.newPage();
    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('console', (m) => m.type() === 'error' && !m.text().startsWith('Failed to load resource') && errors.push(m.text()));
    await page.addInitScript(installFakeShell, seedSave(now));
    await page.goto(`${server.url}/overlay.html`);
    await page.waitForSelector('.sv-receipt, .sv-start-failed', { timeout: 30_000 });
    await page.evaluate(() => document.fonts.ready);
  }, 120_000);

  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });

  it('a stored receipt shows with its head, greeting, new visitor, buttons and the gazette nudge; a reload shows it again', async () => {
    const check = async () => {
      expect(await page.locator('.sv-receipt__head').textContent()).toBe('DIZO & VEDORIDU');
      expect(await page.locator('.sv-receipt__greet').textContent()).toBe(
        'Welcome back. Boots and Latte stopped in while you worked.',
      );
      expect(await page.locator('.sv-receipt__row--new').textContent()).toBe('Latte(new!)');
      expect(await focused()).toBe('Collect gifts');
      expect(await page.locator('.sv-receipt__share').textContent()).toBe('Save receipt');
    };
    await check();
    expect(await page.locator('.sv-receipt__gazette').textContent()).toMatch(/^The Gazette is out: No\. \d+$/);
    await shot('receipt');
    await page.reload();
    await page.waitForSelector('.sv-receipt');
    await check();
  });

  it("the head reads DIZO & VEDORIDU on the screen in the app's pixel font, its Z no 2", async () => {
    // Read at rest: while the receipt rises, its whole box sits between device pixels.
    await animationsDone(page);
    const clip = paperAround((await page.locator('.sv-receipt__head svg').boundingBox())!);
    const rows = screenArt(decodePng(await page.screenshot({ clip })), 2, 'dark');
    expect(rows).toEqual(expectedArt('DIZO & VEDORIDU'));
  });

  it('"Save receipt" opens the share dialog: copy then save, no share, privacy line, focus trapped', async () => {
    await page.locator('.sv-receipt__share').click();
    await page.waitForSelector('.sv-share');
    expect(await page.locator('.sv-share__btn').allTextContents()).toEqual(['Copy image', 'Save PNG']);
    expect(await page.locator('#sv-share-title').textContent()).toBe('Your café receipt');
    expect(await status()).toBe('Only counts and cats are on it.');
    expect(await focused()).toBe('Copy image');
    const seen: string[] = [];
    for (let i = 0; i < 4; i++) {
      await page.keyboard.press('Tab');
      seen.push(await focused());
    }
    expect(seen).toEqual(['Save PNG', '✕', 'Copy image', 'Save PNG']);
    await page.keyboard.press('Shift+Tab');
    expect(await focused()).toBe('Copy image');
    await shot('share');
  });

  it('copying puts a 1080 × 1352 PNG on the clipboard', async () => {
    await page.locator('.sv-share__btn', { hasText: 'Copy image' }).click();
    await expect.poll(status).toBe('Copied. Paste it into a post or a chat.');
    const png = await page.evaluate(async () => {
      const [item] = await navigator.clipboard.read();
      const blob = await item!.getType('image/png');
      return Array.from(new Uint8Array(await blob.arrayBuffer()));
    });
    const img = decodePng(Buffer.from(png));
    expect([img.w, img.h]).toEqual([1080, 1352]);
  });

  it('"Save PNG" goes through the host and names what it wrote; the same card saves the same pixels; a failure says so', async () => {
    await page.locator('.sv-share__btn', { hasText: 'Save PNG' }).click();
    const name = `sorvane-receipt-${localDayKey(now - 60_000)}`;
    await expect.poll(status).toBe(`Saved as ${name} (1).png.`);
    const [first] = await calls('save_picture');
    expect(first!.args.name).toBe(`${name}.png`);
    const card = Buffer.from(String(first!.args.data), 'base64');
    if (SHOTS) writeFileSync(join(SHOTS, 'receipt-card-full.png'), card);
    const img = decodePng(card);
    expect([img.w, img.h]).toEqual([1080, 1352]);
    expect(await page.evaluate(() => (window as unknown as { __linkClicks: number }).__linkClicks)).toBe(0);

    await page.evaluate(() => ((window as unknown as { __saveMode: string }).__saveMode = 'fail'));
    await page.locator('.sv-share__btn', { hasText: 'Save PNG' }).click();
    await expect.poll(status).toBe('Couldn’t save here. Try Copy image.');
    expect(errors.some((e) => e.startsWith('[share] save failed'))).toBe(true);
    errors.splice(0);
    await page.evaluate(() => ((window as unknown as { __saveMode: string }).__saveMode = 'ok'));

    // Closing and opening again draws the card anew: the same pixels.
    await page.mouse.click(5, 5);
    await page.waitForSelector('.sv-share', { state: 'detached' });
    expect(await focused()).toBe('Save receipt');
    await page.locator('.sv-receipt__share').click();
    await page.locator('.sv-share__btn', { hasText: 'Save PNG' }).click();
    await expect.poll(async () => (await calls('save_picture')).length).toBe(3);
    const again = (await calls('save_picture'))[2]!;
    expect(again.args.data).toBe(first!.args.data);
    await page.keyboard.press('Escape');
    await page.waitForSelector('.sv-share', { state: 'detached' });
    expect(await page.locator('.sv-receipt').count()).toBe(1);
  });

  it('Escape collects the receipt like the button', async () => {
    await page.locator('.sv-receipt__collect').focus();
    await page.keyboard.press('Escape');
    await page.waitForSelector('.sv-receipt', { state: 'detached' });
    await expect.poll(async () => 'pendingReceipt' in (await storedSave()), { timeout: 15_000 }).toBe(false);
  });

  it('the history panel shares today’s card and opens the gazette, marking its week seen', async () => {
    await page.keyboard.press('h');
    await page.waitForSelector('.sv-hist');
    await page.locator('.sv-hist__share').click();
    await page.waitForSelector('.sv-share');
    expect(await page.locator('#sv-share-title').textContent()).toBe('Your café receipt');
    await page.locator('.sv-share__x').click();
    await page.waitForSelector('.sv-share', { state: 'detached' });
    const paper = page.locator('.sv-hist__paper');
    expect(await paper.textContent()).toMatch(/This week’s paper ·\u00a0No\. \d+ is out/);
    await paper.click();
    await page.waitForSelector('.sv-share');
    expect(await page.locator('#sv-share-title').textContent()).toMatch(/^The Gazette, No\. \d+$/);
    await shot('gazette');
    await page.locator('.sv-share__btn', { hasText: 'Save PNG' }).click();
    const week = weekWindow(now, -1).key;
    await expect.poll(status).toBe(`Saved as sorvane-gazette-${week} (1).png.`);
    const saved = (await calls('save_picture')).at(-1)!;
    const bytes = Buffer.from(String(saved.args.data), 'base64');
    if (SHOTS) writeFileSync(join(SHOTS, 'receipt-gazette-full.png'), bytes);
    const img = decodePng(bytes);
    expect([img.w, img.h]).toEqual([1080, 2160]);
    await expect
      .poll(async () => ((await storedSave()).gazette as { seen?: string } | undefined)?.seen, { timeout: 15_000 })
      .toBe(week);
    await page.keyboard.press('Escape');
    expect(errors).toEqual([]);
  });
});
