// The updater end to end, a release that does not take over: packages that
// cannot take over must leave the café running with its own program on disk
// and its lock in hand; releases that die, hang or cannot save before the end
// of their trial, and kills at each moment of the hand-over, must leave the
// old program at the path, and its next start runs a café and says once that
// the update was dropped. A trial cut short by a logout, the X server's end
// or "Quit Sorvane" runs again at the next start, and an install waits for
// the page's last save and shows the page again when it fails.
import { existsSync } from 'node:fs';
import { chmod, copyFile, mkdir, readdir, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import {
  HostSession,
  IDENTIFIER,
  gone,
  hostEnv,
  lockHeld,
  makeDirs,
  pastFirstRun,
  runCollected,
  runningFrom,
  sleep,
  stripMounted,
  waitExit,
  waitFor,
} from '../support/host';
import { startXvfb } from '../support/xvfb';
import {
  NEXT,
  SUCCESSOR,
  TEST_BUILD,
  TRIAL_MS,
  expectOnDisk,
  kill,
  outputHas,
  pausedAt,
  stubPid,
  terminate,
  updateWaits,
  useUpdateRig,
} from '../support/updateRig';

describe('signed background update', () => {
  const rig = useUpdateRig();
  const {
    started,
    tookLockAfter,
    track,
    startInstalled,
    installedCopy,
    offerSuccessor,
    offerItself,
    installItself,
    onTrial,
    expectLockHeld,
    expectStartsACafe,
    expectDroppedOnce,
    expectCafeKept,
    expectNextStartRunsTheUpdate,
  } = rig;

  it('a release whose saves fail is not put in place, and the next start runs the old program', async () => {
    // Every save fails: the café's data folder is a file.
    await rm(rig.dirs.appData, { recursive: true, force: true });
    await writeFile(rig.dirs.appData, 'not a folder');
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
      await rm(rig.dirs.appData, { force: true });
    }
    await expectDroppedOnce(join(rig.dirs.root, 'bin-nosave', 'sorvane'), join(rig.dirs.root, 'bin-nosave'));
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
    const packagePath = join(rig.dirs.root, `package-${source.replace(/\W/g, '')}`);
    if (source === 'script') await writeFile(packagePath, '#!/bin/sh\nexec sleep 60\n');
    else await copyFile(source, packagePath);
    await rig.feed.offer(NEXT, packagePath);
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
      async () => (existsSync(join(rig.dirs.runtime, `${IDENTIFIER}.takeover.sock`)) ? true : undefined),
      60_000,
    );
    // The old program at the path: it starts a café of its own.
    const second = track(runCollected(exe, [], hostEnv(rig.dirs)));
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
    await rig.feed.nothingNew();
    await kill(host.child.pid!);
    // Either way: one program at the path, no marker, and a café holding the lock.
    await waitFor('the folder to settle', async () => ((await readdir(bin)).length === 1 ? true : undefined), 60_000);
    const lock = join(rig.dirs.runtime, `${IDENTIFIER}.lock`);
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
    const bin = join(rig.dirs.root, 'bin-finished');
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
    const packagePath = join(rig.dirs.root, 'unstartable');
    const bytes = await readFile(SUCCESSOR);
    // Same length, so the program stays whole: only the name the loader looks for changes.
    const patched = Buffer.from(bytes.toString('latin1').replaceAll('libc.so.6', 'libq.so.6'), 'latin1');
    await writeFile(packagePath, patched);
    await rig.feed.offer(NEXT, packagePath);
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
    const packagePath = join(rig.dirs.root, 'older');
    await copyFile(SUCCESSOR, packagePath);
    await rig.feed.offer(NEXT, packagePath, '0.1.20');
    const { exe, bin, host } = await startInstalled('bin-older');

    await outputHas(host, 'update download failed');
    expect(host.output()).toContain(
      `[sorvane] update download failed: the update signature is not for version ${NEXT} on linux-x86_64`,
    );
    await expectCafeKept(host, exe, bin);
  });

  it('a resumed trial ended by SIGTERM 1 s after its start: the next start runs the update again', async () => {
    const bin = join(rig.dirs.root, 'bin-resumed');
    await mkdir(bin);
    const exe = join(bin, 'sorvane');
    const nextPath = join(bin, '.sorvane.next');
    await copyFile(TEST_BUILD, exe);
    await chmod(exe, 0o755);
    await writeFile(nextPath, Buffer.concat([await readFile(TEST_BUILD), Buffer.from('\nthe next release (resumed)\n')]));
    await chmod(nextPath, 0o755);
    // A clean end paused its trial 4 s in, after a save.
    await writeFile(join(bin, '.sorvane.unproven'), `${NEXT}\npaused 4000 saved\n`);
    const cafe = track(runCollected(exe, [], hostEnv(rig.dirs, { SORVANE_TEST_TRIAL_MS: '600000' })));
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
    expect(await lockHeld(join(rig.dirs.runtime, `${IDENTIFIER}.lock`))).toBe(false);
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
    const packagePath = join(rig.dirs.root, 'package-fails-at-start');
    await copyFile('/bin/false', packagePath);
    await rig.feed.offer(NEXT, packagePath);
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
