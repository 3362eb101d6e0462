// Files a test writes go under a temporary folder of its own test file, so
// two runs (or two files running side by side) never meet on a fixed path.
// fileScratch.ts makes it before the file's tests and removes it after them;
// it lies in the run's folder (runScratch.ts), removed when the run ends
// whatever became of its files.
import { mkdirSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

let scratch: string | undefined;

/** This test file's temporary folder. */
export function scratchDir(): string {
  scratch ??= mkdtempSync(join(tmpdir(), 'f-'));
  return scratch;
}

/**
 * Where screenshots go: SORVANE_SHOTS when set (kept there to look at), else
 * a folder in the file's temporary folder, kept under build/ when a test of
 * the file fails (see fileScratch.ts).
 */
export function shotsDir(): string {
  const dir = process.env.SORVANE_SHOTS || join(scratchDir(), 'shots');
  mkdirSync(dir, { recursive: true });
  return dir;
}
