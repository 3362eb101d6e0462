// The real strip's navigation stays free: at 1366×768 and 1920×1080 every
// panel and drawer tab a player opens keeps above the bottom navigation (or
// beside it), so each of its buttons is what the page finds at its centre;
// with Larger text too, where the zoomed bar must also keep inside the
// narrow window.
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { startDisplay } from '../support/display';
import { HostSession, makeDirs, painted, requireHost, stripMounted, waitFor, waitForElement } from '../support/host';
import { navFaults } from '../support/panelFaults';
import { cafeSeenNow } from '../support/saves';

const SCREENS = [
  [1366, 768, false],
  [1920, 1080, false],
  [1366, 768, true],
] as const;

const click = (selector: string) =>
  `const el = document.querySelector(${JSON.stringify(selector)}); if (!el) return false; el.click(); return true;`;
const call = (what: string) => `window.__sorvaneStrip.handle.${what}; return true;`;
const CLOSE_ALL = `const h = window.__sorvaneStrip.handle; for (let i = 0; i < 8 && h.closeTopPanel(); i++); return true;`;

/** Each panel as a player opens it, after closing the others; then the element that shows it is open. */
const PANELS: [name: string, open: string[], root: string][] = [
  ['shop', [call("openPanel('build')")], '.sv-build-wrap'],
  ['wardrobe', [call("togglePanel('wardrobe')")], '.sv-wd'],
  ['more', [call("togglePanel('settings')")], '.sv-set'],
  ['help', [call("togglePanel('settings')"), click('.sv-set__help')], '.sv-help'],
  ['codex', [call("togglePanel('codex')")], '.sv-codex'],
  ['souvenirs', [call("togglePanel('codex')"), click('.sv-codex__souvenirs')], '.sv-souv'],
  ['history', [call("togglePanel('history')")], '.sv-hist'],
];

requireHost();

function seedSave(largeText: boolean): string {
  const save = cafeSeenNow(1);
  save.settings.largeText = largeText;
  save.settings.trackingEnabled = false;
  save.beans = 420;
  return JSON.stringify(save);
}

describe('the strip’s navigation while panels are open', () => {
  it.each(SCREENS)(
    'at %i × %i (larger text: %s) every panel leaves every navigation button free',
    async (width, height, largeText) => {
      const display = await startDisplay(width, height);
      const dirs = await makeDirs();
      await mkdir(dirs.appData, { recursive: true });
      await writeFile(join(dirs.appData, 'save.json'), seedSave(largeText));
      const host = await HostSession.start(dirs, { DISPLAY: display.name });
      try {
        await waitFor('the mounted strip', () => stripMounted(host), 90_000);
        const found: Record<string, string[]> = {};
        for (const [name, steps, root] of PANELS) {
          await host.execute(CLOSE_ALL);
          for (const step of steps) expect(await host.execute<boolean>(step)).toBe(true);
          await waitForElement(host, root, `the panel "${name}"`, 30_000);
          // Two frames for the panel's own fitting.
          await painted(host);
          const faults = await host.execute<string[]>(`return (${navFaults.toString()})()`);
          if (faults.length > 0) found[name] = faults;
        }
        expect(found).toEqual({});
      } finally {
        await host.close();
        await display.stop();
      }
    },
  );
});
