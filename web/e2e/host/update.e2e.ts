// The updater end to end, a release that takes over: the test build (its
// feed, CA and key come from the environment) checks a loopback feed at once,
// downloads a signed package and installs it: written beside its own file,
// started from there, and renamed over it once its trial has gone well. The
// package is the successor stub (a small real program that takes over as the
// café does: the start check, the single-instance lock, the announcement with
// its token once it has shown itself, then its trial) or the test build
// itself. A good release quit or logged out of during its trial goes on with
// it at the next start, however soon that start comes.
import { readdir, readFile, readlink, stat, writeFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import {
  HostSession,
  IDENTIFIER,
  gone,
  hostEnv,
  lockHeld,
  lockHolders,
  procStat,
  runCollected,
  runningFrom,
  sleep,
  stripMounted,
  waitExit,
  waitFor,
} from '../support/host';
import { LONG_TRIAL, NEXT, TEST_BUILD, expectOnDisk, stubPid, terminate, useUpdateRig } from '../support/updateRig';

describe('signed background update', () => {
  const rig = useUpdateRig();
  const { started, track, startInstalled, offerSuccessor, installItself, onTrial, pausedTrial, expectLockHeld, expectOnTrial } =
    rig;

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
    const packagePath = join(rig.dirs.root, 'itself');
    await writeFile(packagePath, Buffer.concat([await readFile(TEST_BUILD), Buffer.from('\nthe next release\n')]));
    await rig.feed.offer(NEXT, packagePath);
    const { exe, bin, host } = await startInstalled('bin-itself');
    const next = await readFile(packagePath);
    const nextPath = join(bin, '.sorvane.next');
    await waitFor('the new program beside', async () => (existsSync(nextPath) ? true : undefined), 60_000);
    await rig.feed.nothingNew(); // the new program checks too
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
    const cafe = track(runCollected(exe, [], hostEnv(rig.dirs, { SORVANE_TEST_TRIAL_MS: String(trialMs) })));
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

  // A logout ends a release on trial while its page writes a 7 MB save, and
  // the user launches the program again at once or a moment later: the
  // launch waits for the quitting café (it is ending, not hung), which keeps
  // its trial and its page's last café, and then runs it again.
  it.each([0, 200, 1_000])(
    'a release on trial SIGTERMed with a 7 MB save on its way and launched %i ms later: it runs again, its café on disk',
    async (delayMs) => {
      const { exe, bin, nextPath } = await pausedTrial(`bin-relaunch-${delayMs}`);
      // The desktop starts the old program at the path: it runs the new one, driven here.
      const cafe = await HostSession.start(rig.dirs, LONG_TRIAL, exe);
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
        const launch = track(runCollected(exe, [], hostEnv(rig.dirs, LONG_TRIAL)));
        await waitFor('the café to end', async () => ((await gone(cafe.pid)) ? true : undefined), 60_000);
        console.log(`[ relaunch ] ${delayMs} ms: the café ended ${Date.now() - quitAt} ms after SIGTERM`);
        await expectOnTrial(bin, nextPath, launch.child.pid!).catch(async (error: unknown) => {
          const holders = await lockHolders(join(rig.dirs.runtime, `${IDENTIFIER}.lock`));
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
        const save = JSON.parse(await readFile(join(rig.dirs.appData, 'save.json'), 'utf8')) as { beans: number; pad?: string };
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
    const socket = join(rig.dirs.runtime, `${IDENTIFIER}.sock`);
    const since = Date.now();
    // Its main loop is held in set-up for 5 s, past any short patience.
    const cafe = track(runCollected(exe, [], hostEnv(rig.dirs, { ...LONG_TRIAL, SORVANE_TEST_SLOW_SETUP_MS: '5000' })));
    await waitFor('the café to take the lock', async () =>
      existsSync(socket) && (await stat(socket)).ctimeMs >= since ? true : undefined,
    );
    const launch = runCollected(exe, [], hostEnv(rig.dirs, LONG_TRIAL));
    const done = await waitExit(launch, 90_000);
    expect(done.code, done.output).toBe(0);
    expect(done.output).not.toContain('did not finish its trial');
    expect(cafe.child.exitCode, cafe.output()).toBeNull();
    await expectOnTrial(bin, nextPath, cafe.child.pid!);
    expect((await readFile(exe)).equals(await readFile(TEST_BUILD))).toBe(true);
    expect(cafe.output()).not.toContain('did not finish its trial');
  }, 180_000);
});
