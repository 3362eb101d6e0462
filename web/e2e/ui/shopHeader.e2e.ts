// The shop drawer's own "Style" and "Cats" buttons on the strip page in
// Chromium, pressed with the pointer: each opens its panel where the player
// can see and use it, takes the drawer away, and the navigation marks it.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openStrip, type StripPage } from '../support/strip';
import { shotsDir } from '../support/scratch';

const SHOTS = shotsDir();

/** The element the pointer would reach at the centre of the first match, is it that element or inside it? */
function reachable(page: Page, selector: string): Promise<boolean> {
  return page.evaluate((sel) => {
    const el = document.querySelector(sel);
    if (!el) return false;
    const r = el.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return !!hit && (hit === el || el.contains(hit));
  }, selector);
}

describe("the shop drawer's header buttons", () => {
  let strip: StripPage;
  let page: Page;

  const openShop = async () => {
    await page.mouse.move(5, 5);
    await page.hover('#strip > canvas');
    await page.locator('.sv-nav__btn[data-panel="build"]').click();
    await page.waitForSelector('.sv-build-wrap');
  };
  const active = () => page.locator('.sv-nav__btn[aria-pressed="true"]').getAttribute('data-panel');
  const shot = (name: string) => page.screenshot({ path: join(SHOTS, `shop-header-${name}.png`) });

  beforeAll(async () => {
    mkdirSync(SHOTS, { recursive: true });
    strip = await openStrip();
    page = strip.page;
    await page.locator('.sv-firstrun__ok').click();
    await page.locator('.sv-coach__skip').click();
  }, 120_000);

  afterAll(async () => {
    await strip?.close();
  });

  it('"Cats" in the header opens the codex in reach, closes the drawer and marks Cats', async () => {
    await openShop();
    const cats = page.locator('.sv-build__head .sv-build__link', { hasText: /^Cats$/ });
    await cats.click();
    await page.waitForSelector('.sv-codex-wrap .sv-codex');
    await page.waitForSelector('.sv-build-wrap', { state: 'detached', timeout: 5_000 });
    expect(await reachable(page, '.sv-codex__title')).toBe(true);
    expect(await active()).toBe('codex');
    await shot('cats');
    await page.keyboard.press('Escape');
    await page.waitForSelector('.sv-codex-wrap', { state: 'detached' });
  });

  it('"Style" in the header opens the style panel and closes the drawer', async () => {
    await openShop();
    await page.locator('.sv-build__head .sv-build__link', { hasText: /^Style$/ }).click();
    await page.waitForSelector('.sv-style-wrap');
    await page.waitForSelector('.sv-build-wrap', { state: 'detached', timeout: 5_000 });
    expect(await active()).toBe('style');
    await shot('style');
  });
});
