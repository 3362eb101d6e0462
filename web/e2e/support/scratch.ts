// Files a test writes go under a temporary folder of its own test file, so
// two runs (or two files running side by side) never meet on a fixed path.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll } from 'vitest';

let scratch: string | undefined;

/** This test file's temporary folder, made on first use and removed after its tests. */
export function scratchDir(): string {
  if (scratch) return scratch;
  const dir = mkdtempSync(join(tmpdir(), 'sorvane-e2e-'));
  afterAll(() => rmSync(dir, { recursive: true, force: true, maxRetries: 10 }));
  scratch = dir;
  return dir;
}

/** Where screenshots go: SORVANE_SHOTS when set (kept there to look at), else the file's temporary folder. */
export function shotsDir(): string {
  return process.env.SORVANE_SHOTS || scratchDir();
}
