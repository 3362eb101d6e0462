// Set-up file of the browser and host tests: every test file gets an X server
// of its own (Xvfb, 1920×1080, depth 24), so files that move the pointer, run
// a window manager or a compositor can run side by side. DISPLAY points at it
// for the file's lifetime; when no X server starts, the file fails.
import { afterAll } from 'vitest';
import { startXvfb } from './xvfb';

const { server, display } = await startXvfb();
process.env.DISPLAY = display;
const stop = () => server.kill('SIGTERM');
// A worker that dies without running afterAll still takes its server along.
process.once('exit', stop);
afterAll(async () => {
  if (server.exitCode !== null || server.signalCode !== null) return;
  const exited = new Promise((ok) => server.once('exit', ok));
  stop();
  await exited;
});
