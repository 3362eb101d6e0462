// `make lint`, `make tidy` and `make format` on a machine that ran only
// `scripts/bootstrap run`: each stops at once, before its long checks or
// builds, naming the missing tools and the set-up that installs them.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, describe, expect, it } from 'vitest';

const ROOT = fileURLToPath(new URL('../../..', import.meta.url));
const scratch = mkdtempSync(join(tmpdir(), 'sorvane-tools-'));
afterAll(() => rmSync(scratch, { recursive: true, force: true }));

/** A folder for PATH holding every program of the system's own folders but `without`. */
function pathWithout(without: readonly string[]): string {
  const dir = mkdtempSync(join(scratch, 'bin-'));
  for (const from of ['/usr/local/bin', '/usr/bin', '/bin']) {
    let names: string[] = [];
    try {
      names = readdirSync(from);
    } catch {
      continue;
    }
    for (const name of names) {
      if (without.includes(name)) continue;
      try {
        symlinkSync(join(from, name), join(dir, name));
      } catch {
        // The same name in an earlier folder wins, as on PATH.
      }
    }
  }
  return dir;
}

describe('the test tools a check needs', () => {
  it.each([
    ['lint', ['clang-format', 'clang-tidy', 'shellcheck', 'pyflakes3']],
    ['lint', ['pyflakes3']],
    ['tidy', ['clang-tidy']],
    ['format', ['clang-format']],
  ])('make %s without %j stops first and says which set-up to run', (target, missing) => {
    const run = spawnSync('make', ['--no-print-directory', '-C', ROOT, target], {
      encoding: 'utf8',
      env: { ...process.env, PATH: pathWithout(missing), MAKEFLAGS: '' },
      // Without the check the long run starts; it is cut off here.
      timeout: 60_000,
    });
    expect(run.status).toBe(2);
    expect(run.stderr).toContain(
      `make ${target}: missing ${missing.join(' ')}; run scripts/bootstrap test (it installs the test tools), then run it again.\n`,
    );
    // Nothing else ran: no type check, formatter or build.
    expect(run.stdout).toBe('');
  });
});
