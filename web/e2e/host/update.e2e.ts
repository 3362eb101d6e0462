// The updater end to end: the test build of the executable (its feed, CA and
// key come from the environment) checks a loopback feed at once, downloads a
// signed package and installs it: written beside its own file, started from
// there, and renamed over it once its trial has gone well. The package that
// takes over is a small real program (update_successor_stub) that starts and
// takes over as the café does: the start check, the single-instance lock,
// the announcement with its token once it has shown itself, then its trial.
// Packages that cannot take over must leave the café running with its own
// program on disk and its lock in hand; releases that die or hang before the
// end of their trial, and kills at each moment of the hand-over, must leave
// the old program at the path, and its next start runs a café and says once
// that the update was dropped.
import { existsSync } from 'node:fs';
import { chmod, copyFile, mkdir, readdir, readFile, readlink, rm, stat, writeFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import {
  HOST_BIN,
  HostSession,
  IDENTIFIER,
  gone,
  requireHost,
  hostEnv,
  lockHeld,
  lockHolders,
  makeDirs,
  pastFirstRun,
  procStat,
  runCollected,
  runningFrom,
  sleep,
  stripMounted,
  waitExit,
  waitFor,
  type HostDirs,
  type Running,
} from '../support/host';
import { startXvfb } from '../support/xvfb';
import { UpdateFeed } from '../support/updateFeed';
import { shiftVersion } from '../../tests/support/versions';

// The release the feed offers: one newer than this build.
const NEXT = shiftVersion(1);

const TEST_BUILD = resolve(HOST_BIN, '../sorvane_test_build');
// A new program's trial in these tests, for the five minutes it runs in the product.
const TRIAL_MS = 15_000;
const DROPPED = `[sorvane] the update to ${NEXT} did not finish its trial; the program before it runs`;
const SUCCESSOR = resolve(HOST_BIN, '../update_successor_stub');
requireHost([TEST_BUILD, SUCCESSOR]);

/** Until the café says a downloaded update waits. */
async function updateWaits(session: HostSession): Promise<void> {
  await waitFor(
    'the update to wait',
    async () => {
      const pending = await session.invoke('update_pending');
      return pending.ok && pending.value !== null ? true : undefined;
    },
    60_000,
  );
}

describe('signed background update', () => {
  let dirs: HostDirs;
  let feed: UpdateFeed;
  /** Every process a test started or found, killed after it. */
  let started: number[] = [];
  let starts = 0;
  /** For each café started by expectStartsACafe, how long it took to hold the lock, in ms. */
  const tookLockAfter: number[] = [];

  beforeAll(async () => {
    dirs = await makeDirs();
    await mkdir(join(dirs.root, 'feed'));
    feed = await UpdateFeed.start(join(dirs.root, 'feed'));
  });
  afterEach(async () => {
    for (const pid of started) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        // already gone
      }
      await waitFor('a process of the test to end', async () => ((await gone(pid)) ? true : undefined));
    }
    started = [];
  });
  afterAll(async () => {
    feed?.stop();
    await rm(dirs.root, { recursive: true, force: true, maxRetries: 10 });
  });

  function track(run: Running): Running {
    if (run.child.pid) started.push(run.child.pid);
    return run;
  }

  /** The test build installed at bin/sorvane in a folder of its own, started against the feed. */
  async function startInstalled(
    name: string,
    extra: Record<string, string | undefined> = {},
  ): Promise<{ exe: string; bin: string; report: string; host: Running }> {
    const { exe, bin, report, env } = await installedCopy(name, extra);
    return { exe, bin, report, host: track(runCollected(exe, [], env)) };
  }

  /** The test build copied to bin/sorvane in a folder of its own, and the environment that points it at the feed. */
  async function installedCopy(
    name: string,
    extra: Record<string, string | undefined> = {},
  ): Promise<{ exe: string; bin: string; report: string; env: NodeJS.ProcessEnv }> {
    const bin = join(dirs.root, name);
    await mkdir(bin);
    const exe = join(bin, 'sorvane');
    await copyFile(TEST_BUILD, exe);
    await chmod(exe, 0o755);
    const report = join(dirs.root, `${name}.report`);
    const env = hostEnv(dirs, {
      SORVANE_NO_UPDATE: undefined,
      SORVANE_UPDATE_NOW: '1',
      SORVANE_UPDATE_AUTOINSTALL: '1',
      SORVANE_TEST_FEED: feed.url('/feed'),
      SORVANE_TEST_CA: feed.caFile,
      SORVANE_TEST_KEY: await feed.publicKey(),
      SORVANE_TEST_REPORT: report,
      SORVANE_TEST_TRIAL_MS: String(TRIAL_MS),
      ...extra,
    });
    return { exe, bin, report, env };
  }

  /** Offers the successor stub as the next release. */
  async function offerSuccessor(): Promise<void> {
    const packagePath = join(dirs.root, 'successor');
    await copyFile(SUCCESSOR, packagePath);
    await feed.offer(NEXT, packagePath);
  }

  /** The process id the stub reported once it held the lock. */
  function stubPid(report: string): Promise<number> {
    return waitFor('the new program', async () => {
      const [first, second] = existsSync(report) ? (await readFile(report, 'utf8')).split('\n') : [];
      return first && second !== undefined ? Number(first) : undefined;
    });
  }

  /** Waits until the café's output has a line. */
  function outputHas(host: Running, text: string): Promise<true> {
    return waitFor(`"${text}"`, async () => (host.output().includes(text) ? true : undefined), 60_000);
  }

  /** Kills a process and waits until it is gone. */
  async function kill(pid: number): Promise<void> {
    process.kill(pid, 'SIGKILL');
    await waitFor('the process to end', async () => ((await gone(pid)) ? true : undefined));
  }

  /** A second launch of exe finds the lock taken, knocks and ends (the stub ends with 3 then). */
  async function expectLockHeld(exe: string, onDisk: 'old' | 'new' = 'old'): Promise<void> {
    const second = runCollected(exe, [], hostEnv(dirs));
    const done = await waitExit(second, 30_000);
    expect(done.code, done.output).toBe(onDisk === 'old' ? 0 : 3);
  }

  /** The file is the test build (old) or the stub (new) byte for byte, with nothing left beside it. */
  async function expectOnDisk(exe: string, bin: string, want: 'old' | 'new'): Promise<void> {
    await waitFor('the folder to settle', async () => ((await readdir(bin)).length === 1 ? true : undefined));
    expect(await readdir(bin)).toEqual(['sorvane']);
    expect((await readFile(exe)).equals(await readFile(want === 'old' ? TEST_BUILD : SUCCESSOR))).toBe(true);
  }

  /** Starting the executable runs a café of the wanted program that holds the lock. */
  async function expectStartsACafe(exe: string, bin: string, want: 'old' | 'new'): Promise<Running> {
    const socket = join(dirs.runtime, `${IDENTIFIER}.sock`);
    const since = Date.now();
    const cafe = track(runCollected(exe, [], hostEnv(dirs, { SORVANE_TEST_REPORT: join(dirs.root, `start-${++starts}`) })));
    await waitFor(
      'the café to take the lock',
      async () => (existsSync(socket) && (await stat(socket)).ctimeMs >= since ? true : undefined),
      60_000,
    ).catch(async (error: unknown) => {
      const holders = await lockHolders(join(dirs.runtime, `${IDENTIFIER}.lock`));
      throw new Error(
        `${String(error)}; the lock is held by ${holders.join(', ') || 'nobody'}; the café's exit: ${cafe.child.exitCode ?? cafe.child.signalCode ?? 'none, still running'}\n${cafe.output()}`,
        {
          cause: error,
        },
      );
    });
    tookLockAfter.push(Date.now() - since);
    await expectLockHeld(exe, want);
    expect(cafe.child.exitCode, cafe.output()).toBeNull();
    await expectOnDisk(exe, bin, want);
    const running = await readFile(`/proc/${cafe.child.pid}/exe`);
    expect(running.equals(await readFile(want === 'old' ? TEST_BUILD : SUCCESSOR))).toBe(true);
    if (want === 'old' && existsSync(join(bin, '.sorvane.unproven'))) throw new Error('the marker stayed');
    return cafe;
  }

  /**
   * After a release failed its trial: the next start runs the old program
   * holding the lock and says so once; the start after it says nothing.
   */
  async function expectDroppedOnce(exe: string, bin: string): Promise<void> {
    const first = await expectStartsACafe(exe, bin, 'old');
    expect(first.output().split(DROPPED).length - 1, first.output()).toBe(1);
    await kill(first.child.pid!);
    const second = await expectStartsACafe(exe, bin, 'old');
    expect(second.output()).not.toContain('did not finish its trial');
  }

  /** The café still runs, its file is the test build byte for byte, and it holds the lock. */
  async function expectCafeKept(host: Running, exe: string, bin: string): Promise<void> {
    expect(host.child.exitCode, host.output()).toBeNull();
    await expectOnDisk(exe, bin, 'old');
    await expectLockHeld(exe);
    expect(host.child.exitCode, host.output()).toBeNull();
  }

  it('replaces the executable with the signed program, which proves itself and takes over', async () => {
    await offerSuccessor();
    const { exe, bin, report, host } = await startInstalled('bin-ok');

    const done = await waitExit(host, 60_000);
    expect(done.code, done.output).toBe(0);
    expect(done.output).not.toContain('update install failed');

    // Once its trial has gone well the file is the package, with the
    // program's mode, and nothing else is left beside it.
    const pid = await stubPid(report);
    started.push(pid);
    // Started from beside the target; its trial may be over by now, and the file in place.
    expect((await readFile(report, 'utf8')).split('\n')[2]).toBe(join(bin, '.sorvane.next'));
    await expectOnDisk(exe, bin, 'new');
    expect(await readlink(`/proc/${pid}/exe`)).toBe(exe);
    expect((await stat(exe)).mode & 0o777).toBe(0o755);

    // The new program holds the lock, runs in a session of its own, with no
    // signal blocked and no descriptor of ours beyond the standard three.
    const fds = (await readFile(report, 'utf8')).split('\n')[1]!.trim();
    expect(fds).toBe('0 1 2');
    const status = await readFile(`/proc/${pid}/status`, 'utf8');
    expect(/SigBlk:\s*(\S+)/.exec(status)?.[1]).toBe('0000000000000000');
    const session = Number((await procStat(pid))[3]);
    expect(session).toBe(pid);
    // Its ticket came on a pipe: the token is nowhere in its environment.
    const environ = (await readFile(`/proc/${pid}/environ`, 'utf8')).split('\0');
    expect(environ.filter((entry) => entry.startsWith('SORVANE_TAKE_OVER'))).toEqual(['SORVANE_TAKE_OVER_FD=3']);
    await expectLockHeld(exe, 'new');
  });

  it('the program itself as the release: it loads its page, proves itself, then takes over', async () => {
    const packagePath = join(dirs.root, 'itself');
    await writeFile(packagePath, Buffer.concat([await readFile(TEST_BUILD), Buffer.from('\nthe next release\n')]));
    await feed.offer(NEXT, packagePath);
    const { exe, bin, host } = await startInstalled('bin-itself');
    const next = await readFile(packagePath);
    const nextPath = join(bin, '.sorvane.next');
    await waitFor('the new program beside', async () => (existsSync(nextPath) ? true : undefined), 60_000);
    await feed.nothingNew(); // the new program checks too
    const done = await waitExit(host, 60_000);
    expect(done.code, done.output).toBe(0);
    expect(done.output).not.toContain('update install failed');
    const [pid] = await waitFor('the new café', async () => {
      const pids = await runningFrom(nextPath);
      return pids.length ? pids : undefined;
    });
    started.push(pid!);
    // Its page saves and its trial runs out: it takes the old program's place.
    await waitFor('the trial to end', async () => ((await readdir(bin)).length === 1 ? true : undefined), 90_000).catch(
      (error: unknown) => {
        throw new Error(`${String(error)}\n${host.output()}`);
      },
    );
    expect((await readFile(exe)).equals(next)).toBe(true);
    expect(await readlink(`/proc/${pid}/exe`)).toBe(exe);
    await expectLockHeld(exe);
  }, 180_000);

  /** Offers the test build itself, marked with `name`, as the next release. */
  async function offerItself(name: string): Promise<void> {
    const packagePath = join(dirs.root, `${name}-package`);
    await writeFile(packagePath, Buffer.concat([await readFile(TEST_BUILD), Buffer.from(`\nthe next release (${name})\n`)]));
    await feed.offer(NEXT, packagePath);
  }

  /** Offers the test build itself as the next release; its folder, its new program's path and the old café. */
  async function installItself(
    name: string,
    extra: Record<string, string | undefined> = {},
  ): Promise<{ exe: string; bin: string; nextPath: string; next: Buffer; host: Running }> {
    await offerItself(name);
    const { exe, bin, host } = await startInstalled(name, extra);
    const next = await readFile(join(dirs.root, `${name}-package`));
    const nextPath = join(bin, '.sorvane.next');
    await waitFor('the new program beside', async () => (existsSync(nextPath) ? true : undefined), 60_000);
    await feed.nothingNew(); // the new program checks too
    return { exe, bin, nextPath, next, host };
  }

  /** The new café once it has taken over (the old one ended) and holds the install for its trial. */
  async function onTrial(host: Running, bin: string, nextPath: string): Promise<number> {
    const done = await waitExit(host, 90_000);
    expect(done.code, done.output).toBe(0);
    const [pid] = await waitFor('the new café on trial', async () => {
      const pids = await runningFrom(nextPath);
      return pids.length === 1 && (await lockHeld(join(bin, '.sorvane.unproven'))) ? pids : undefined;
    });
    started.push(pid!);
    return pid!;
  }

  /** Ends a process as a logout or a shutdown does and waits until it is gone. */
  async function terminate(pid: number): Promise<void> {
    process.kill(pid, 'SIGTERM');
    await waitFor('the process to end', async () => ((await gone(pid)) ? true : undefined), 30_000);
  }

  it('a good release quit 20 s into its trial: the next start runs it and it goes on with its trial', async () => {
    const trialMs = 30_000;
    const installing = Date.now();
    const { exe, bin, nextPath, next, host } = await installItself('bin-quit', {
      SORVANE_TEST_TRIAL_MS: String(trialMs),
    });
    const pid = await onTrial(host, bin, nextPath);
    await sleep(20_000); // into its trial, as a player quits or logs out
    await terminate(pid);
    // Still on trial, kept with how far it came.
    expect((await readFile(exe)).equals(await readFile(TEST_BUILD))).toBe(true);
    const marker = await readFile(join(bin, '.sorvane.unproven'), 'utf8');
    const ran = Number(/^paused (\d+)/m.exec(marker)?.[1]);
    expect(marker.startsWith(`${NEXT}\n`), marker).toBe(true);
    expect(ran).toBeGreaterThanOrEqual(15_000);
    // No more than it can have run. It may be past the trial's length on a
    // slow machine: the trial also waits for a save the page has written.
    expect(ran).toBeLessThanOrEqual(Date.now() - installing);
    expect(host.output()).not.toContain('did not finish its trial');
    expect(host.output()).not.toContain('update install failed');
    expect(host.output()).not.toContain("the update's saves fail");

    // The desktop starts the old program at the path: it runs the new one, which says nothing.
    const cafe = track(runCollected(exe, [], hostEnv(dirs, { SORVANE_TEST_TRIAL_MS: String(trialMs) })));
    const [again] = await waitFor('the new café again', async () => {
      const pids = await runningFrom(nextPath);
      return pids.length === 1 && (await lockHeld(join(bin, '.sorvane.unproven'))) ? pids : undefined;
    });
    expect(again).toBe(cafe.child.pid);
    await expectLockHeld(exe);
    // It goes on with its trial and takes the old program's place.
    await waitFor('the trial to end', async () => ((await readdir(bin)).length === 1 ? true : undefined), 90_000);
    expect((await readFile(exe)).equals(next)).toBe(true);
    expect(cafe.child.exitCode, cafe.output()).toBeNull();
    expect(cafe.output()).not.toContain('did not finish its trial');
    expect(cafe.output()).not.toContain('update install failed');
  }, 240_000);

  /** A trial long enough to outlast each test below, so only a stop or a drop ends it. */
  const LONG_TRIAL = { SORVANE_TEST_TRIAL_MS: '600000' };

  /** The test build installed as the next release, its trial paused by a logout's SIGTERM. */
  async function pausedTrial(name: string): Promise<{ exe: string; bin: string; nextPath: string }> {
    const { exe, bin, nextPath, host } = await installItself(name, LONG_TRIAL);
    await terminate(await onTrial(host, bin, nextPath));
    expect(await readFile(join(bin, '.sorvane.unproven'), 'utf8')).toMatch(/^paused \d+/m);
    return { exe, bin, nextPath };
  }

  /** The one café runs the new program on trial, as the process pid, and holds the lock and the install. */
  async function expectOnTrial(bin: string, nextPath: string, pid: number): Promise<void> {
    const lock = join(dirs.runtime, `${IDENTIFIER}.lock`);
    const pids = await waitFor(
      'the new café on trial',
      async () => {
        const found = await runningFrom(nextPath);
        return found.length === 1 && (await lockHeld(lock)) && (await lockHeld(join(bin, '.sorvane.unproven')))
          ? found
          : undefined;
      },
      60_000,
    );
    expect(pids).toEqual([pid]);
    expect((await lockHolders(lock)).map((holder) => Number(holder.split(' ')[0]))).toEqual([pid]);
  }

  // A logout ends a release on trial while its page writes a 7 MB save, and
  // the user launches the program again at once or a moment later: the
  // launch waits for the quitting café (it is ending, not hung), which keeps
  // its trial and its page's last café, and then runs it again.
  it.each([0, 200, 1_000])(
    'a release on trial SIGTERMed with a 7 MB save on its way and launched %i ms later: it runs again, its café on disk',
    async (delayMs) => {
      const { exe, bin, nextPath } = await pausedTrial(`bin-relaunch-${delayMs}`);
      // The desktop starts the old program at the path: it runs the new one, driven here.
      const cafe = await HostSession.start(dirs, LONG_TRIAL, exe);
      started.push(cafe.pid);
      try {
        await expectOnTrial(bin, nextPath, cafe.pid);
        await stripMounted(cafe);
        // Into its trial (its page loaded and proved well before), as a player logs out.
        await sleep(15_000);
        const beans = 70_000 + delayMs;
        await cafe.execute(
          `return (async () => {
             const h = window.__sorvaneStrip.handle;
             h.engine.update((s) => { s.pad = 'p'.repeat(7_000_000); });
             void h.scheduler.flush();
             await new Promise((ok) => setTimeout(ok, 0)); // written out and posted
             h.engine.update((s) => { delete s.pad; s.beans = arguments[0]; });
             return true;
           })()`,
          beans,
        );
        const quitAt = Date.now();
        process.kill(cafe.pid, 'SIGTERM');
        if (delayMs > 0) await sleep(delayMs);
        const launch = track(runCollected(exe, [], hostEnv(dirs, LONG_TRIAL)));
        await waitFor('the café to end', async () => ((await gone(cafe.pid)) ? true : undefined), 60_000);
        console.log(`[ relaunch ] ${delayMs} ms: the café ended ${Date.now() - quitAt} ms after SIGTERM`);
        await expectOnTrial(bin, nextPath, launch.child.pid!).catch(async (error: unknown) => {
          const holders = await lockHolders(join(dirs.runtime, `${IDENTIFIER}.lock`));
          const marker = await readFile(join(bin, '.sorvane.unproven'), 'utf8').catch(() => 'none');
          throw new Error(
            `${String(error)}; lock held by ${holders.join(', ') || 'nobody'}; marker ${JSON.stringify(marker)}; ` +
              `the launch's exit: ${launch.child.exitCode ?? launch.child.signalCode ?? 'still running'}\n` +
              `launch:\n${launch.output()}\ndriver:\n${cafe.driver.output()}`,
            { cause: error },
          );
        });
        expect(launch.output()).not.toContain('did not finish its trial');
        expect(launch.child.exitCode, launch.output()).toBeNull();
        const save = JSON.parse(await readFile(join(dirs.appData, 'save.json'), 'utf8')) as { beans: number; pad?: string };
        expect({ beans: save.beans, padded: save.pad !== undefined }).toEqual({ beans, padded: false });
      } finally {
        cafe.driver.child.kill('SIGTERM');
        await waitExit(cafe.driver, 10_000).catch(() => undefined);
      }
    },
    240_000,
  );

  it('a launch while a resumed trial is still starting leaves it running', async () => {
    const { exe, bin, nextPath } = await pausedTrial('bin-slow-start');
    const socket = join(dirs.runtime, `${IDENTIFIER}.sock`);
    const since = Date.now();
    // Its main loop is held in set-up for 5 s, past any short patience.
    const cafe = track(runCollected(exe, [], hostEnv(dirs, { ...LONG_TRIAL, SORVANE_TEST_SLOW_SETUP_MS: '5000' })));
    await waitFor('the café to take the lock', async () =>
      existsSync(socket) && (await stat(socket)).ctimeMs >= since ? true : undefined,
    );
    const launch = runCollected(exe, [], hostEnv(dirs, LONG_TRIAL));
    const done = await waitExit(launch, 90_000);
    expect(done.code, done.output).toBe(0);
    expect(done.output).not.toContain('did not finish its trial');
    expect(cafe.child.exitCode, cafe.output()).toBeNull();
    await expectOnTrial(bin, nextPath, cafe.child.pid!);
    expect((await readFile(exe)).equals(await readFile(TEST_BUILD))).toBe(true);
    expect(cafe.output()).not.toContain('did not finish its trial');
  }, 180_000);

  it('a release whose saves fail is not put in place, and the next start runs the old program', async () => {
    // Every save fails: the café's data folder is a file.
    await rm(dirs.appData, { recursive: true, force: true });
    await writeFile(dirs.appData, 'not a folder');
    try {
      const { exe, bin, nextPath, host } = await installItself('bin-nosave');
      const pid = await onTrial(host, bin, nextPath);
      // Twice its trial passes, or (once saves counted however they went) it takes the old one's place.
      const put = "the update's saves fail; it is not put in place";
      await waitFor(
        'the trial to end',
        async () => (host.output().includes(put) || (await readdir(bin)).length === 1 ? true : undefined),
        90_000,
      );
      expect((await readFile(exe)).equals(await readFile(TEST_BUILD))).toBe(true);
      expect(host.output()).toContain(put);
      expect((await readdir(bin)).sort()).toEqual(['.sorvane.next', '.sorvane.unproven', 'sorvane']);
      await terminate(pid); // a clean end keeps no release that cannot save
      expect(host.output()).toContain("the update's saves failed; the next start runs the program before it");
    } finally {
      await rm(dirs.appData, { force: true });
    }
    await expectDroppedOnce(join(dirs.root, 'bin-nosave', 'sorvane'), join(dirs.root, 'bin-nosave'));
  }, 180_000);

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
    await outputHas(host, failure);
    expect(host.output()).toContain(`[sorvane] ${line}`);
    if (source === 'script') expect(host.output()).not.toContain('update install');
    await expectCafeKept(host, exe, bin);
  });

  it('a release that takes the lock and dies 2 s later: the café keeps running with its own program', async () => {
    await offerSuccessor();
    const { exe, bin, host } = await startInstalled('bin-dies', { SORVANE_TEST_STUB: 'die' });
    await outputHas(host, 'update install failed');
    expect(host.output()).toContain('[sorvane] update install failed: the new program did not take over: it ended');
    await expectCafeKept(host, exe, bin);
    await kill(host.child.pid!);
    await expectStartsACafe(exe, bin, 'old');
  });

  it('a second copy that takes the lock in the window counts for nothing: the old program stays', async () => {
    await offerSuccessor();
    // The new program waits 15 s before it takes the lock: time for a launch on a busy machine to
    // take it first, well inside the 30 s the café waits for the new program.
    const { exe, bin, host } = await startInstalled('bin-second', { SORVANE_TEST_STUB_LOCK_MS: '15000' });
    // The café let go of its lock: a launch now takes it before the new program.
    await waitFor(
      'the hand-over',
      async () => (existsSync(join(dirs.runtime, `${IDENTIFIER}.takeover.sock`)) ? true : undefined),
      60_000,
    );
    // The old program at the path: it starts a café of its own.
    const second = track(runCollected(exe, [], hostEnv(dirs)));
    const done = await waitExit(host, 60_000);
    expect(done.output).toContain('update install failed: the new program did not take over: it ended at once with exit code 3');
    expect(done.output).toContain('cannot take the single-instance lock back');
    await expectOnDisk(exe, bin, 'old');
    await expectLockHeld(exe);
    await kill(second.child.pid!);
    await expectStartsACafe(exe, bin, 'old');
  });

  it('a kill of the café before the new program starts: the next start runs the old program', async () => {
    await offerSuccessor();
    const { exe, bin, host } = await startInstalled('bin-placed', { SORVANE_TEST_PAUSE_AT: 'placed' });
    await outputHas(host, '[test] paused at placed');
    expect((await readFile(join(bin, '.sorvane.next'))).equals(await readFile(SUCCESSOR))).toBe(true);
    await kill(host.child.pid!);
    await expectDroppedOnce(exe, bin);
  });

  it('the café killed the instant it started the new program: that one finishes the install or rolls back', async () => {
    await offerSuccessor();
    const { exe, bin, host } = await startInstalled('bin-started', { SORVANE_TEST_PAUSE_AT: 'started' });
    await outputHas(host, '[test] paused at started');
    // A new program that finds its starter gone drops the install and runs the old one in its place,
    // with this test's switches: it must find nothing new, or it would install the release again.
    await feed.nothingNew();
    await kill(host.child.pid!);
    // Either way: one program at the path, no marker, and a café holding the lock.
    await waitFor('the folder to settle', async () => ((await readdir(bin)).length === 1 ? true : undefined), 60_000);
    const lock = join(dirs.runtime, `${IDENTIFIER}.lock`);
    await waitFor('a café to hold the lock', async () => ((await lockHeld(lock)) ? true : undefined), 60_000);
    started.push(...(await runningFrom(exe)));
    const onDisk = (await readFile(exe)).equals(await readFile(SUCCESSOR)) ? 'new' : 'old';
    await expectLockHeld(exe, onDisk);
  });

  // Releases that show themselves and fail during their trial; the café has
  // handed over and ended by then.
  it.each([
    ['dies 5 s after its start', { SORVANE_TEST_STUB_DIE_MS: '5000' }],
    ['dies 60 s into its five minutes (scaled as the trial is)', { SORVANE_TEST_STUB_DIE_MS: String((60 * TRIAL_MS) / 300) }],
  ])('a release that %s: the next start runs the old program and says so once', async (name, stub) => {
    await offerSuccessor();
    const folder = `bin-${name.replace(/\W/g, '').slice(0, 12)}`;
    const { exe, bin, report, host } = await startInstalled(folder, { ...stub, SORVANE_TEST_STUB_TRIAL_MS: String(TRIAL_MS) });
    const done = await waitExit(host, 60_000);
    expect(done.code, done.output).toBe(0);
    const pid = await stubPid(report);
    await waitFor('the release to die', async () => ((await gone(pid)) ? true : undefined), 60_000);
    expect((await readFile(exe)).equals(await readFile(TEST_BUILD))).toBe(true);
    await expectDroppedOnce(exe, bin);
  });

  it('a release that hangs before it announces while the café is killed: the next start stops it', async () => {
    await offerSuccessor();
    const { exe, bin, report, host } = await startInstalled('bin-hangs', { SORVANE_TEST_STUB: 'hang' });
    const pid = await stubPid(report);
    started.push(pid);
    await kill(host.child.pid!);
    await expectDroppedOnce(exe, bin);
    expect(await gone(pid)).toBe(true);
  });

  it('a release stopped during its trial: the next launch stops it and runs the old café, within 45 s', async () => {
    await offerSuccessor();
    const { exe, bin, report, host } = await startInstalled('bin-stopped', { SORVANE_TEST_STUB_TRIAL_MS: '60000' });
    const done = await waitExit(host, 60_000);
    expect(done.code, done.output).toBe(0);
    const pid = await stubPid(report);
    started.push(pid);
    await waitFor('its trial', async () => ((await lockHeld(join(bin, '.sorvane.unproven'))) ? true : undefined));
    process.kill(pid, 'SIGSTOP'); // it holds the lock and the install, and answers nothing
    await expectDroppedOnce(exe, bin);
    // The launch's own part, from its start to the old café holding the lock.
    expect(tookLockAfter.at(-2)).toBeLessThan(45_000);
    expect(await gone(pid)).toBe(true);
  });

  it('a marker with no new program beside it is a finished install: the start says nothing', async () => {
    const bin = join(dirs.root, 'bin-finished');
    await mkdir(bin);
    const exe = join(bin, 'sorvane');
    await copyFile(TEST_BUILD, exe);
    await chmod(exe, 0o755);
    // Killed after its last rename: the new program is in place, its marker still beside it.
    await writeFile(join(bin, '.sorvane.unproven'), `${NEXT}\n`);
    const cafe = await expectStartsACafe(exe, bin, 'old');
    expect(cafe.output()).not.toContain('did not finish its trial');
  });

  it('a release that cannot start at all (a library it needs is missing): the café keeps running', async () => {
    const packagePath = join(dirs.root, 'unstartable');
    const bytes = await readFile(SUCCESSOR);
    // Same length, so the program stays whole: only the name the loader looks for changes.
    const patched = Buffer.from(bytes.toString('latin1').replaceAll('libc.so.6', 'libq.so.6'), 'latin1');
    await writeFile(packagePath, patched);
    await feed.offer(NEXT, packagePath);
    const { exe, bin, host } = await startInstalled('bin-unstartable');
    await outputHas(host, 'update install failed');
    expect(host.output().split('update install failed').length - 1).toBe(1);
    expect(host.output()).toContain('the new program did not take over: it ended at once with exit code 127');
    await expectCafeKept(host, exe, bin);
    await kill(host.child.pid!);
    const cafe = await expectStartsACafe(exe, bin, 'old');
    expect(cafe.output()).not.toContain('did not finish its trial');
  });

  it('a kill of the café while the new program proves itself: the new program finishes once it has', async () => {
    await offerSuccessor();
    const { exe, bin, report, host } = await startInstalled('bin-proving', { SORVANE_TEST_STUB_PROOF_MS: '4000' });
    const pid = await stubPid(report);
    started.push(pid);
    await kill(host.child.pid!);
    expect(await readdir(bin)).toContain('.sorvane.next');
    await expectOnDisk(exe, bin, 'new');
    await expectLockHeld(exe, 'new');
    await kill(pid);
    await expectStartsACafe(exe, bin, 'new');
  });

  it('a kill of the café and the new program before the proof: the next start runs the old program', async () => {
    await offerSuccessor();
    const { exe, bin, report, host } = await startInstalled('bin-unproven', { SORVANE_TEST_STUB_PROOF_MS: '30000' });
    const pid = await stubPid(report);
    await kill(host.child.pid!);
    await kill(pid);
    expect((await readFile(exe)).equals(await readFile(TEST_BUILD))).toBe(true);
    await expectDroppedOnce(exe, bin);
  });

  it('a kill of the café after the proof: the new program stays', async () => {
    await offerSuccessor();
    const { exe, bin, report, host } = await startInstalled('bin-proved', { SORVANE_TEST_PAUSE_AT: 'proved' });
    started.push(await stubPid(report));
    await outputHas(host, '[test] paused at proved');
    await kill(host.child.pid!);
    await expectOnDisk(exe, bin, 'new');
    await kill(started.pop()!);
    await expectStartsACafe(exe, bin, 'new');
  });

  it('refuses a package signed for another release before anything is written', async () => {
    const packagePath = join(dirs.root, 'older');
    await copyFile(SUCCESSOR, packagePath);
    await feed.offer(NEXT, packagePath, '0.1.20');
    const { exe, bin, host } = await startInstalled('bin-older');

    await outputHas(host, 'update download failed');
    expect(host.output()).toContain(
      `[sorvane] update download failed: the update signature is not for version ${NEXT} on linux-x86_64`,
    );
    await expectCafeKept(host, exe, bin);
  });
  /** The new café that runs from nextPath and holds the install: a trial under way. */
  function newCafeOnTrial(bin: string, nextPath: string, timeoutMs = 60_000): Promise<number> {
    return waitFor(
      'the new café on trial',
      async () => {
        const pids = await runningFrom(nextPath);
        return pids.length === 1 && (await lockHeld(join(bin, '.sorvane.unproven'))) ? pids[0] : undefined;
      },
      timeoutMs,
    );
  }

  /** How far the marker says a paused trial had come, or undefined when it is not paused. */
  async function pausedAt(bin: string): Promise<number | undefined> {
    const marker = await readFile(join(bin, '.sorvane.unproven'), 'utf8');
    expect(marker.startsWith(`${NEXT}\n`), marker).toBe(true);
    const ran = /^paused (\d+)/m.exec(marker)?.[1];
    return ran === undefined ? undefined : Number(ran);
  }

  /** The next start of the old program at the path runs the new one on its trial; it is stopped after. */
  async function expectNextStartRunsTheUpdate(exe: string, bin: string, nextPath: string): Promise<void> {
    const cafe = track(runCollected(exe, [], hostEnv(dirs, { SORVANE_TEST_TRIAL_MS: '600000' })));
    const pid = await newCafeOnTrial(bin, nextPath).catch((error: unknown) => {
      throw new Error(`${String(error)}\n${cafe.output()}`, { cause: error });
    });
    expect(pid).toBe(cafe.child.pid);
    expect(cafe.output()).not.toContain('did not finish its trial');
    await kill(pid);
  }

  it('a resumed trial ended by SIGTERM 1 s after its start: the next start runs the update again', async () => {
    const bin = join(dirs.root, 'bin-resumed');
    await mkdir(bin);
    const exe = join(bin, 'sorvane');
    const nextPath = join(bin, '.sorvane.next');
    await copyFile(TEST_BUILD, exe);
    await chmod(exe, 0o755);
    await writeFile(nextPath, Buffer.concat([await readFile(TEST_BUILD), Buffer.from('\nthe next release (resumed)\n')]));
    await chmod(nextPath, 0o755);
    // A clean end paused its trial 4 s in, after a save.
    await writeFile(join(bin, '.sorvane.unproven'), `${NEXT}\npaused 4000 saved\n`);
    const cafe = track(runCollected(exe, [], hostEnv(dirs, { SORVANE_TEST_TRIAL_MS: '600000' })));
    const since = Date.now();
    await waitFor('the new program to run', async () =>
      (await runningFrom(nextPath)).includes(cafe.child.pid!) ? true : undefined,
    );
    await sleep(Math.max(0, 1_000 - (Date.now() - since))); // the moment under test: 1 s after the start
    process.kill(cafe.child.pid!, 'SIGTERM');
    const done = await waitExit(cafe, 60_000);
    expect(done.code, done.output).toBe(0);
    expect(await pausedAt(bin), done.output).toBe(4000);
    expect(await readFile(join(bin, '.sorvane.unproven'), 'utf8')).toContain(' saved');
    await expectNextStartRunsTheUpdate(exe, bin, nextPath);
  });

  it('the X server ended during the trial (a logout): the café ends cleanly and the next start runs the update', async () => {
    const { server, display } = await startXvfb();
    try {
      const { exe, bin, nextPath, host } = await installItself('bin-xgone', {
        DISPLAY: display,
        SORVANE_TEST_TRIAL_MS: '600000',
      });
      const pid = await onTrial(host, bin, nextPath);
      server.kill('SIGTERM'); // the session's X server ends while the new café is on trial
      await waitFor('the new café to end', async () => ((await gone(pid)) ? true : undefined), 60_000);
      expect(await pausedAt(bin), host.output()).toBeGreaterThanOrEqual(0);
      expect(host.output()).toContain('[sorvane] the connection to the display is lost; the café ends');
      expect((await readFile(exe)).equals(await readFile(TEST_BUILD))).toBe(true);
      await expectNextStartRunsTheUpdate(exe, bin, nextPath);
    } finally {
      server.kill('SIGKILL');
    }
  }, 180_000);

  it('"Quit Sorvane" with an update waiting quits: no café runs, and the next start runs the update', async () => {
    await offerItself('bin-quitting');
    const { exe, bin, host } = await startInstalled('bin-quitting', {
      SORVANE_UPDATE_AUTOINSTALL: undefined,
      SORVANE_TEST_TRAY_PICK: 'quit',
    });
    const nextPath = join(bin, '.sorvane.next');
    const done = await waitExit(host, 90_000);
    expect(done.code, done.output).toBe(0);
    // Nothing holds the café: no program runs from the folder, and the lock is free.
    expect(await runningFrom(nextPath)).toEqual([]);
    expect(await runningFrom(exe)).toEqual([]);
    expect(await lockHeld(join(dirs.runtime, `${IDENTIFIER}.lock`))).toBe(false);
    expect(done.output).toContain('[test] update ready');
    expect(done.output).not.toContain('update install failed');
    // The update waits beside the old program, its trial not begun.
    expect((await readFile(exe)).equals(await readFile(TEST_BUILD))).toBe(true);
    expect(await pausedAt(bin)).toBe(0);
    await expectNextStartRunsTheUpdate(exe, bin, nextPath);
  }, 180_000);

  it('an install while a 7 MB save is on its way and the page is busy: its last save, sent late, is on disk before the new program', async () => {
    const own = await makeDirs();
    await offerItself('bin-latesave');
    // The café stops once the new program is placed beside it, before it starts it.
    const { exe, bin, env } = await installedCopy('bin-latesave', {
      SORVANE_UPDATE_AUTOINSTALL: undefined,
      SORVANE_TEST_PAUSE_AT: 'placed',
    });
    const ownEnv = { ...env, SORVANE_NO_UPDATE: undefined, XDG_DATA_HOME: own.data, XDG_RUNTIME_DIR: own.runtime };
    const session = await HostSession.start(own, { ...ownEnv, XDG_CONFIG_HOME: own.config }, exe);
    try {
      await pastFirstRun(session);
      await stripMounted(session);
      await updateWaits(session);
      const beans = 52_001;
      // The long save is written while the café changes; the page sends the café as it is then
      // (itself 3 MB) only once the long one is answered. Its hide comes while it is busy for
      // 1.5 s (a loaded machine): its last save goes out well after the install began.
      await session.execute(
        `return (async () => {
           const h = window.__sorvaneStrip.handle;
           let busy = true;
           window.addEventListener('pagehide', () => {
             const until = Date.now() + (busy ? 1_500 : 0);
             busy = false;
             while (Date.now() < until);
           });
           h.engine.update((s) => { s.pad = 'p'.repeat(7_000_000); });
           void h.scheduler.flush();
           await new Promise((ok) => setTimeout(ok, 0));
           h.engine.update((s) => { s.pad = 'r'.repeat(3_000_000); s.beans = arguments[0]; });
           void window.__SORVANE_SHELL__.invoke('apply_update');
           return true;
         })()`,
        beans,
      );
      const nextPath = join(bin, '.sorvane.next');
      const saveFile = join(own.appData, 'save.json');
      await waitFor(
        'the new program placed and the page’s last café saved',
        async () => {
          if (!existsSync(nextPath)) return undefined;
          const saved = JSON.parse(await readFile(saveFile, 'utf8')) as { beans: number; pad?: string };
          return saved.beans === beans && saved.pad?.[0] === 'r' ? true : undefined;
        },
        90_000,
      );
      // Written before the new program was even put beside the old one.
      expect((await stat(saveFile)).mtimeMs).toBeLessThanOrEqual((await stat(nextPath)).mtimeMs);
      expect((await readFile(exe)).equals(await readFile(TEST_BUILD))).toBe(true);
    } finally {
      process.kill(session.pid, 'SIGKILL');
      session.driver.child.kill('SIGTERM');
      await waitExit(session.driver, 10_000).catch(() => undefined);
    }
  }, 240_000);
  it('an install asked for that fails: the page hidden for its last save is visible again', async () => {
    const own = await makeDirs();
    const packagePath = join(dirs.root, 'package-fails-at-start');
    await copyFile('/bin/false', packagePath);
    await feed.offer(NEXT, packagePath);
    const { exe, env } = await installedCopy('bin-showagain', { SORVANE_UPDATE_AUTOINSTALL: undefined });
    const ownEnv = { ...env, SORVANE_NO_UPDATE: undefined, XDG_DATA_HOME: own.data, XDG_RUNTIME_DIR: own.runtime };
    const session = await HostSession.start(own, { ...ownEnv, XDG_CONFIG_HOME: own.config }, exe);
    try {
      await stripMounted(session);
      await session.record('updater://status');
      await updateWaits(session);
      expect(await session.invoke('apply_update')).toEqual({ ok: true, value: true });
      await waitFor(
        'the install to fail',
        async () =>
          (await session.events('updater://status')).some((s) => (s as { state?: string }).state === 'failed') ? true : undefined,
        60_000,
      );
      await waitFor('the page to be visible', async () =>
        (await session.execute<string>('return document.visibilityState')) === 'visible' ? true : undefined,
      );
      expect(await session.execute<boolean>('return document.hidden')).toBe(false);
    } finally {
      process.kill(session.pid, 'SIGKILL');
      session.driver.child.kill('SIGTERM');
      await waitExit(session.driver, 10_000).catch(() => undefined);
    }
  }, 240_000);
});
