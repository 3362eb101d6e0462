// The updater end to end: the test build of the executable (its feed,
// CA and key come from the environment) checks a loopback feed at once,
// downloads a signed package (a script), installs it over its own file and
// hands over to it.
import { existsSync } from 'node:fs';
import { chmod, copyFile, mkdir, readdir, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { HOST_BIN, requireHost, hostEnv, makeDirs, runCollected, waitExit, waitFor, type HostDirs } from '../support/host';
import { UpdateFeed } from '../support/updateFeed';

const TEST_BUILD = resolve(HOST_BIN, '../sorvane_test_build');
const available = requireHost([TEST_BUILD]);

// The signed package: writes its pid where the test looks, then waits as
// itself (exec keeps the pid, session, signal mask and descriptors).
const PACKAGE = `#!/bin/sh
echo $$ > "$SORVANE_TEST_REPORT"
exec sleep 60
`;

describe.skipIf(!available)('signed background update', () => {
  let dirs: HostDirs;
  let feed: UpdateFeed;
  let started = 0;

  beforeAll(async () => {
    dirs = await makeDirs();
    await mkdir(join(dirs.root, 'feed'));
    feed = await UpdateFeed.start(join(dirs.root, 'feed'));
  });
  afterAll(async () => {
    feed?.stop();
    if (started) process.kill(started, 'SIGKILL');
    await rm(dirs.root, { recursive: true, force: true, maxRetries: 10 });
  });

  it('replaces the executable with the signed package and starts it on its own', async () => {
    const bin = join(dirs.root, 'bin');
    await mkdir(bin);
    const exe = join(bin, 'sorvane');
    await copyFile(TEST_BUILD, exe);
    await chmod(exe, 0o755);
    const packagePath = join(dirs.root, 'package.sh');
    await writeFile(packagePath, PACKAGE);
    await feed.offer('0.1.28', packagePath);
    const report = join(dirs.root, 'report');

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
    const done = await waitExit(host, 30_000);
    expect(done.code, done.output).toBe(0);
    expect(done.output).not.toContain('update install failed');

    // The file is the package now, with the program's mode, and nothing else was left beside it.
    expect(await readFile(exe, 'utf8')).toBe(PACKAGE);
    expect((await stat(exe)).mode & 0o777).toBe(0o755);
    expect(await readdir(bin)).toEqual(['sorvane']);

    // The package runs in a session of its own, with no signal blocked and
    // no descriptor of ours beyond the standard three.
    started = await waitFor('the new program', async () => {
      const text = existsSync(report) ? (await readFile(report, 'utf8')).trim() : '';
      return text ? Number(text) : undefined;
    });
    const status = await readFile(`/proc/${started}/status`, 'utf8');
    expect(/SigBlk:\s*(\S+)/.exec(status)?.[1]).toBe('0000000000000000');
    const statText = await readFile(`/proc/${started}/stat`, 'utf8');
    const session = Number(statText.slice(statText.lastIndexOf(')') + 2).split(' ')[3]);
    expect(session).toBe(started);
    expect((await readdir(`/proc/${started}/fd`)).sort()).toEqual(['0', '1', '2']);
  });
});
