import { availableParallelism } from 'node:os';
import { relative } from 'node:path';
import { defineConfig } from 'vitest/config';
import { BaseSequencer, type TestSpecification } from 'vitest/node';

// Files run side by side: each has its own X server (e2e/support/fileDisplay.ts),
// its own browser or host and its own temporary folders. A browser file keeps
// a core busy, so half the cores this process may use (taskset counts) run
// files, at least one; E2E_WORKERS overrides.
const workers = Number(process.env.E2E_WORKERS) || Math.max(1, Math.floor(availableParallelism() / 2));

// Files that take minutes start first, so none is left running alone at the
// end. Vitest orders by the durations it remembers, but a fresh clone has
// none and it then runs the largest files first: the text-fit pages share
// one module and their files are the smallest.
const LONG_FILES = [
  'e2e/host/update.e2e.ts',
  'e2e/host/updateFailures.e2e.ts',
  'e2e/host/reach.e2e.ts',
  'e2e/pages/textFit',
  'e2e/pages/phoneLanguages',
];

class LongFilesFirst extends BaseSequencer {
  override async sort(files: TestSpecification[]): Promise<TestSpecification[]> {
    const order = await super.sort(files);
    const long = (f: TestSpecification) => LONG_FILES.some((p) => relative(f.project.config.root, f.moduleId).startsWith(p));
    return [...order.filter(long), ...order.filter((f) => !long(f))];
  }
}

// Browser and end-to-end tests: Debian's Chromium through playwright-core,
// and the real host executable under Xvfb through WebKitWebDriver.
export default defineConfig({
  test: {
    include: ['e2e/**/*.e2e.ts'],
    environment: 'node',
    pool: 'forks',
    fileParallelism: true,
    maxWorkers: workers,
    sequence: { sequencer: LongFilesFirst },
    // A missing X server, browser or desktop tool fails the run at once; a
    // file that runs the real host fails when the host cannot run (requireHost).
    // Everything temporary goes into the run's folder, removed at its end.
    globalSetup: ['e2e/support/prerequisites.ts', 'e2e/support/runScratch.ts'],
    // Each file: its own X server, then its own home and temporary folder
    // (whose clean-up, running first, still sees the screen of a failure).
    setupFiles: ['e2e/support/fileDisplay.ts', 'e2e/support/fileScratch.ts'],
    // Bounds, not budgets: files run side by side on a shared machine, where
    // starting the host twice in one test can take a minute.
    testTimeout: 120_000,
    hookTimeout: 120_000,
    // Browsers under a loaded machine answer slowly; polls wait, they don't sleep.
    expect: { poll: { timeout: 10_000 } },
  },
});
