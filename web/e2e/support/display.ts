// A private X server for a test that needs a screen of its own size or a
// compositor (xcompmgr) on it, beside the file's own server.
import { startXvfb } from './xvfb';
import { startCompositor, xtool } from './host';

export interface Display {
  /** ":N", for DISPLAY. */
  name: string;
  /** Runs an X client on this display and returns its output. */
  run(bin: string, args: string[]): Promise<string>;
  stop(): Promise<void>;
}

/** Starts Xvfb with one screen of `width`x`height`, and xcompmgr when `compositor` is set. */
export async function startDisplay(width: number, height: number, compositor = false): Promise<Display> {
  const { server, display: name } = await startXvfb(width, height);
  const run = (bin: string, args: string[]) => xtool(bin, args, name);
  const helpers = compositor ? [await startCompositor(name)] : [];
  return {
    name,
    run,
    async stop() {
      for (const helper of helpers) helper.child.kill('SIGTERM');
      server.kill('SIGTERM');
      await new Promise((ok) => (server.exitCode !== null ? ok(null) : server.once('exit', ok)));
    },
  };
}
