// The updater's end-to-end rig: a loopback feed that offers a signed release,
// copies of the test build installed in folders of their own and started
// against it, and the checks on what a hand-over leaves behind. The test
// build checks the feed at once and installs what it finds; the release is
// either the successor stub (a small real program that takes over as the café
// does and can be told to die, hang or pause) or the test build itself.
import { existsSync } from 'node:fs';
import { chmod, copyFile, mkdir, readdir, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { afterAll, afterEach, beforeAll, expect } from 'vitest';
import {
  HOST_BIN,
  IDENTIFIER,
  gone,
  requireHost,
  hostEnv,
  lockHeld,
  lockHolders,
  makeDirs,
  runCollected,
  runningFrom,
  waitExit,
  waitFor,
  type HostDirs,
  type HostSession,
  type Running,
} from './host';
import { UpdateFeed } from './updateFeed';
import { shiftVersion } from '../../tests/support/versions';

/** The release the feed offers: one newer than this build. */
export const NEXT = shiftVersion(1);

export const TEST_BUILD = resolve(HOST_BIN, '../sorvane_test_build');
/** A new program's trial in these tests, for the five minutes it runs in the product. */
export const TRIAL_MS = 15_000;
const DROPPED = `[sorvane] the update to ${NEXT} did not finish its trial; the program before it runs`;
export const SUCCESSOR = resolve(HOST_BIN, '../update_successor_stub');
/** A trial long enough to outlast each test, so only a stop or a drop ends it. */
export const LONG_TRIAL = { SORVANE_TEST_TRIAL_MS: '600000' };

/** Until the café says a downloaded update waits. */
export async function updateWaits(session: HostSession): Promise<void> {
  await waitFor(
    'the update to wait',
    async () => {
      const pending = await session.invoke('update_pending');
      return pending.ok && pending.value !== null ? true : undefined;
    },
    60_000,
  );
}

/** The process id the stub reported once it held the lock. */
export function stubPid(report: string): Promise<number> {
  return waitFor('the new program', async () => {
    const [first, second] = existsSync(report) ? (await readFile(report, 'utf8')).split('\n') : [];
    return first && second !== undefined ? Number(first) : undefined;
  });
}

/** Waits until the café's output has a line. */
export function outputHas(host: Running, text: string): Promise<true> {
  return waitFor(`"${text}"`, async () => (host.output().includes(text) ? true : undefined), 60_000);
}

/** Kills a process and waits until it is gone. */
export async function kill(pid: number): Promise<void> {
  process.kill(pid, 'SIGKILL');
  await waitFor('the process to end', async () => ((await gone(pid)) ? true : undefined));
}

/** Ends a process as a logout or a shutdown does and waits until it is gone. */
export async function terminate(pid: number): Promise<void> {
  process.kill(pid, 'SIGTERM');
  await waitFor('the process to end', async () => ((await gone(pid)) ? true : undefined), 30_000);
}

/** The file is the test build (old) or the stub (new) byte for byte, with nothing left beside it. */
export async function expectOnDisk(exe: string, bin: string, want: 'old' | 'new'): Promise<void> {
  await waitFor('the folder to settle', async () => ((await readdir(bin)).length === 1 ? true : undefined));
  expect(await readdir(bin)).toEqual(['sorvane']);
  expect((await readFile(exe)).equals(await readFile(want === 'old' ? TEST_BUILD : SUCCESSOR))).toBe(true);
}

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
export async function pausedAt(bin: string): Promise<number | undefined> {
  const marker = await readFile(join(bin, '.sorvane.unproven'), 'utf8');
  expect(marker.startsWith(`${NEXT}\n`), marker).toBe(true);
  const ran = /^paused (\d+)/m.exec(marker)?.[1];
  return ran === undefined ? undefined : Number(ran);
}

/**
 * One describe's folders, feed and processes. The helpers are arrow
 * functions, so a test file can take them out of the rig by name.
 */
class UpdateRig {
  dirs!: HostDirs;
  feed!: UpdateFeed;
  /** Every process a test started or found, killed after it. */
  readonly started: number[] = [];
  /** For each café started by expectStartsACafe, how long it took to hold the lock, in ms. */
  readonly tookLockAfter: number[] = [];
  private starts = 0;

  async open(): Promise<void> {
    this.dirs = await makeDirs();
    await mkdir(join(this.dirs.root, 'feed'));
    this.feed = await UpdateFeed.start(join(this.dirs.root, 'feed'));
  }

  async killStarted(): Promise<void> {
    for (const pid of this.started) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        // already gone
      }
      await waitFor('a process of the test to end', async () => ((await gone(pid)) ? true : undefined));
    }
    this.started.length = 0;
  }

  async close(): Promise<void> {
    this.feed?.stop();
    await rm(this.dirs.root, { recursive: true, force: true, maxRetries: 10 });
  }

  readonly track = (run: Running): Running => {
    if (run.child.pid) this.started.push(run.child.pid);
    return run;
  };

  /** The test build installed at bin/sorvane in a folder of its own, started against the feed. */
  readonly startInstalled = async (
    name: string,
    extra: Record<string, string | undefined> = {},
  ): Promise<{ exe: string; bin: string; report: string; host: Running }> => {
    const { exe, bin, report, env } = await this.installedCopy(name, extra);
    return { exe, bin, report, host: this.track(runCollected(exe, [], env)) };
  };

  /** The test build copied to bin/sorvane in a folder of its own, and the environment that points it at the feed. */
  readonly installedCopy = async (
    name: string,
    extra: Record<string, string | undefined> = {},
  ): Promise<{ exe: string; bin: string; report: string; env: NodeJS.ProcessEnv }> => {
    const bin = join(this.dirs.root, name);
    await mkdir(bin);
    const exe = join(bin, 'sorvane');
    await copyFile(TEST_BUILD, exe);
    await chmod(exe, 0o755);
    const report = join(this.dirs.root, `${name}.report`);
    const env = hostEnv(this.dirs, {
      SORVANE_NO_UPDATE: undefined,
      SORVANE_UPDATE_NOW: '1',
      SORVANE_UPDATE_AUTOINSTALL: '1',
      SORVANE_TEST_FEED: this.feed.url('/feed'),
      SORVANE_TEST_CA: this.feed.caFile,
      SORVANE_TEST_KEY: await this.feed.publicKey(),
      SORVANE_TEST_REPORT: report,
      SORVANE_TEST_TRIAL_MS: String(TRIAL_MS),
      ...extra,
    });
    return { exe, bin, report, env };
  };

  /** Offers the successor stub as the next release. */
  readonly offerSuccessor = async (): Promise<void> => {
    const packagePath = join(this.dirs.root, 'successor');
    await copyFile(SUCCESSOR, packagePath);
    await this.feed.offer(NEXT, packagePath);
  };

  /** Offers the test build itself, marked with `name`, as the next release. */
  readonly offerItself = async (name: string): Promise<void> => {
    const packagePath = join(this.dirs.root, `${name}-package`);
    await writeFile(packagePath, Buffer.concat([await readFile(TEST_BUILD), Buffer.from(`\nthe next release (${name})\n`)]));
    await this.feed.offer(NEXT, packagePath);
  };

  /** Offers the test build itself as the next release; its folder, its new program's path and the old café. */
  readonly installItself = async (
    name: string,
    extra: Record<string, string | undefined> = {},
  ): Promise<{ exe: string; bin: string; nextPath: string; next: Buffer; host: Running }> => {
    await this.offerItself(name);
    const { exe, bin, host } = await this.startInstalled(name, extra);
    const next = await readFile(join(this.dirs.root, `${name}-package`));
    const nextPath = join(bin, '.sorvane.next');
    await waitFor('the new program beside', async () => (existsSync(nextPath) ? true : undefined), 60_000);
    await this.feed.nothingNew(); // the new program checks too
    return { exe, bin, nextPath, next, host };
  };

  /** The new café once it has taken over (the old one ended) and holds the install for its trial. */
  readonly onTrial = async (host: Running, bin: string, nextPath: string): Promise<number> => {
    const done = await waitExit(host, 90_000);
    expect(done.code, done.output).toBe(0);
    const [pid] = await waitFor('the new café on trial', async () => {
      const pids = await runningFrom(nextPath);
      return pids.length === 1 && (await lockHeld(join(bin, '.sorvane.unproven'))) ? pids : undefined;
    });
    this.started.push(pid!);
    return pid!;
  };

  /** The test build installed as the next release, its trial paused by a logout's SIGTERM. */
  readonly pausedTrial = async (name: string): Promise<{ exe: string; bin: string; nextPath: string }> => {
    const { exe, bin, nextPath, host } = await this.installItself(name, LONG_TRIAL);
    await terminate(await this.onTrial(host, bin, nextPath));
    expect(await readFile(join(bin, '.sorvane.unproven'), 'utf8')).toMatch(/^paused \d+/m);
    return { exe, bin, nextPath };
  };

  /** A second launch of exe finds the lock taken, knocks and ends (the stub ends with 3 then). */
  readonly expectLockHeld = async (exe: string, onDisk: 'old' | 'new' = 'old'): Promise<void> => {
    const second = runCollected(exe, [], hostEnv(this.dirs));
    const done = await waitExit(second, 30_000);
    expect(done.code, done.output).toBe(onDisk === 'old' ? 0 : 3);
  };

  /** Starting the executable runs a café of the wanted program that holds the lock. */
  readonly expectStartsACafe = async (exe: string, bin: string, want: 'old' | 'new'): Promise<Running> => {
    const socket = join(this.dirs.runtime, `${IDENTIFIER}.sock`);
    const since = Date.now();
    const report = join(this.dirs.root, `start-${++this.starts}`);
    const cafe = this.track(runCollected(exe, [], hostEnv(this.dirs, { SORVANE_TEST_REPORT: report })));
    await waitFor(
      'the café to take the lock',
      async () => (existsSync(socket) && (await stat(socket)).ctimeMs >= since ? true : undefined),
      60_000,
    ).catch(async (error: unknown) => {
      const holders = await lockHolders(join(this.dirs.runtime, `${IDENTIFIER}.lock`));
      throw new Error(
        `${String(error)}; the lock is held by ${holders.join(', ') || 'nobody'}; the café's exit: ${cafe.child.exitCode ?? cafe.child.signalCode ?? 'none, still running'}\n${cafe.output()}`,
        {
          cause: error,
        },
      );
    });
    this.tookLockAfter.push(Date.now() - since);
    await this.expectLockHeld(exe, want);
    expect(cafe.child.exitCode, cafe.output()).toBeNull();
    await expectOnDisk(exe, bin, want);
    const running = await readFile(`/proc/${cafe.child.pid}/exe`);
    expect(running.equals(await readFile(want === 'old' ? TEST_BUILD : SUCCESSOR))).toBe(true);
    if (want === 'old' && existsSync(join(bin, '.sorvane.unproven'))) throw new Error('the marker stayed');
    return cafe;
  };

  /**
   * After a release failed its trial: the next start runs the old program
   * holding the lock and says so once; the start after it says nothing.
   */
  readonly expectDroppedOnce = async (exe: string, bin: string): Promise<void> => {
    const first = await this.expectStartsACafe(exe, bin, 'old');
    expect(first.output().split(DROPPED).length - 1, first.output()).toBe(1);
    await kill(first.child.pid!);
    const second = await this.expectStartsACafe(exe, bin, 'old');
    expect(second.output()).not.toContain('did not finish its trial');
  };

  /** The café still runs, its file is the test build byte for byte, and it holds the lock. */
  readonly expectCafeKept = async (host: Running, exe: string, bin: string): Promise<void> => {
    expect(host.child.exitCode, host.output()).toBeNull();
    await expectOnDisk(exe, bin, 'old');
    await this.expectLockHeld(exe);
    expect(host.child.exitCode, host.output()).toBeNull();
  };

  /** The one café runs the new program on trial, as the process pid, and holds the lock and the install. */
  readonly expectOnTrial = async (bin: string, nextPath: string, pid: number): Promise<void> => {
    const lock = join(this.dirs.runtime, `${IDENTIFIER}.lock`);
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
  };

  /** The next start of the old program at the path runs the new one on its trial; it is stopped after. */
  readonly expectNextStartRunsTheUpdate = async (exe: string, bin: string, nextPath: string): Promise<void> => {
    const cafe = this.track(runCollected(exe, [], hostEnv(this.dirs, { SORVANE_TEST_TRIAL_MS: '600000' })));
    const pid = await newCafeOnTrial(bin, nextPath).catch((error: unknown) => {
      throw new Error(`${String(error)}\n${cafe.output()}`, { cause: error });
    });
    expect(pid).toBe(cafe.child.pid);
    expect(cafe.output()).not.toContain('did not finish its trial');
    await kill(pid);
  };
}

/**
 * The rig for the calling describe: its folders and feed made before its
 * tests and removed after them, and every process a test started killed
 * after that test. Fails the file when the test build or the stub is missing.
 */
export function useUpdateRig(): UpdateRig {
  requireHost([TEST_BUILD, SUCCESSOR]);
  const rig = new UpdateRig();
  beforeAll(() => rig.open());
  afterEach(() => rig.killStarted());
  afterAll(() => rig.close());
  return rig;
}
