// A cat's name plate at the strip window's left, right and top edges: it
// stays inside the window with its text whole, and inside the shape the
// window is cut to, so no part of it is cut away. A toast over a grown café,
// wider and taller than the window, shows whole at both strip sizes.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { installSaveShell, useStaticSiteAndBrowser } from '../support/browser';
import { cafeSeenNow, grownCafe } from '../support/saves';

interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** Stands the resident cat still on a floor tile and returns its picture's middle in page pixels. */
function placeCat([gx, gy, z]: [number, number, number]): { x: number; y: number } {
  const strip = window.__sorvaneStrip!;
  const { room, actors } = strip.handle!;
  const actor = actors.get('mochi')!;
  const n = room.size - 1;
  const p = room.tilePoint(gx * n, gy * n, z);
  actor.placeAt(Math.round(p.x), Math.round(p.y), 1);
  strip.stage!.repaint();
  const b = actor.view.getBounds();
  const canvas = strip.stage!.canvas.getBoundingClientRect();
  const k = canvas.width / strip.stage!.canvas.width;
  return { x: canvas.left + (b.x + b.width / 2) * k, y: canvas.top + (b.y + b.height / 2) * k };
}

/** The shown name plate, its text's full width, and the shape the window is cut to (page pixels at ratio 1). */
function plateAndShape(): { plate: Box; textWidth: number; shape: Box[] } {
  const el = document.querySelector('.sv-tooltip.is-visible')!;
  const r = el.getBoundingClientRect();
  const mask = window.__sorvaneStrip!.sender!.current!;
  return { plate: { x: r.x, y: r.y, w: r.width, h: r.height }, textWidth: el.scrollWidth, shape: mask.shape ?? mask.rects };
}

/** Whether every whole pixel of the box lies in the union of the rectangles. */
function covered(box: Box, rects: Box[]): boolean {
  for (let y = Math.ceil(box.y); y < Math.floor(box.y + box.h); y++)
    for (let x = Math.ceil(box.x); x < Math.floor(box.x + box.w); x++)
      if (!rects.some((r) => x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h)) return false;
  return true;
}

describe('name plates and toasts at the strip window edges', () => {
  const site = useStaticSiteAndBrowser();

  it('stays whole inside the window and its cut at the left, right and top', async () => {
    const save = cafeSeenNow(5);
    // The room fills the window, so a cat at the room's top stands at the window's top.
    const page: Page = await site.browser.newPage({ viewport: { width: 612, height: 560 }, deviceScaleFactor: 1 });
    await page.addInitScript(installSaveShell, JSON.parse(JSON.stringify(save)));
    await page.goto(`${site.server.url}/overlay.html`);
    await page.waitForFunction(() => window.__sorvaneStrip?.sender?.current && window.__sorvaneStrip.handle?.actors.get('mochi'));
    await page.evaluate(() => window.__sorvaneStrip!.handle!.setSuspended(true));
    // The floor's left and right corners, and high up over its back corner
    // (a cat perched at the top of the back wall), as fractions of the room's side and a height.
    const spots: Record<string, [number, number, number]> = { left: [0, 1, 0], right: [1, 0, 0], top: [0, 0, 60] };
    for (const [edge, spot] of Object.entries(spots)) {
      await page.mouse.move(1, 1);
      await page.waitForSelector('.sv-tooltip.is-visible', { state: 'hidden' });
      const at = await page.evaluate(placeCat, spot);
      await page.mouse.move(at.x, at.y, { steps: 4 });
      await page.waitForSelector('.sv-tooltip.is-visible');
      await expect
        .poll(
          async () => {
            const { plate, textWidth, shape } = await page.evaluate(plateAndShape);
            return {
              inside: plate.x >= 0 && plate.y >= 0 && plate.x + plate.w <= 612 && plate.y + plate.h <= 560,
              whole: textWidth <= Math.ceil(plate.w),
              inCut: covered(plate, shape),
            };
          },
          { message: edge },
        )
        .toEqual({ inside: true, whole: true, inCut: true });
    }
    await page.close();
  });

  it.each([
    [408, 682],
    [612, 868],
  ])('a toast over a 16 × 16 café lies wholly inside the %i × %i window', async (width, height) => {
    // No receipt in the way: the founding toast shows as soon as the café is up.
    const save = grownCafe();
    delete save.pendingReceipt;
    const page: Page = await site.browser.newPage({ viewport: { width, height }, deviceScaleFactor: 1 });
    await page.addInitScript(installSaveShell, JSON.parse(JSON.stringify(save)));
    await page.goto(`${site.server.url}/overlay.html`);
    const toast = page.locator('.sv-toasts > .sv-grow--cheer');
    await toast.waitFor({ state: 'visible', timeout: 30_000 });
    const box = (await toast.boundingBox())!;
    expect({ left: box.x, top: box.y, right: box.x + box.width, bottom: box.y + box.height }).toEqual({
      left: expect.toSatisfy((v: number) => v >= 0),
      top: expect.toSatisfy((v: number) => v >= 0),
      right: expect.toSatisfy((v: number) => v <= width),
      bottom: expect.toSatisfy((v: number) => v <= height),
    });
    await page.close();
  });
});
