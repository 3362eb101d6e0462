// A quit keeps the page's last café on the real host. The page writes one save
// at a time, so a long save on its way when the quit comes is answered first
// and only then does the page send the café as it was when it hid; a save
// the page sent straight to the host is written before it, too. Either way
// the quit waits for the page's last save: save.json holds it, every time.
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import {
  gone,
  HostSession,
  makeDirs,
  pastFirstRun,
  requireHost,
  stripMounted,
  waitExit,
  waitFor,
  type HostDirs,
} from '../support/host';
import { BUSY_PAGE_SAVE } from '../support/saves';

requireHost();

/** How the long save is on its way when the quit comes. */
const IN_FLIGHT = {
  // No long save: the page is busy for 1.5 s before its hide-time save
  // leaves, as a loaded machine serialising a big café is.
  'a busy page’s, sent 1.5 s after its hide': BUSY_PAGE_SAVE,
  // The page's own scheduler writes it; the café changes while it is written.
  'the page’s own save': `
    const h = window.__sorvaneStrip.handle;
    h.engine.update((s) => { s.pad = 'p'.repeat(7_000_000); });
    void h.scheduler.flush();
    await new Promise((ok) => setTimeout(ok, 0)); // written out and posted
    h.engine.update((s) => { delete s.pad; s.beans = arguments[0]; });`,
  // A save sent straight to the host, queued before the page's own.
  'a save queued before the page’s': `
    const h = window.__sorvaneStrip.handle;
    h.engine.update((s) => { s.beans = arguments[0] - 1; });
    await h.scheduler.flush(); // the last write was just now: the next change waits
    void window.__SORVANE_SHELL__.invoke('save_game', { save: { ...h.engine.save, pad: 'q'.repeat(7_000_000) } });
    h.engine.update((s) => { s.beans = arguments[0]; });`,
} as const;

async function savedCafe(dirs: HostDirs): Promise<{ beans: number; padded: boolean; bytes: number }> {
  const text = await readFile(join(dirs.appData, 'save.json'), 'utf8');
  const save = JSON.parse(text) as { beans: number; pad?: string };
  return { beans: save.beans, padded: save.pad !== undefined, bytes: text.length };
}

/** Starts the strip on dirs, puts a 7 MB save on its way, changes the café to `beans` and ends the host by SIGTERM. */
async function quitWithSaveInFlight(dirs: HostDirs, body: string, beans: number, first: boolean): Promise<number> {
  const host = await HostSession.start(dirs);
  try {
    if (first) await pastFirstRun(host);
    await stripMounted(host);
    await host.execute(`return (async () => { ${body} return true; })()`, beans);
    const quitAt = Date.now();
    process.kill(host.pid, 'SIGTERM');
    await waitFor('the host to end', async () => ((await gone(host.pid)) ? true : undefined), 30_000);
    return Date.now() - quitAt;
  } finally {
    host.driver.child.kill('SIGTERM');
    await waitExit(host.driver, 10_000).catch(() => undefined);
  }
}

describe('a quit with a 7 MB save on its way, on the real host', () => {
  for (const [name, body] of Object.entries(IN_FLIGHT)) {
    it(`keeps the page’s last café when the long save is ${name}, 3 of 3`, async () => {
      const dirs = await makeDirs();
      for (let round = 1; round <= 3; round++) {
        const beans = 40_000 + round;
        const ms = await quitWithSaveInFlight(dirs, body, beans, round === 1);
        const kept = await savedCafe(dirs);
        console.log(`[ quit     ] ${name}, round ${round}: ended ${ms} ms after SIGTERM, save.json ${kept.bytes} bytes`);
        expect(kept).toMatchObject({ beans, padded: false });
      }
    }, 300_000);
  }
});
