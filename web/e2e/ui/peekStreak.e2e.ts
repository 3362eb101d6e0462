// The streak line of the peek bar on the strip page in Chromium, in every
// language: after half an hour of focus the brew is warm and its line is the
// longest it gets ("beans 1.1× faster · 28 min streak"). Where the words do
// not fit beside the flame they wrap there: the flame never stands alone on
// a line above its words.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { supportedLocales } from '../../src/core/i18n/locale';
import { openStripPage, useStaticSiteAndBrowser } from '../support/browser';
import { installFakeShell } from '../support/strip';

const SHOTS = process.env.SORVANE_SHOTS ?? '';
const FOCUS_MINUTES = 28;

describe('the streak line in every language', () => {
  const site = useStaticSiteAndBrowser({ webgl: false });
  if (SHOTS) mkdirSync(SHOTS, { recursive: true });

  it('the flame shares a line with the first words of its streak', async () => {
    const { page } = await openStripPage(site.browser, site.server.url, installFakeShell, '.sv-firstrun-wrap');
    const found: Record<string, string> = {};
    for (const lang of supportedLocales) {
      await page.goto(`${site.server.url}/overlay.html?lang=${lang}`);
      await page.locator('.sv-firstrun__ok').click();
      await page.locator('.sv-coach__skip').click();
      await page.evaluate((minutes) => {
        const now = Date.now();
        const emit = (window as unknown as { __emit: (e: string, p: unknown) => void }).__emit;
        for (let i = minutes * 60 - 1; i >= 0; i--) emit('focus://tick', { active: true, ts: now - i * 1000 });
      }, FOCUS_MINUTES);
      await page.hover('#strip canvas');
      await page.locator('.sv-peek.is-open .sv-peek__streakText').waitFor({ state: 'visible' });
      await page.waitForFunction(() => /\d/.test(document.querySelector('.sv-peek__streakText')?.textContent ?? ''));
      const at = await page.evaluate(() => {
        const box = (s: string) => document.querySelector(s)!.getBoundingClientRect();
        const flame = box('.sv-peek__flame');
        const text = box('.sv-peek__streakText');
        return {
          beside: flame.right <= text.left,
          within: flame.top >= text.top && flame.bottom <= text.bottom,
          text: document.querySelector('.sv-peek__streakText')!.textContent ?? '',
        };
      });
      if (SHOTS) await page.locator('.sv-peek__panel').screenshot({ path: join(SHOTS, `peek-streak-${lang}.png`) });
      if (!at.beside || !at.within) found[lang] = `flame apart from "${at.text}"`;
    }
    expect(found).toEqual({});
    await page.close();
  }, 120_000);
});
