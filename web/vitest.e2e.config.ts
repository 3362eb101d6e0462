import { defineConfig } from 'vitest/config';

// Browser and end-to-end tests: Debian's Chromium through playwright-core,
// and the real host executable under Xvfb through WebKitWebDriver.
export default defineConfig({
  test: {
    include: ['e2e/**/*.e2e.ts'],
    environment: 'node',
    pool: 'forks',
    fileParallelism: false,
    // In CI a missing display, browser or host fails the run instead of skipping.
    globalSetup: ['e2e/support/ciPrerequisites.ts'],
    testTimeout: 60_000,
    hookTimeout: 60_000,
    // Browsers under a loaded machine answer slowly; polls wait, they don't sleep.
    expect: { poll: { timeout: 10_000 } },
  },
});
