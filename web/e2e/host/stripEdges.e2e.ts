// The real strip at 1366×768, where the headroom is shortest: every control
// of the café style panel is reachable above the navigation (pictures of the
// panel and of the More tab reached from the shop go to the shots folder).
import { writeFile, mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { startDisplay } from '../support/display';
import {
  animationsDone,
  HostSession,
  makeDirs,
  painted,
  requireHost,
  stripMounted,
  stripWindowBox,
  waitFor,
  waitForElement,
} from '../support/host';
import { panelFaults } from '../support/panelFaults';
import { cafeSeenNow } from '../support/saves';
import { shotsDir } from '../support/scratch';

requireHost();

const call = (what: string) => `window.__sorvaneStrip.handle.${what}; return true;`;
const CLOSE_ALL = `const h = window.__sorvaneStrip.handle; for (let i = 0; i < 8 && h.closeTopPanel(); i++); return true;`;

describe('the strip at 1366 × 768, at its edges', () => {
  it('every control of the style panel is inside the window and what a click there reaches', async () => {
    const display = await startDisplay(1366, 768);
    const dirs = await makeDirs();
    await mkdir(dirs.appData, { recursive: true });
    const save = cafeSeenNow(1);
    save.settings.trackingEnabled = false;
    save.beans = 420;
    await writeFile(join(dirs.appData, 'save.json'), JSON.stringify(save));
    const host = await HostSession.start(dirs, { DISPLAY: display.name });
    try {
      await waitFor('the mounted strip', () => stripMounted(host), 90_000);
      const found: Record<string, unknown> = {};

      await host.execute(call("togglePanel('style')"));
      await waitForElement(host, '.sv-style-wrap', 'the style panel', 30_000);
      await painted(host);
      const style = await host.execute<string[]>(`return (${panelFaults.toString()})(arguments[0])`, '.sv-style-wrap');
      if (style.length > 0) found.style = style;
      await writeFile(join(shotsDir(), 'strip-1366-style.png'), await host.screenshot());

      // From the shop's taller shelf to the shorter More tab, as a player goes.
      await host.execute(CLOSE_ALL);
      await host.execute(call("togglePanel('build')"));
      await waitForElement(host, '.sv-store__card', 'the shop shelf', 30_000);
      await painted(host);
      await host.execute(call("togglePanel('settings')"));
      await waitForElement(host, '.sv-set', 'the More tab', 30_000);
      await painted(host);
      await writeFile(join(shotsDir(), 'strip-1366-more.png'), await host.screenshot());
      // Again once the slide-ins are over.
      await animationsDone(host);
      await writeFile(join(shotsDir(), 'strip-1366-more-later.png'), await host.screenshot());
      const win = await stripWindowBox(host.pid, display.name);
      await display.run('import', [
        '-window',
        'root',
        '-crop',
        `${win.w}x${win.h}+${win.x}+${win.y}`,
        join(shotsDir(), 'strip-1366-more-x.png'),
      ]);

      expect(found).toEqual({});
    } finally {
      await host.close();
      await display.stop();
    }
  });
});
