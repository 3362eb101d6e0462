// The update-ready notification end to end, through a real notification
// server: Debian's dunst on a private session bus, with dbus-monitor
// recording every call it gets. The café (the updater's test build, against
// a loopback feed) finds the update either before its page has said whether
// the player wants to be told, as at login, or after; the toast arrives once
// either way, naming the program with its picture, and a click on it (the
// server's ActionInvoked) installs the update.
import { copyFile, mkdir, readFile, rm, writeFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { newSave } from '../../src/game/save';
import {
  HOST_BIN,
  childPids,
  hostEnv,
  makeDirs,
  requireHost,
  runCollected,
  stopRunning,
  waitExit,
  waitFor,
  type HostDirs,
  type Running,
} from '../support/host';
import { UpdateFeed } from '../support/updateFeed';
import { shiftVersion } from '../../tests/support/versions';

const NEXT = shiftVersion(1);
const TEST_BUILD = resolve(HOST_BIN, '../sorvane_test_build');
const SUCCESSOR = resolve(HOST_BIN, '../update_successor_stub');
requireHost([TEST_BUILD, SUCCESSOR, 'dbus-daemon', 'dbus-monitor', 'dunst', 'dunstctl']);

/** One Notify call as dbus-monitor prints it: its string arguments in order, and its hints' text. */
interface NotifyCall {
  strings: string[];
  text: string;
}

/** The Notify calls in dbus-monitor's output. */
function notifyCalls(monitor: string): NotifyCall[] {
  return monitor
    .split(/\n(?=method call|signal|method return|error)/)
    .filter((block) => block.startsWith('method call') && block.includes('member=Notify'))
    .map((block) => ({ strings: [...block.matchAll(/^\s+string "(.*)"$/gm)].map((m) => m[1]!), text: block }));
}

describe('update-ready notification through a real notification server', () => {
  let dirs: HostDirs;
  let feed: UpdateFeed;
  let bus: Running;
  let address: string;
  let dunst: Running;
  let monitor: Running;
  let cafe: Running | undefined;

  beforeAll(async () => {
    dirs = await makeDirs();
    await mkdir(join(dirs.root, 'feed'));
    feed = await UpdateFeed.start(join(dirs.root, 'feed'));
    bus = runCollected('dbus-daemon', ['--session', '--nofork', '--print-address=1'], process.env);
    address = await waitFor('the private bus', async () =>
      bus.output().split('\n')[1] !== undefined ? bus.output().split('\n')[0] : undefined,
    );
    const env = { ...process.env, DBUS_SESSION_BUS_ADDRESS: address };
    dunst = runCollected('dunst', [], env);
    await waitFor('dunst on the bus', async () => {
      const names = runCollected(
        'dbus-send',
        ['--session', '--print-reply', '--dest=org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus.ListNames'],
        env,
      );
      return (await waitExit(names, 10_000)).output.includes('org.freedesktop.Notifications') ? true : undefined;
    });
    monitor = runCollected('dbus-monitor', ['--session', "interface='org.freedesktop.Notifications'"], env);
  });
  afterEach(async () => {
    if (cafe?.child.exitCode === null) cafe.child.kill('SIGKILL');
    await stopRunning(cafe);
    cafe = undefined;
  });
  afterAll(async () => {
    for (const run of [monitor, dunst, bus]) await stopRunning(run);
    feed?.stop();
    await rm(dirs.root, { recursive: true, force: true, maxRetries: 10 });
  });

  /** The test build installed in a folder of its own, with a save that wants to be told, started against the feed. */
  async function startCafe(name: string): Promise<{ exe: string; report: string; cafe: Running }> {
    const bin = join(dirs.root, name);
    await mkdir(bin);
    const exe = join(bin, 'sorvane');
    await copyFile(TEST_BUILD, exe);
    const save = newSave(Date.now());
    save.progress.firstRunSeen = true;
    save.settings.updateNotify = true;
    await rm(dirs.appData, { recursive: true, force: true });
    await mkdir(dirs.appData, { recursive: true });
    await writeFile(join(dirs.appData, 'save.json'), JSON.stringify(save));
    const report = join(dirs.root, `${name}.report`);
    cafe = runCollected(
      exe,
      [],
      hostEnv(dirs, {
        DBUS_SESSION_BUS_ADDRESS: address,
        SORVANE_NO_UPDATE: undefined,
        SORVANE_UPDATE_NOW: '1',
        SORVANE_TEST_FEED: feed.url('/feed'),
        SORVANE_TEST_CA: feed.caFile,
        SORVANE_TEST_KEY: await feed.publicKey(),
        SORVANE_TEST_REPORT: report,
      }),
    );
    return { exe, report, cafe };
  }

  function said(run: Running, line: string): Promise<true> {
    return waitFor(`"${line}"`, async () => (run.output().includes(line) ? true : undefined), 120_000);
  }

  /** The one toast dunst got since `before` calls, and the click on it installing the update. */
  async function expectOneToastThatInstalls(run: Running, report: string, before: number): Promise<void> {
    const toast = await waitFor('the toast', async () => notifyCalls(monitor.output())[before], 60_000);
    const [appName, icon, summary, body] = toast.strings;
    expect(appName).toBe('Sorvane');
    expect(icon).toMatch(/\/sorvane-toast\.png$/);
    expect((await readFile(icon!)).subarray(1, 4).toString()).toBe('PNG');
    expect(summary).toContain(NEXT);
    expect(body).not.toBe('');
    expect(toast.text).toMatch(/string "desktop-entry"\s+variant\s+string "app\.sorvane\.cafe"/);

    // A click on it: the server reports the default action, and the café installs and hands over.
    const click = runCollected('dunstctl', ['action', '0'], { ...process.env, DBUS_SESSION_BUS_ADDRESS: address });
    expect((await waitExit(click, 10_000)).code).toBe(0);
    await waitFor('the new program', async () => ((await readFile(report, 'utf8').catch(() => '')) ? true : undefined), 60_000);
    const done = await waitExit(run, 60_000);
    expect(done.code, done.output).toBe(0);
    expect(notifyCalls(monitor.output()).length).toBe(before + 1);
    for (const pid of (await readFile(report, 'utf8')).split('\n').slice(0, 1).map(Number)) process.kill(pid, 'SIGKILL');
  }

  it('tells of an update found before the page said it wants to be told, once', async () => {
    await feed.offer(NEXT, SUCCESSOR);
    const before = notifyCalls(monitor.output()).length;
    const { report, cafe: run } = await startCafe('check-first');
    // The page is held still until the update is ready, as a page that is
    // slow to come up at login would be.
    const page = await waitFor('the page process', async () => {
      for (const pid of await childPids(run.child.pid!)) {
        if ((await readFile(`/proc/${pid}/comm`, 'utf8')).startsWith('WebKitWebProces')) return pid;
      }
      return undefined;
    });
    process.kill(page, 'SIGSTOP');
    await said(run, '[test] update ready');
    process.kill(page, 'SIGCONT');
    await said(run, '[test] notification setting known');
    const out = run.output();
    expect(out.indexOf('[test] update ready')).toBeLessThan(out.indexOf('[test] notification setting known'));
    await expectOneToastThatInstalls(run, report, before);
  });

  it('tells of an update found after the page said it wants to be told, once', async () => {
    const goAhead = join(dirs.root, 'go-ahead');
    await feed.offer(NEXT, SUCCESSOR);
    await feed.holdFeed(goAhead);
    const before = notifyCalls(monitor.output()).length;
    const { report, cafe: run } = await startCafe('setting-first');
    await said(run, '[test] notification setting known');
    await writeFile(goAhead, '');
    await said(run, '[test] update ready');
    const out = run.output();
    expect(out.indexOf('[test] notification setting known')).toBeLessThan(out.indexOf('[test] update ready'));
    await expectOneToastThatInstalls(run, report, before);
  });
});
