// A private X server per launch, so host files can run side by side: Xvfb
// at a given screen size picks a free display number itself (-displayfd),
// optionally with a compositor (xcompmgr) on it. The server keeps its state
// when its last client leaves (-noreset): a desktop colour set before the
// strip starts stays.
import { spawn, type ChildProcess } from 'node:child_process';
import { runCollected, waitFor, xtool } from './host';

export interface Display {
  /** ":N", for DISPLAY. */
  name: string;
  /** Runs an X client on this display and returns its output. */
  run(bin: string, args: string[]): Promise<string>;
  stop(): Promise<void>;
}

function readDisplayNumber(server: ChildProcess): Promise<string> {
  return new Promise((ok, no) => {
    let text = '';
    const pipe = server.stdio[3] as NodeJS.ReadableStream | null;
    pipe?.on('data', (chunk: Buffer) => {
      text += chunk.toString();
      if (text.includes('\n')) ok(`:${text.trim()}`);
    });
    server.on('exit', (code) => no(new Error(`Xvfb ended (${code}) before naming its display`)));
  });
}

/** Starts Xvfb with one screen of `width`x`height`, and xcompmgr when `compositor` is set. */
export async function startDisplay(width: number, height: number, compositor = false): Promise<Display> {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp', '-noreset'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  const name = await readDisplayNumber(server);
  const run = (bin: string, args: string[]) => xtool(bin, args, name);
  const helpers = compositor ? [runCollected('xcompmgr', [], { ...process.env, DISPLAY: name })] : [];
  if (compositor)
    await waitFor('xcompmgr', async () =>
      (await run('xdotool', ['search', '--name', '^xcompmgr$']).catch(() => '')).trim() ? true : undefined,
    );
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
