// The application icon on the real executable under Xvfb: the strip window
// carries the compiled-in pictures as its icon list, and the tray's picture
// is written where the indicator looks for it.
import { readFile, rm } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  requireHost,
  makeDirs,
  startHostProcess,
  stripWindowId,
  waitExit,
  waitFor,
  xtool,
  type HostDirs,
  type Running,
} from '../support/host';

const ICONS = resolve(import.meta.dirname, '../../../assets/icons');

requireHost();

describe('application icon', () => {
  let dirs: HostDirs;
  let run: Running;
  let windowId: string;

  beforeAll(async () => {
    dirs = await makeDirs();
    run = startHostProcess(dirs);
    windowId = await waitFor('the strip window', () => stripWindowId(run.child.pid!).catch(() => undefined));
  });
  afterAll(async () => {
    if (run && run.child.exitCode === null && run.child.signalCode === null) {
      run.child.kill('SIGTERM');
      await waitExit(run, 10_000).catch(() => undefined);
    }
    if (dirs) await rm(dirs.root, { recursive: true, force: true, maxRetries: 10 });
  });

  it('gives the strip window every icon size, smallest first', async () => {
    const icon = await xtool('xprop', ['-id', windowId, '_NET_WM_ICON']);
    const sizes = [...icon.matchAll(/Icon \((\d+) x (\d+)\)/g)].map((m) => [Number(m[1]), Number(m[2])]);
    // GDK leaves out whatever no longer fits in one X request: on a server
    // without big requests that is the 256 px picture.
    expect(sizes.slice(0, 6)).toEqual([16, 24, 32, 48, 64, 128].map((s) => [s, s]));
    expect(run.output()).not.toContain('cannot set the window icon');
  });

  it('writes the tray picture into the runtime folder before the indicator shows it', async () => {
    const path = join(dirs.runtime, 'sorvane-icons', 'sorvane-tray.png');
    const written = await waitFor('the tray picture', () => readFile(path).catch(() => undefined));
    expect(written.equals(await readFile(join(ICONS, '64x64.png')))).toBe(true);
    expect(run.output()).not.toContain('cannot set the tray icon');
  });
});
