// The phone's floating window in all eight languages at 360, 390 and 412 px,
// at one and at three device pixels to a page pixel: with a welcome-back
// receipt waiting and with the café brewing, its status pill lies wholly
// inside the window on one line, shows its words whole, and is what a tap at
// its centre reaches. One tab per width, reloaded in each language. (The
// pocket view's panels and stored cards are swept with every other view in
// e2e/support/textFit.ts.)
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { supportedLocales } from '../../src/core/i18n/locale';
import { phone, twoFrames, useStaticSiteAndBrowser } from '../support/browser';
import { panelFaults, pillFaults, textFaults } from '../support/panelFaults';
import { grownCafe } from '../support/saves';

const SHOTS = process.env.SORVANE_SHOTS ?? '';
const WIDTHS = [360, 390, 412] as const;
const HEIGHT = { 360: 740, 390: 844, 412: 915 } as const;

/** The grown café as it opens: a receipt waits (the pill's longest words), or none and it shows beans, state and today's time. */
function overlaySave(waiting: boolean): string {
  const save = grownCafe();
  if (!waiting) {
    delete save.pendingReceipt;
    // Five-figure beans beside the state and the day's focus time.
    save.beans = 48_000;
  }
  return JSON.stringify(save);
}

describe('the floating window in every language', () => {
  const site = useStaticSiteAndBrowser();
  if (SHOTS) mkdirSync(SHOTS, { recursive: true });

  it.each(WIDTHS.flatMap((width) => [false, true].map((touch) => [width, touch] as const)))(
    'at %i px (touch screen: %s): the pill lies inside the window, its words whole and in reach',
    async (width, touch) => {
      // At one device pixel to a page pixel a grown café's room, at its least
      // scale, is wider than a narrow window; a phone's three draw it narrower.
      const viewport = { width, height: HEIGHT[width] };
      const ctx = await site.browser.newContext(touch ? phone(width, HEIGHT[width]) : { viewport, deviceScaleFactor: 1 });
      const tab = await ctx.newPage();
      const found: Record<string, string[]> = {};
      for (const waiting of [true, false]) {
        // Each load starts from the same café: nothing the page stores carries over.
        await tab.addInitScript((text) => localStorage.setItem('sorvane.save', text), overlaySave(waiting));
        for (const lang of supportedLocales) {
          await tab.goto(`${site.server.url}/index.html?overlay&lang=${lang}`);
          await tab.waitForFunction(() => window.__sorvane?.game);
          await tab.locator(`.po-status[data-attention="${waiting}"]`).waitFor();
          await tab.evaluate(() => document.fonts.ready);
          await twoFrames(tab);
          const faults = [
            ...(await tab.evaluate(pillFaults, '.po-status')),
            ...(await tab.evaluate(textFaults, '.po')),
            ...(await tab.evaluate(panelFaults, '.po-status')),
          ];
          const what = `${lang} ${waiting ? 'waiting' : 'brewing'}`;
          if (faults.length > 0) found[what] = faults;
          if (SHOTS)
            await tab.screenshot({ path: join(SHOTS, `overlay-${width}${touch ? '-phone' : ''}-${what.replace(' ', '-')}.png`) });
        }
      }
      expect(found).toEqual({});
      await ctx.close();
    },
    120_000,
  );
});
