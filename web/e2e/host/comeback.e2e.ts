// Coming back to the real host after a quit: the café quits with focus
// brewed, starts again more than ten minutes later and shows the welcome-back
// receipt; the X idle counter ran on while the café was closed, so after the
// first input the host reports an idle spell that began before this start.
// The receipt's time range, lastSeenAt and the stored receipt never end after
// the moment they are shown or saved.
import { mkdirSync } from 'node:fs';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { newSave, type SaveData } from '../../src/game/save';
import {
  HostSession,
  makeDirs,
  movePointer,
  requireHost,
  stopKeepingData,
  stripMounted,
  waitFor,
  waitForElement,
  type HostDirs,
} from '../support/host';
import { shotsDir } from '../support/scratch';

requireHost();

const AWAY_MS = 618_000; // 10 min 18 s between the quit and the next start
const HOST_IDLE_SECONDS = 654; // the X idle count at the first input: it reaches back before the start

/** A café past its first run that has brewed 25 minutes since its last receipt. */
function brewedCafe(now: number): SaveData {
  const save = newSave(now - 5 * 86_400_000);
  save.progress.firstRunSeen = true;
  save.settings.trackingEnabled = true;
  save.lastSeenAt = new Date(now).toISOString();
  save.progress.ledger = {
    fromIso: new Date(now - 1_500_000).toISOString(),
    focusSeconds: 1_500,
    beans: 50,
    visitors: [],
    newCats: [],
  };
  return save;
}

async function savedFile(host: HostSession): Promise<SaveData> {
  return JSON.parse((await host.readData('save.json')) ?? '{}') as SaveData;
}

describe('welcome back after a quit and a later start (real host)', () => {
  let host: HostSession | undefined;
  let dirs: HostDirs;

  afterAll(async () => {
    await host?.close();
  });

  it('the receipt, lastSeenAt and the stored receipt end no later than now, also after the idle spell arrives', async () => {
    dirs = await makeDirs();
    mkdirSync(dirs.appData, { recursive: true });
    await writeFile(join(dirs.appData, 'save.json'), JSON.stringify(brewedCafe(Date.now())));

    // The first session: the café runs, then quits the way the system ends it.
    host = await HostSession.start(dirs);
    await stripMounted(host);
    await stopKeepingData(host);
    const quit = await waitFor('save.json after the quit', async () => {
      const text = await host!.readData('save.json');
      return text ? (JSON.parse(text) as SaveData) : undefined;
    });
    // Ten minutes pass while the café is closed: the save is moved back in time
    // instead of waiting, as the stored times are all the next start reads.
    const lastSeen = Date.parse(quit.lastSeenAt);
    expect(lastSeen).toBeGreaterThan(0);
    const shift = (iso: string | null) => (iso === null ? null : new Date(Date.parse(iso) - AWAY_MS).toISOString());
    const moved = { ...quit, lastSeenAt: shift(quit.lastSeenAt)! };
    moved.progress = { ...quit.progress, ledger: { ...quit.progress.ledger, fromIso: shift(quit.progress.ledger.fromIso) } };
    await writeFile(join(dirs.appData, 'save.json'), JSON.stringify(moved));

    // The later start shows the receipt at once.
    host = await HostSession.start(dirs);
    await stripMounted(host);
    await waitForElement(host, '.sv-receipt', 'the welcome-back receipt', 30_000);
    const started = Date.now();
    const shown = await host.execute<string>('return window.__sorvaneStrip.handle.engine.save.pendingReceipt.toIso');
    expect(Date.parse(shown)).toBeLessThanOrEqual(started);

    // The first input, then the host's resume for the idle spell it measured
    // (handed to the page as the sampler would: Xvfb's idle counter cannot be
    // wound forward ten minutes here).
    await host.record('system://resume');
    await movePointer(300, 300);
    await movePointer(320, 310);
    await host.execute(
      `window.__SORVANE_SHELL_DELIVER__('system://resume', { idleSeconds: arguments[0] }); return true`,
      HOST_IDLE_SECONDS,
    );
    const after = await host.execute<{ toIso: string; lastSeenAt: string; date: string }>(
      `const s = window.__sorvaneStrip.handle.engine.save;
       return { toIso: s.pendingReceipt.toIso, lastSeenAt: s.lastSeenAt,
                date: document.querySelector('.sv-receipt__date')?.textContent ?? '' };`,
    );
    const checked = Date.now();
    expect(Date.parse(after.toIso)).toBeLessThanOrEqual(checked);
    expect(Date.parse(after.lastSeenAt)).toBeLessThanOrEqual(checked);
    expect(after.date).not.toBe('');

    // What is saved ends no later either.
    const saved = await waitFor(
      'save.json with the receipt',
      async () => {
        const s = await savedFile(host!);
        return s.pendingReceipt ? s : undefined;
      },
      15_000,
    );
    expect(Date.parse(saved.pendingReceipt!.toIso)).toBeLessThanOrEqual(Date.now());
    expect(Date.parse(saved.lastSeenAt)).toBeLessThanOrEqual(Date.now());
    await writeFile(join(shotsDir(), 'comeback-receipt.png'), await host.screenshot());
  }, 180_000);
});
