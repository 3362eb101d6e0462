// The day's intention is the game's to record, whatever is on screen: a focus
// stretch that meets it while the shop, or the welcome-back receipt, stays
// open records it at once; the cheer waits until the panel closes.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { press, seedSave, useStaticSiteAndBrowser } from '../support/browser';
import { cafeSeenNow, saveWithReceipt } from '../support/saves';
import { en } from '../../src/core/i18n/tables/en';
import type { SaveData } from '../../src/game/save';

interface Played {
  save: { intentionMetDay?: string; progress: { dayKey: string; todayFocusSeconds: number } };
}

describe('the daily intention', () => {
  const site = useStaticSiteAndBrowser();

  /**
   * A zone whose clock reads about noon now: the half hour of focus the test
   * adds moves the page's clock on, and must not carry it past midnight into
   * a new day, as it would from 23:30.
   */
  function zoneAtNoon(): string {
    const east = 12 - new Date().getUTCHours();
    return east === 0 ? 'Etc/GMT' : `Etc/GMT${east > 0 ? '-' : '+'}${Math.abs(east)}`;
  }

  async function open(save: SaveData): Promise<Page> {
    const ctx = await site.browser.newContext({
      viewport: { width: 1366, height: 768 },
      locale: 'en-US',
      timezoneId: zoneAtNoon(),
    });
    const tab = await ctx.newPage();
    tab.setDefaultTimeout(10_000);
    await seedSave(tab, JSON.stringify(save));
    await tab.goto(`${site.server.url}/index.html?tools=1`);
    await tab.waitForFunction(() => window.__sorvane?.game);
    return tab;
  }
  /** Three presses of the tools' "+10 min": half an hour of focus. */
  const focusHalfHour = async (tab: Page) => {
    for (let i = 0; i < 3; i++) await press(tab, tab.getByRole('button', { name: '+10 min', exact: true }));
  };
  /** Whether today's intention is recorded, with the focus the day holds (which tells a lost press). */
  const recorded = (tab: Page) =>
    tab.evaluate(() => {
      const { save } = window.__sorvane!.engine as Played;
      return { met: save.intentionMetDay === save.progress.dayKey, focusSeconds: save.progress.todayFocusSeconds };
    });
  const panelOpen = (tab: Page, id: string) =>
    tab.evaluate((p) => (window.__sorvane!.game as { panelOpen(id: string): boolean }).panelOpen(p), id);
  const toast = (tab: Page) => tab.getByText(en['intention.toastTitle']!, { exact: true });

  it('set in More, met with the shop open the whole time: recorded at once, cheered once the shop closes', async () => {
    const tab = await open(cafeSeenNow(3));
    // The peek bar with its navigation opens under the pointer.
    await tab.locator('#stage canvas, canvas').first().hover();
    await press(tab, tab.locator('.sv-nav button[data-panel="settings"]'));
    await press(tab, tab.getByRole('radio', { name: '30 minutes a day', exact: true }));
    await press(tab, tab.getByRole('tab', { name: /^For cats/ }));
    await focusHalfHour(tab);
    // Read until it shows rather than in the same instant: a busy machine lags.
    await expect.poll(() => recorded(tab), { timeout: 10_000 }).toMatchObject({ met: true });
    expect(await panelOpen(tab, 'build')).toBe(true);
    expect(await toast(tab).count()).toBe(0);
    await press(tab, tab.locator('.sv-build-wrap .sv-done'));
    await toast(tab).waitFor();
    await tab.context().close();
  });

  it('met while the welcome-back receipt is up: recorded at once', async () => {
    const save = saveWithReceipt(Date.now());
    save.settings.intentionMinutes = 30;
    const tab = await open(save);
    await expect.poll(() => panelOpen(tab, 'receipt')).toBe(true);
    await focusHalfHour(tab);
    // Read until it shows rather than in the same instant: a busy machine lags.
    await expect.poll(() => recorded(tab), { timeout: 10_000 }).toMatchObject({ met: true });
    expect(await panelOpen(tab, 'receipt')).toBe(true);
    await tab.context().close();
  });
});
