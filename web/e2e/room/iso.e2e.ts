// The diorama page built as shipped, in a real Chromium: the demo café with its
// cats, the title's frame rate and sleep state, edit mode with a real pointer
// (a drop, a refused spot with its reason, undo), and the size-6 and size-16
// rooms on screen.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { buildFixtureSite, launchChromium, type FixtureSite } from '../support/browser';
import { shotsDir } from '../support/scratch';

// The page's own declaration types window.room; only the test's list is added.
declare global {
  interface Window {
    rejected?: string[];
  }
}

const NONCE = 'Zm9yLXRoZS1kaW9yYW1h';
const POLICY = [
  "default-src 'self'",
  "connect-src 'self' data: blob:",
  "img-src 'self' data: blob:",
  `style-src 'self' 'unsafe-inline' 'nonce-${NONCE}'`,
  "worker-src 'self' blob:",
  "font-src 'self' data:",
  "script-src 'self'",
].join('; ');

describe('diorama page in Chromium', () => {
  let site: FixtureSite;
  let browser: Browser;
  let page: Page;
  const errors: string[] = [];

  beforeAll(async () => {
    site = await buildFixtureSite({ iso: 'iso.html' }, 'iso');
    browser = await launchChromium({ webgl: true });
    page = await browser.newPage({ viewport: { width: 1100, height: 1300 }, deviceScaleFactor: 1 });
    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('console', (m) => m.type() === 'error' && !m.text().startsWith('Failed to load resource') && errors.push(m.text()));
    page.on('response', (r) => r.status() >= 400 && errors.push(`${r.status()} ${r.url()}`));
    // Served as the desktop host serves it: a fresh nonce in place of the
    // placeholder and the page policy, under which only that style applies.
    await page.route('**/iso.html', async (route) => {
      const res = await route.fetch();
      const body = (await res.text()).replace('__SORVANE_STYLE_NONCE__', NONCE);
      await route.fulfill({ response: res, body, headers: { ...res.headers(), 'content-security-policy': POLICY } });
    });
    await page.goto(`${site.url}/iso.html`);
    await page.waitForFunction(() => (document.getElementById('status')?.textContent ?? '').includes('items'));
    await page.evaluate(() => {
      window.rejected = [];
      window.room!.on('rejected', (reason) => window.rejected!.push(String(reason)));
    });
  });

  afterAll(async () => {
    await browser?.close();
    await site?.close();
  });

  /** The page point of a room pixel. */
  const client = (x: number, y: number) => page.evaluate(([x, y]) => window.room!.clientPoint(x!, y!), [x, y]);
  const tileClient = async (gx: number, gy: number, z = 0) => {
    const p = await page.evaluate(([a, b, c]) => window.room!.tilePoint(a!, b!, c!), [gx, gy, z]);
    return client(p.x, p.y);
  };

  it('shows 18 demo pieces and 2 cats in the status line, and no errors', async () => {
    await expect.poll(() => page.locator('#status').textContent()).toMatch(/^18 items · 2 cats/);
    const html = await (await fetch(`${site.url}/iso.html`)).text();
    expect(html.match(/<style\b[^>]*>/g)).toEqual(['<style nonce="__SORVANE_STYLE_NONCE__">']);
    expect(await page.evaluate(() => document.querySelectorAll('style').length)).toBe(1);
    // The nonce admitted the page's own style: its colours are on the body.
    expect(await page.evaluate(() => getComputedStyle(document.body).backgroundColor)).toBe('rgb(74, 90, 102)');
    expect(errors).toEqual([]);
  });

  it('puts the frame rate and ticking or asleep in the title', async () => {
    await expect.poll(() => page.title()).toMatch(/^iso · \d+ fps · (ticking|asleep)$/);
  });

  const canvasSize = () =>
    page.evaluate(() => [document.querySelector('canvas')!.width, document.querySelector('canvas')!.height]);

  it('size-6 room on screen at scale 3', async () => {
    await expect.poll(canvasSize).toEqual([204 * 3, 186 * 3]);
    const shot = await page.locator('#stage canvas').screenshot();
    writeFileSync(join(shotsDir(), 'iso-6.png'), shot);
    expect(await canvasSize()).toEqual([204 * 3, 186 * 3]);
    expect(shot.length).toBeGreaterThan(1000);
  });

  it('edit mode: a real pointer places a piece, a blocked spot is refused with its reason and the ghost stays, undo restores', async () => {
    await page.getByRole('button', { name: 'edit mode' }).click();
    expect(await page.evaluate(() => window.room!.editMode)).toBe(true);
    const before = await page.evaluate(() => window.room!.getPlaced());

    // A chair onto the table's tile: refused as "overlap", the ghost stays up.
    await page.getByRole('button', { name: 'chair', exact: true }).click();
    const onTable = await tileClient(3.5, 4.5);
    await page.mouse.move(onTable.x, onTable.y);
    await page.mouse.down();
    await page.mouse.up();
    expect(await page.evaluate(() => window.rejected)).toEqual(['overlap']);
    expect(await page.evaluate(() => window.room!.placing)).toBe(true);
    expect(await page.locator('#status').textContent()).toContain('rejected: overlap');
    expect(await page.evaluate(() => window.room!.getPlaced().length)).toBe(before.length);

    // An open tile takes it.
    const open = await tileClient(4.5, 2.5);
    await page.mouse.move(open.x, open.y);
    await page.mouse.down();
    await page.mouse.up();
    const after = await page.evaluate(() => window.room!.getPlaced());
    expect(after).toHaveLength(before.length + 1);
    expect(after.at(-1)).toMatchObject({ defId: 'chair', gx: 4, gy: 2 });
    expect(await page.locator('#status').textContent()).toMatch(/placed: chair @ 4,2/);
    writeFileSync(join(shotsDir(), 'iso-edit.png'), await page.locator('#stage canvas').screenshot());

    await page.keyboard.press('Control+z');
    expect(await page.evaluate(() => window.room!.getPlaced())).toEqual(before);
  });

  it('edit mode: dragging a piece moves it; a drag onto another piece is refused and undo puts the move back', async () => {
    const before = await page.evaluate(() => window.room!.getPlaced());
    const chair = before.find((p) => p.uid === 'chair')!;
    expect(chair).toMatchObject({ gx: 4, gy: 4 });
    const from = await tileClient(4.5, 4.5, 12);
    const to = await tileClient(4.5, 2.5, 12);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move((from.x + to.x) / 2, (from.y + to.y) / 2, { steps: 4 });
    await page.mouse.move(to.x, to.y, { steps: 4 });
    await page.mouse.up();
    const moved = await page.evaluate(() => window.room!.getPlaced().find((p) => p.uid === 'chair'));
    expect(moved).toMatchObject({ gx: 4, gy: 2 });
    expect(await page.locator('#status').textContent()).toMatch(/moved: chair @ 4,2/);

    // Onto the table: refused, the chair stays where it was.
    const start = await tileClient(4.5, 2.5, 12);
    const table = await tileClient(3.5, 4.5, 12);
    await page.evaluate(() => (window.rejected = []));
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    await page.mouse.move(table.x, table.y, { steps: 6 });
    await page.mouse.up();
    expect(await page.evaluate(() => window.rejected)).toEqual(['overlap']);
    expect(await page.evaluate(() => window.room!.getPlaced().find((p) => p.uid === 'chair'))).toMatchObject({ gx: 4, gy: 2 });

    await page.keyboard.press('Control+z');
    expect(await page.evaluate(() => window.room!.getPlaced())).toEqual(before);
  });

  it('"cat at door" three times brings cats 2, 3 and 4', async () => {
    const door = page.getByRole('button', { name: 'cat at door' });
    for (let i = 0; i < 3; i++) await door.click();
    await expect.poll(() => page.locator('#status').textContent()).toMatch(/^18 items · 5 cats/);
    const ids = await page.evaluate(() => window.cats!.map((c) => c.id));
    expect(ids.slice(2).map((id) => id.split('-').pop())).toEqual(['2', '3', '4']);
  });

  it('cats held idle: the stage draws only the ticks that turn a frame, and every frame lasts its time', async () => {
    const got = await page.evaluate(async () => {
      const stage = window.stage!;
      const cats = window.cats!;
      for (const c of cats) c.setForced('idle');
      const renderer = stage.app.renderer;
      const render = renderer.render.bind(renderer);
      let renders = 0;
      renderer.render = ((...args: Parameters<typeof render>) => (renders++, render(...args))) as typeof render;
      // Stage time, summed from the ticks, so a slow machine cannot blur the frame times.
      let clock = 0;
      let longestTick = 0;
      let turnTicks = 0;
      const shown = new Map<string, unknown>();
      const turns = new Map<string, Array<{ at: number; frame: number }>>();
      const inside = (c: (typeof cats)[number]) => c as unknown as { sprite: { texture: unknown }; frame: number };
      const sprite = (c: (typeof cats)[number]) => inside(c).sprite.texture;
      const off = stage.onTick((ms) => {
        clock += ms;
        longestTick = Math.max(longestTick, ms);
        let turned = false;
        for (const c of cats) {
          if (shown.has(c.id) && shown.get(c.id) !== sprite(c)) {
            turns.set(c.id, [...(turns.get(c.id) ?? []), { at: clock, frame: inside(c).frame }]);
            turned = true;
          }
          shown.set(c.id, sprite(c));
        }
        if (turned) turnTicks++;
      });
      const start = renders;
      const enough = () => cats.every((c) => (turns.get(c.id)?.length ?? 0) >= 7);
      for (let waited = 0; !enough() && waited < 20_000; waited += 100) await new Promise((ok) => setTimeout(ok, 100));
      off();
      renderer.render = render;
      for (const c of cats) c.setForced(null);
      const idle = cats.map((c) => c.sheet.clips.get('idle')!.durations);
      return { renders: renders - start, turnTicks, longestTick, turns: cats.map((c) => turns.get(c.id) ?? []), idle };
    });
    expect(got.turns.every((t) => t.length >= 7)).toBe(true);
    // One render per tick that turned a frame (and one for the held pose), none for the ticks between.
    expect(got.renders).toBeGreaterThan(0);
    expect(got.renders).toBeLessThanOrEqual(got.turnTicks + got.turns.length);
    // From a cat's first turn to its last, the frames shown in between ran their durations, to within one tick.
    got.turns.forEach((t, i) => {
      const durations = got.idle[i]!;
      let expected = 0;
      for (let k = 0; k + 1 < t.length; k++)
        for (let f = t[k]!.frame; f !== t[k + 1]!.frame; f = (f + 1) % durations.length) expected += durations[f]!;
      expect(Math.abs(t.at(-1)!.at - t[0]!.at - expected)).toBeLessThanOrEqual(got.longestTick + 1);
    });
  });

  it('the stage sleeps once nothing moves: no cats left, no effects running', async () => {
    await page.evaluate(() => {
      for (const c of window.cats!) window.room!.removeCat(c.id);
    });
    await expect.poll(() => page.title(), { timeout: 15_000 }).toMatch(/ · asleep$/);
    expect(await page.evaluate(() => window.stage!.running)).toBe(false);

    // A bean pop and a cheer wake it; it sleeps again when they are over.
    await page.evaluate(() => {
      window.room!.popBeans(12);
      window.room!.sparkle();
      window.room!.cheerItem('table');
    });
    expect(await page.evaluate(() => window.stage!.running)).toBe(true);
    // Two frames in, the effects are on the canvas for the picture.
    await page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))));
    writeFileSync(join(shotsDir(), 'iso-fx.png'), await page.locator('#stage canvas').screenshot());
    await expect.poll(() => page.evaluate(() => window.stage!.running), { timeout: 5000 }).toBe(false);

    for (const [i, c] of (await page.evaluate(() => window.cats!.map((c) => c.id))).entries()) {
      await page.evaluate(
        ([id, n]) => {
          const cat = window.cats!.find((k) => k.id === id)!;
          window.room!.addCat(cat as never, { enter: n === 0 ? 'spawn' : 'door' });
        },
        [c, i] as const,
      );
    }
  });

  it('size-16 room on screen, every piece kept', async () => {
    await page.getByRole('button', { name: 'edit mode' }).click();
    await page.getByRole('button', { name: '16', exact: true }).click();
    await expect.poll(() => page.locator('#status').textContent()).toMatch(/^18 items · 5 cats/);
    expect(await page.evaluate(() => window.room!.size)).toBe(16);
    await expect.poll(canvasSize).toEqual([524 * 3, 346 * 3]);
    const shot = await page.locator('#stage canvas').screenshot();
    writeFileSync(join(shotsDir(), 'iso-16.png'), shot);
    expect(await canvasSize()).toEqual([524 * 3, 346 * 3]);
    expect(shot.length).toBeGreaterThan(1000);
    expect(errors).toEqual([]);
  });
});
