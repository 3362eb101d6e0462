// Where the pointer is, told to a page that begins to listen late. The host
// reports the pointer only when it moved, and an event sent before a page
// listens is lost: at start, or after a reload, a pointer resting in the
// window went untold until it moved. A page that listens now hears it at once.
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import {
  HostSession,
  movePointer,
  pastFirstRun,
  requireHost,
  screenPoint,
  stripMounted,
  waitFor,
  waitForElement,
} from '../support/host';
import { shotsDir } from '../support/scratch';

const SHOTS = shotsDir();

requireHost(['xdotool']);

type Report = { inside: boolean; x: number; y: number };

/** Listens to the pointer reports afresh and waits for one that says the pointer is inside. */
async function heardInside(host: HostSession): Promise<Report> {
  await host.record('window://pointer');
  return waitFor(
    'a pointer report',
    async () => ((await host.events('window://pointer')) as Report[]).find((p) => p.inside),
    10_000,
  );
}

describe('a pointer resting in the strip, on the real host', () => {
  it('is told to a page that begins to listen, at start and after a reload', async () => {
    const host = await HostSession.start();
    try {
      await pastFirstRun(host);
      const room = await waitFor('the room', () => screenPoint(host, '#strip canvas', 0.5, 0.8));
      await movePointer(room.x, room.y);
      // The strip has heard the pointer: resting on the room opens its bar.
      await waitForElement(host, '.sv-peek.is-open', 'the peek bar', 15_000);
      // A listener that comes now, the pointer at rest, hears it too.
      const first = await heardInside(host);
      expect(first.x).toBeGreaterThan(0);

      await host.execute('setTimeout(() => location.reload(), 0); return true');
      await waitFor('the reloaded page', async () =>
        (await host.execute<boolean>('return !window.__hostEvents && !!window.__SORVANE_SHELL__').catch(() => false))
          ? true
          : undefined,
      );
      await stripMounted(host);
      // The reloaded strip knows the pointer rests on its room: the bar opens.
      await waitForElement(host, '.sv-peek.is-open', 'the peek bar after the reload', 15_000);
      await writeFile(join(SHOTS, 'pointer-after-reload.png'), await host.screenshot());
      const again = await heardInside(host);
      expect(again.x).toBeGreaterThan(0);
    } finally {
      await host.close();
    }
  }, 120_000);
});
