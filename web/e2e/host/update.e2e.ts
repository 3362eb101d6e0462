// The updater end to end: the test build of the executable (its feed, CA and
// key come from the environment) checks a loopback feed at once, downloads a
// signed package and installs it over its own file. The package that takes
// over is a small real program (update_successor_stub) that takes the
// single-instance lock as the café does; packages that cannot take over must
// leave the café running with its own program on disk and its lock in hand.
import { existsSync } from 'node:fs';
import { chmod, copyFile, mkdir, readdir, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import {
  HOST_BIN,
  gone,
  requireHost,
  hostEnv,
  makeDirs,
  runCollected,
  waitExit,
  waitFor,
  type HostDirs,
  type Running,
} from '../support/host';
import { UpdateFeed } from '../support/updateFeed';
import { shiftVersion } from '../../tests/support/versions';

// The release the feed offers: one newer than this build.
const NEXT = shiftVersion(1);

const TEST_BUILD = resolve(HOST_BIN, '../sorvane_test_build');
const SUCCESSOR = resolve(HOST_BIN, '../update_successor_stub');
requireHost([TEST_BUILD, SUCCESSOR]);

describe('signed background update', () => {
  let dirs: HostDirs;
  let feed: UpdateFeed;
  let running: Running | undefined;
  let successor = 0;

  beforeAll(async () => {
    dirs = await makeDirs();
    await mkdir(join(dirs.root, 'feed'));
    feed = await UpdateFeed.start(join(dirs.root, 'feed'));
  });
  afterEach(async () => {
    running?.child.kill('SIGKILL');
    running = undefined;
    if (successor) {
      process.kill(successor, 'SIGKILL');
      const pid = successor;
      await waitFor('the new program to end', async () => ((await gone(pid)) ? true : undefined));
      successor = 0;
    }
  });
  afterAll(async () => {
    feed?.stop();
    await rm(dirs.root, { recursive: true, force: true, maxRetries: 10 });
  });

  /** The test build installed at bin/sorvane in a folder of its own, started against the feed. */
  async function startInstalled(name: string): Promise<{ exe: string; bin: string; report: string; host: Running }> {
    const bin = join(dirs.root, name);
    await mkdir(bin);
    const exe = join(bin, 'sorvane');
    await copyFile(TEST_BUILD, exe);
    await chmod(exe, 0o755);
    const report = join(dirs.root, `${name}.report`);
    const host = runCollected(
      exe,
      [],
      hostEnv(dirs, {
        SORVANE_NO_UPDATE: undefined,
        SORVANE_UPDATE_NOW: '1',
        SORVANE_UPDATE_AUTOINSTALL: '1',
        SORVANE_TEST_FEED: feed.url('/feed'),
        SORVANE_TEST_CA: feed.caFile,
        SORVANE_TEST_KEY: await feed.publicKey(),
        SORVANE_TEST_REPORT: report,
      }),
    );
    running = host;
    return { exe, bin, report, host };
  }

  /** The café still runs, its file is the test build byte for byte, and it holds the lock. */
  async function expectCafeKept(host: Running, exe: string, bin: string): Promise<void> {
    expect(host.child.exitCode, host.output()).toBeNull();
    expect((await readFile(exe)).equals(await readFile(TEST_BUILD))).toBe(true);
    expect(await readdir(bin)).toEqual(['sorvane']);
    // A second launch finds the lock taken, knocks and ends.
    const second = runCollected(exe, [], hostEnv(dirs));
    const done = await waitExit(second, 30_000);
    expect(done.code, done.output).toBe(0);
    expect(host.child.exitCode, host.output()).toBeNull();
  }

  it('replaces the executable with the signed program, which takes over on its own', async () => {
    const packagePath = join(dirs.root, 'successor');
    await copyFile(SUCCESSOR, packagePath);
    await feed.offer(NEXT, packagePath);
    const { exe, bin, report, host } = await startInstalled('bin-ok');

    const done = await waitExit(host, 60_000);
    expect(done.code, done.output).toBe(0);
    expect(done.output).not.toContain('update install failed');

    // The file is the package now, with the program's mode, and nothing else was left beside it.
    expect((await readFile(exe)).equals(await readFile(SUCCESSOR))).toBe(true);
    expect((await stat(exe)).mode & 0o777).toBe(0o755);
    expect(await readdir(bin)).toEqual(['sorvane']);

    // The new program holds the lock, runs in a session of its own, with no
    // signal blocked and no descriptor of ours beyond the standard three.
    const { pid, fds } = await waitFor('the new program', async () => {
      const [first, second] = existsSync(report) ? (await readFile(report, 'utf8')).split('\n') : [];
      return first && second !== undefined ? { pid: Number(first), fds: second.trim() } : undefined;
    });
    successor = pid;
    expect(fds).toBe('0 1 2');
    const status = await readFile(`/proc/${successor}/status`, 'utf8');
    expect(/SigBlk:\s*(\S+)/.exec(status)?.[1]).toBe('0000000000000000');
    const statText = await readFile(`/proc/${successor}/stat`, 'utf8');
    const session = Number(statText.slice(statText.lastIndexOf(')') + 2).split(' ')[3]);
    expect(session).toBe(successor);
  });

  // A package that is no program for this computer is refused as it arrives, so it is never
  // announced as ready; one that is, but ends at once, fails at the install.
  it.each([
    [
      'a signed package that is not a program for this computer',
      'script',
      'update download failed: the update is not a program for this computer',
    ],
    [
      'a signed program that ends at once',
      '/bin/false',
      'update install failed: the new program did not take over: it ended at once with exit code 1',
    ],
  ])('%s: the café keeps running with its own program and its lock', async (_, source, line) => {
    const packagePath = join(dirs.root, `package-${source.replace(/\W/g, '')}`);
    if (source === 'script') await writeFile(packagePath, '#!/bin/sh\nexec sleep 60\n');
    else await copyFile(source, packagePath);
    await feed.offer(NEXT, packagePath);
    const { exe, bin, host } = await startInstalled(`bin-${source.replace(/\W/g, '')}`);

    const failure = line.slice(0, line.indexOf(':'));
    await waitFor(`the ${failure}`, async () => (host.output().includes(failure) ? true : undefined), 60_000);
    expect(host.output()).toContain(`[sorvane] ${line}`);
    if (source === 'script') expect(host.output()).not.toContain('update install');
    await expectCafeKept(host, exe, bin);
  });

  it('refuses a package signed for another release before anything is written', async () => {
    const packagePath = join(dirs.root, 'older');
    await copyFile(SUCCESSOR, packagePath);
    await feed.offer(NEXT, packagePath, '0.1.20');
    const { exe, bin, host } = await startInstalled('bin-older');

    await waitFor(
      'the refused download',
      async () => (host.output().includes('update download failed') ? true : undefined),
      60_000,
    );
    expect(host.output()).toContain(
      `[sorvane] update download failed: the update signature is not for version ${NEXT} on linux-x86_64`,
    );
    await expectCafeKept(host, exe, bin);
  });
});
