// Set-up file of the browser and host tests: each test file runs in a home of
// its own. HOME, the XDG folders and TMPDIR point into the file's temporary
// folder, so the browsers, the host, the window manager and the libraries
// under them (fontconfig, Mesa, GStreamer) write nothing into the user's home
// or the shared temporary folder, and all of it goes with the file.
//
// When a test of the file fails, the screen is shot and the file's pictures
// are kept under build/e2e-failed/, named in the failure's message.
import { spawnSync } from 'node:child_process';
import { cpSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
import { join, relative, resolve } from 'node:path';
import type { RunnerTask as Task, RunnerTestFile as File } from 'vitest';
import { afterAll, afterEach } from 'vitest';
import { scratchDir, shotsDir } from './scratch';

const WEB = resolve(import.meta.dirname, '../..');
/** Where a failing file's pictures are kept. */
const FAILED_SHOTS = resolve(WEB, '../build/e2e-failed');

const scratch = scratchDir();
const folder = (name: string) => {
  const dir = join(scratch, name);
  mkdirSync(dir, { recursive: true, mode: 0o700 });
  return dir;
};
Object.assign(process.env, {
  HOME: folder('home'),
  XDG_CONFIG_HOME: folder('config'),
  XDG_CACHE_HOME: folder('cache'),
  XDG_DATA_HOME: folder('data'),
  XDG_STATE_HOME: folder('state'),
  XDG_RUNTIME_DIR: folder('run'),
  TMPDIR: folder('tmp'),
});

let kept: string | undefined;

/** The folder this file's pictures are kept in once a test failed: a new one for each run. */
function keptDir(file: File): string {
  if (!kept) {
    const name = relative(join(WEB, 'e2e'), file.filepath)
      .replace(/\.e2e\.ts$/, '')
      .replaceAll('/', '-');
    kept = process.env.SORVANE_SHOTS || join(FAILED_SHOTS, `${name}-${new Date().toISOString().replaceAll(':', '-')}`);
  }
  return kept;
}

/** A picture of the whole screen of the file's X server, as it is now; a failure to shoot is noted in the folder. */
function shootScreen(name: string): void {
  const path = join(shotsDir(), `${name.replace(/[^\w.-]+/g, '_').slice(0, 80)}.png`);
  const shot = spawnSync('import', ['-window', 'root', path], { timeout: 60_000, encoding: 'utf8' });
  if (shot.status !== 0) console.error(`no picture of the failing screen: ${shot.error ?? shot.stderr}`);
}

function failed(task: Task): boolean {
  return task.result?.state === 'fail' || (task.type === 'suite' && task.tasks.some(failed));
}

/** Adds where the pictures are to the failure's messages. */
function notePictures(task: Task, dir: string): void {
  for (const error of task.result?.errors ?? []) {
    if (!error.message?.includes(dir)) error.message = `${error.message ?? ''}\n(the screen and this file's pictures: ${dir})`;
  }
}

afterEach(({ task }) => {
  if (task.result?.state !== 'fail') return;
  shootScreen(`failed-${task.name}`);
  notePictures(task, keptDir(task.file));
});

// A suite hook's first argument is the fixtures, which these hooks use none of.
afterAll(async ({}, suite) => {
  const file = suite as File;
  if (failed(file)) {
    // A set-up that failed has no test of its own to shoot the screen after.
    shootScreen('failed-at-the-end');
    const dir = keptDir(file);
    if (dir !== shotsDir()) cpSync(shotsDir(), dir, { recursive: true });
    // Beside the pictures, what failed and how.
    const report: string[] = [];
    const noteAll = (task: Task): void => {
      if (task.result?.state === 'fail') {
        report.push(`${task.name}:\n${(task.result.errors ?? []).map((e) => e.message).join('\n')}\n`);
        notePictures(task, dir);
      }
      if (task.type === 'suite') task.tasks.forEach(noteAll);
    };
    noteAll(file);
    writeFileSync(join(dir, 'failures.txt'), report.join('\n'));
    console.error(`${file.name}: the screen and the file's pictures are kept in ${dir}`);
  }
  await endProcessesIn(scratch);
  rmSync(scratch, { recursive: true, force: true, maxRetries: 10 });
});

/** Processes other than this one started with the file's folders in their environment. */
function processesIn(dir: string): number[] {
  const mark = `TMPDIR=${join(dir, 'tmp')}\0`;
  const found: number[] = [];
  for (const name of readdirSync('/proc')) {
    const pid = Number(name);
    if (!Number.isInteger(pid) || pid === process.pid) continue;
    try {
      if (`${readFileSync(`/proc/${name}/environ`, 'latin1')}\0`.includes(mark)) found.push(pid);
    } catch {
      // Gone meanwhile, or not ours to read.
    }
  }
  return found;
}

/**
 * Waits for what the file started (a host's web process, a window manager)
 * to end, as they may still write into the file's folder while they close;
 * what is still there after a while is stopped, and named.
 */
async function endProcessesIn(dir: string): Promise<void> {
  for (let waited = 0; waited < 15_000 && processesIn(dir).length > 0; waited += 250) await sleep(250);
  const left = processesIn(dir);
  if (left.length === 0) return;
  console.error(`stopping what the file left running: ${left.map((pid) => describeProcess(pid)).join(', ')}`);
  for (const pid of left) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // Ended on its own meanwhile.
    }
  }
  for (let waited = 0; waited < 5_000 && processesIn(dir).length > 0; waited += 100) await sleep(100);
}

function describeProcess(pid: number): string {
  try {
    return `${pid} ${readFileSync(`/proc/${pid}/cmdline`, 'latin1').split('\0')[0]}`;
  } catch {
    return String(pid);
  }
}
