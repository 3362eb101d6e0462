// A private X server for tests: Xvfb (1920×1080, depth 24 unless asked
// otherwise) on a display number it picks itself. It keeps its state when its
// last client leaves (-noreset): a desktop colour set before the strip starts
// stays.
import { spawn, type ChildProcess } from 'node:child_process';
import { onPath } from './tools';

/** The X server, found on PATH (package xvfb). */
export const XVFB = 'Xvfb';
const START_TIMEOUT_MS = 30_000;

/** Starts Xvfb on a display number it picks itself; answers the process and its DISPLAY. */
export function startXvfb(width = 1920, height = 1080): Promise<{ server: ChildProcess; display: string }> {
  // -displayfd: the server takes the first free number and writes it to fd 3 once it listens.
  if (!onPath(XVFB)) return Promise.reject(new Error(`${XVFB} is not on PATH: the tests need an X server of their own.`));
  const screen = `${width}x${height}x24`;
  // setpriv (util-linux) asks the kernel to end the server with the test
  // process, however that ends: a file whose set-up failed is ended with
  // SIGTERM, before any afterAll could stop it.
  const server = spawn(
    'setpriv',
    ['--pdeathsig', 'SIGTERM', '--', XVFB, '-displayfd', '3', '-screen', '0', screen, '-nolisten', 'tcp', '-noreset'],
    { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] },
  );
  let log = '';
  server.stderr?.on('data', (chunk: Buffer) => (log += chunk.toString()));
  return new Promise((ok, no) => {
    let answer = '';
    const fail = (why: string) => {
      clearTimeout(timer);
      server.kill('SIGKILL');
      no(new Error(`Xvfb did not start: ${why}\n${log}`));
    };
    const timer = setTimeout(() => fail(`no display after ${START_TIMEOUT_MS} ms`), START_TIMEOUT_MS);
    server.on('error', (error) => fail(String(error)));
    server.on('exit', (code, signal) => fail(`exited (${code ?? signal})`));
    server.stdio[3]?.on('data', (chunk: Buffer) => {
      answer += chunk.toString();
      if (!answer.includes('\n')) return;
      clearTimeout(timer);
      server.removeAllListeners('exit');
      ok({ server, display: `:${answer.trim()}` });
    });
  });
}
