// The client's builds say nothing about themselves: a warning printed on every
// build is one nobody reads, and it hides the one that matters.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build, createLogger, type Logger } from 'vite';
import { describe, expect, it, onTestFinished } from 'vitest';

const WEB = fileURLToPath(new URL('../..', import.meta.url));

/** A logger that keeps every warning and error it is given, and prints nothing. */
function keepingLogger(said: string[]): Logger {
  const logger = createLogger('warn', { allowClearScreen: false });
  logger.warn = (message) => void said.push(message);
  logger.warnOnce = (message) => void said.push(message);
  logger.error = (message) => void said.push(message);
  logger.info = () => {};
  return logger;
}

describe('the client build', () => {
  it.each(['production', 'web'])(
    'in the mode %s prints no warning',
    async (mode) => {
      const said: string[] = [];
      // Written out, as the size report comes only after the files are.
      const outDir = await mkdtemp(join(tmpdir(), 'sorvane-build-'));
      onTestFinished(() => rm(outDir, { recursive: true, force: true }));
      await build({
        root: WEB,
        configFile: `${WEB}/vite.config.ts`,
        mode,
        logLevel: 'warn',
        customLogger: keepingLogger(said),
        build: { outDir, emptyOutDir: true },
      });
      expect(said).toEqual([]);
    },
    120_000,
  );
});
