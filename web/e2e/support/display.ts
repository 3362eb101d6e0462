// An X server of a test's own, so a test that changes the desktop (its
// colour, a compositor) runs beside the others without touching theirs.
// The server keeps its state when its last client leaves (-noreset): a
// desktop colour set before the strip starts stays.
import { spawn } from 'node:child_process';
import { waitExit, runCollected } from './host';

export interface OwnDisplay {
  /** The DISPLAY value, ":N". */
  name: string;
  /** Runs an X client on this display; answers its output, fails on a non-zero exit. */
  tool(bin: string, args: string[]): Promise<string>;
  close(): Promise<void>;
}

/** Starts Xvfb on a free display number with one screen of the given size ("1920x1080x24"). */
export async function startDisplay(screen: string): Promise<OwnDisplay> {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', screen, '-nolisten', 'tcp', '-noreset'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  const number = await new Promise<string>((ok, no) => {
    let text = '';
    const fd = server.stdio[3] as NodeJS.ReadableStream;
    fd.on('data', (chunk: Buffer) => {
      text += chunk.toString();
      if (text.includes('\n')) ok(text.trim());
    });
    server.on('exit', (code) => no(new Error(`Xvfb ended before it answered (exit ${code})`)));
  });
  const name = `:${number}`;
  return {
    name,
    async tool(bin, args) {
      const run = runCollected(bin, args, { ...process.env, DISPLAY: name });
      const done = await waitExit(run, 15_000);
      if (done.code !== 0) throw new Error(`${bin} ${args.join(' ')} failed: ${done.output}`);
      return done.output;
    },
    async close() {
      server.kill('SIGTERM');
      await new Promise((ok) => (server.exitCode !== null ? ok(null) : server.on('exit', ok)));
    },
  };
}
