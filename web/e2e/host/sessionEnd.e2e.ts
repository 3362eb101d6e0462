// The desktop session's end, and the machine's shutdown, are quits: the
// café hears them from a session manager and from logind (each a test
// stand-in on a private bus of its own), writes the page's last save, ends
// cleanly (a release on trial keeps its trial for the next start) and only
// then tells the session manager it is done or lets go of logind's delay.
import { spawn, type ChildProcess } from 'node:child_process';
import { chmod, copyFile, mkdir, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import {
  HOST_BIN,
  HostSession,
  gone,
  hostEnv,
  lockHeld,
  makeDirs,
  pastFirstRun,
  requireHost,
  runCollected,
  runningFrom,
  stopRunning,
  stripMounted,
  waitExit,
  waitFor,
  type HostDirs,
  type Running,
} from '../support/host';
import { BUSY_PAGE_SAVE } from '../support/saves';
import { UpdateFeed } from '../support/updateFeed';
import { shiftVersion } from '../../tests/support/versions';

const TEST_BUILD = resolve(HOST_BIN, '../sorvane_test_build');
const SERVICES = resolve(HOST_BIN, '../fake_session_services');
requireHost([TEST_BUILD, SERVICES, 'dbus-daemon']);

const NEXT = shiftVersion(1);
/** A trial that outlasts the test, so only an end pauses it. */
const LONG_TRIAL = { SORVANE_TEST_TRIAL_MS: '600000' };

/** A private bus: its address and its daemon. */
async function privateBus(): Promise<{ address: string; daemon: Running }> {
  const daemon = runCollected('dbus-daemon', ['--session', '--nofork', '--print-address=1'], process.env);
  const address = await waitFor('a private bus', async () => {
    const [first, rest] = daemon.output().split('\n');
    return rest !== undefined ? first : undefined;
  });
  return { address, daemon };
}

/** The stand-in session manager or logind: what it printed, and a way to send it words. */
class Services {
  private lines = '';
  private constructor(readonly child: ChildProcess) {
    child.stdout?.on('data', (chunk: Buffer) => (this.lines += chunk.toString()));
    child.stderr?.on('data', (chunk: Buffer) => (this.lines += chunk.toString()));
  }

  static async start(kind: 'session' | 'logind', env: NodeJS.ProcessEnv): Promise<Services> {
    const services = new Services(spawn(SERVICES, [kind], { env, stdio: ['pipe', 'pipe', 'pipe'] }));
    await services.said('ready');
    return services;
  }

  output(): string {
    return this.lines;
  }

  send(word: string): void {
    this.child.stdin?.write(`${word}\n`);
  }

  said(line: string, times = 1, timeoutMs = 30_000): Promise<true> {
    return waitFor(
      `"${line}" ${times} time(s) from the ${SERVICES}`,
      async () => (this.lines.split('\n').filter((l) => l === line).length >= times ? true : undefined),
      timeoutMs,
    );
  }

  stop(): void {
    this.child.kill('SIGTERM');
  }
}

/** Puts a change in the page's café that only a quit waiting for the page's own word keeps. */
async function pendingSave(host: HostSession, beans: number): Promise<void> {
  await host.execute(`return (async () => { ${BUSY_PAGE_SAVE} return true; })()`, beans);
}

async function savedBeans(dirs: HostDirs): Promise<number> {
  return (JSON.parse(await readFile(join(dirs.appData, 'save.json'), 'utf8')) as { beans: number }).beans;
}

async function until(what: string, pid: number, timeoutMs = 30_000): Promise<void> {
  await waitFor(what, async () => ((await gone(pid)) ? true : undefined), timeoutMs);
}

describe('the session’s end on the real host', () => {
  let dirs: HostDirs;
  let session: { address: string; daemon: Running };
  let system: { address: string; daemon: Running };
  const stops: (() => Promise<void> | void)[] = [];

  beforeAll(async () => {
    dirs = await makeDirs();
    session = await privateBus();
    system = await privateBus();
  });
  afterEach(async () => {
    for (const stop of stops.splice(0).reverse()) await stop();
  });
  afterAll(async () => {
    await stopRunning(session?.daemon);
    await stopRunning(system?.daemon);
    await rm(dirs.root, { recursive: true, force: true, maxRetries: 10 });
  });

  const busEnv = (): Record<string, string> => ({
    DBUS_SESSION_BUS_ADDRESS: session.address,
    DBUS_SYSTEM_BUS_ADDRESS: system.address,
  });

  async function services(kind: 'session' | 'logind'): Promise<Services> {
    const started = await Services.start(kind, { ...process.env, ...busEnv() });
    stops.push(() => started.stop());
    return started;
  }

  async function drive(extra: Record<string, string | undefined>, binary = HOST_BIN): Promise<HostSession> {
    const host = await HostSession.start(dirs, extra, binary);
    stops.push(async () => {
      if (!(await gone(host.pid))) process.kill(host.pid, 'SIGKILL');
      host.driver.child.kill('SIGTERM');
      await waitExit(host.driver, 10_000).catch(() => undefined);
    });
    return host;
  }

  it('the session manager’s end: the café answers its query, quits with its last save and then says it is done', async () => {
    const manager = await services('session');
    const host = await drive(busEnv());
    await pastFirstRun(host);
    await stripMounted(host);
    await manager.said('registered app.sorvane.cafe');
    await pendingSave(host, 51_001);

    manager.send('query');
    await manager.said('response true ');
    expect(await gone(host.pid)).toBe(false); // a query alone ends nothing
    manager.send('end');
    await until('the café to end', host.pid);
    await manager.said('response true ', 2);
    expect(manager.output()).not.toContain('unregistered');
    expect(await savedBeans(dirs)).toBe(51_001);
  }, 120_000);

  it('logind’s shutdown: the café holds a delay, quits with its last save, and the delay goes with it', async () => {
    const logind = await services('logind');
    const host = await drive(busEnv());
    await stripMounted(host);
    await logind.said('inhibited shutdown Sorvane delay');
    await pendingSave(host, 52_001);

    logind.send('shutdown');
    await until('the café to end', host.pid);
    await logind.said('released');
    expect(await savedBeans(dirs)).toBe(52_001);
  }, 120_000);

  it('a plain quit leaves the session manager; with no session manager or logind the café runs as before', async () => {
    const bare = await drive(busEnv());
    await stripMounted(bare);
    process.kill(bare.pid, 'SIGTERM');
    await until('the café to end', bare.pid);
    expect(bare.driver.output()).not.toMatch(/sorvane\].*(bus|session|logind)|GLib-GIO/i);

    const manager = await services('session');
    const host = await drive(busEnv());
    await stripMounted(host);
    await manager.said('registered app.sorvane.cafe');
    process.kill(host.pid, 'SIGTERM');
    await until('the café to end', host.pid);
    await manager.said('unregistered');
    expect(manager.output()).not.toContain('response');
  }, 120_000);

  it('a release on trial ended with the session: its save is kept, its trial paused, and the next start runs it', async () => {
    const feedDir = join(dirs.root, 'feed');
    await mkdir(feedDir, { recursive: true });
    const feed = await UpdateFeed.start(feedDir);
    stops.push(() => feed.stop());
    const packagePath = join(dirs.root, 'next-package');
    await writeFile(packagePath, Buffer.concat([await readFile(TEST_BUILD), Buffer.from('\nthe next release\n')]));
    await feed.offer(NEXT, packagePath);
    const bin = join(dirs.root, 'bin');
    await mkdir(bin);
    const exe = join(bin, 'sorvane');
    await copyFile(TEST_BUILD, exe);
    await chmod(exe, 0o755);
    const nextPath = join(bin, '.sorvane.next');
    const marker = join(bin, '.sorvane.unproven');
    const updating = {
      SORVANE_NO_UPDATE: undefined,
      SORVANE_UPDATE_NOW: '1',
      SORVANE_UPDATE_AUTOINSTALL: '1',
      SORVANE_TEST_FEED: feed.url('/feed'),
      SORVANE_TEST_CA: feed.caFile,
      SORVANE_TEST_KEY: await feed.publicKey(),
      ...LONG_TRIAL,
    };
    // The old program downloads the release and hands over to it; no session manager yet.
    const old = runCollected(exe, [], hostEnv(dirs, updating));
    stops.push(() => stopRunning(old));
    expect((await waitExit(old, 120_000)).code).toBe(0);
    const onTrial = async (): Promise<number[] | undefined> => {
      const pids = await runningFrom(nextPath);
      return pids.length === 1 && (await lockHeld(marker)) ? pids : undefined;
    };
    const [first] = await waitFor('the new café on trial', onTrial, 60_000);
    await feed.nothingNew();
    process.kill(first!, 'SIGTERM'); // paused, so the driven start below resumes it
    await until('the first trial to pause', first!);
    const pausedBefore = Number(/^paused (\d+)/m.exec(await readFile(marker, 'utf8'))?.[1]);

    // The desktop starts the old program at the path: it runs the new one, on trial, in a session.
    const manager = await services('session');
    const cafe = await drive({ ...LONG_TRIAL, ...busEnv() }, exe);
    expect(await waitFor('the driven café on trial', onTrial, 60_000)).toEqual([cafe.pid]);
    await stripMounted(cafe);
    await manager.said('registered app.sorvane.cafe');
    await pendingSave(cafe, 53_001);
    manager.send('query');
    await manager.said('response true ');
    manager.send('end');
    await until('the café to end', cafe.pid);
    await manager.said('response true ', 2);

    expect(await savedBeans(dirs)).toBe(53_001);
    const text = await readFile(marker, 'utf8');
    expect(text.startsWith(`${NEXT}\n`), text).toBe(true);
    // Paused again, with no less than it had run (it counts on once its page has proved itself).
    expect(Number(/^paused (\d+)/m.exec(text)?.[1])).toBeGreaterThanOrEqual(pausedBefore);
    expect(await readdir(bin)).toContain('.sorvane.next');

    // The next start runs the update again, on its trial.
    const again = runCollected(exe, [], hostEnv(dirs, LONG_TRIAL));
    stops.push(() => stopRunning(again));
    const [next] = await waitFor('the new café again', onTrial, 60_000);
    expect(next).toBe(again.child.pid);
    expect(again.output()).not.toContain('did not finish its trial');
  }, 300_000);
});
