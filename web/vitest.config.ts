import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    include: ['tests/**/*.test.ts'],
    environment: 'node',
    pool: 'threads',
    // Some cases build megabyte-sized saves; on a busy machine they need more than the default five seconds.
    testTimeout: 30_000,
  },
});
