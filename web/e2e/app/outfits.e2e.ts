// The built strip page in Chromium, with a save whose resident cat wears a
// beret in a chosen colour: the hat's own picture is on the stage, pinned to
// the cat's head, and its colours show in a screenshot there; a colour
// chosen later re-dresses the cat.
import { readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { newSave } from '../../src/game/save';
import { installSaveShell, useStaticSiteAndBrowser, WEB } from '../support/browser';
import { decodePng } from '../../tests/support/png';
import { shotsDir } from '../support/scratch';

interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

describe('outfits on the strip page', () => {
  const site = useStaticSiteAndBrowser();
  const errors: string[] = [];

  it('the resident cat wears its sky beret on its head', async () => {
    const save = newSave(Date.now());
    save.progress.firstRunSeen = true;
    save.ownedOutfits = ['beret'];
    save.cats.mochi = { ...save.cats.mochi!, outfit: { head: 'beret' }, outfitColors: { beret: 'sky' } };

    const page: Page = await site.browser.newPage({ viewport: { width: 612, height: 868 }, deviceScaleFactor: 1 });
    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
    await page.addInitScript(installSaveShell, JSON.parse(JSON.stringify(save)));
    await page.goto(`${site.server.url}/overlay.html`);
    await page.waitForFunction(
      () => {
        const hat = window.__sorvaneStrip?.handle?.actors.get('mochi')?.outfitLayer.spriteOf('head');
        return !!hat && hat.visible && hat.texture.width > 1;
      },
      undefined,
      { timeout: 20_000 },
    );
    expect(await page.evaluate(() => window.__sorvaneStrip?.error ?? null)).toBeNull();

    // Still the cat in one pose, so the screenshot shows what was measured.
    await page.evaluate(() => window.__sorvaneStrip!.handle!.setSuspended(true));
    const found = await page.evaluate(() => {
      const actor = window.__sorvaneStrip!.handle!.actors.get('mochi')!;
      const hat = actor.outfitLayer.spriteOf('head')!;
      const box = (b: { x: number; y: number; width: number; height: number }) => ({ x: b.x, y: b.y, w: b.width, h: b.height });
      const canvas = document.querySelector('#strip canvas')!.getBoundingClientRect();
      return {
        hat: box(hat.getBounds()),
        size: { w: hat.texture.width, h: hat.texture.height },
        mirrored: hat.scale.x < 0,
        cat: box(actor.view.children[1]!.getBounds()),
        canvas: { x: canvas.x, y: canvas.y },
        scale: window.__sorvaneStrip!.stage!.size.scale,
      };
    });
    const hat: Box = found.hat;
    const cat: Box = found.cat;
    expect(found.size).toEqual({ w: 9, h: 5 });
    expect(hat.w).toBe(9 * found.scale);
    // On the head: inside the cat's width, its brim no lower than the upper 60 % of the cat's picture.
    expect(hat.x).toBeGreaterThanOrEqual(cat.x);
    expect(hat.x + hat.w).toBeLessThanOrEqual(cat.x + cat.w);
    expect(hat.y + hat.h).toBeGreaterThan(cat.y);
    expect(hat.y + hat.h).toBeLessThanOrEqual(cat.y + cat.h * 0.6);

    const shot = await page.screenshot();
    writeFileSync(join(shotsDir(), 'strip-outfit-e2e.png'), shot);
    const img = decodePng(shot);
    const beret = decodePng(readFileSync(resolve(WEB, '../assets/outfits/beret--sky.png')));
    // Every opaque pixel of the picture, scaled up (mirrored for a cat facing left), in its own colour.
    let opaque = 0;
    let matching = 0;
    for (let y = 0; y < beret.h; y++)
      for (let x = 0; x < beret.w; x++) {
        if (beret.alpha(x, y) < 255) continue;
        opaque++;
        const px = found.mirrored ? beret.w - 1 - x : x;
        const sx = Math.round(found.canvas.x + hat.x + (px + 0.5) * found.scale);
        const sy = Math.round(found.canvas.y + hat.y + (y + 0.5) * found.scale);
        if (img.px(sx, sy).join() === beret.px(x, y).join()) matching++;
      }
    expect(opaque).toBeGreaterThan(10);
    expect(matching).toBe(opaque);

    // A colour chosen later re-dresses the cat on stage.
    const recoloured = await page.evaluate(() => {
      const handle = window.__sorvaneStrip!.handle!;
      const before = handle.actors.get('mochi')!.outfitLayer.spriteOf('head');
      handle.engine.setOutfitColor('mochi', 'beret', 'charcoal');
      const layer = handle.actors.get('mochi')!.outfitLayer;
      return { spec: layer.current, replaced: layer.spriteOf('head') !== before };
    });
    expect(recoloured).toEqual({ spec: { head: 'beret:charcoal' }, replaced: true });
    expect(errors).toEqual([]);
    await page.close();
  });
});
