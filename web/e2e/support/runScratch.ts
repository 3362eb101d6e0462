// Global set-up of the browser and host tests: one temporary folder for the
// whole run, which every test file's folder, and every temporary file of the
// programs the files start, go into (TMPDIR). It is removed when the run
// ends, also after a file whose set-up failed or whose worker was killed.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export default function setup(): () => void {
  const root = mkdtempSync(join(tmpdir(), 'sorvane-e2e-'));
  process.env.TMPDIR = root;
  return () => rmSync(root, { recursive: true, force: true, maxRetries: 10 });
}
