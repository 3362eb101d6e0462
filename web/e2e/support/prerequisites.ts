// Global set-up of the browser and host tests. Outside CI a missing X server,
// browser or built executable turns the suites that need it into skips; in
// CI (CI set to anything) it fails the run at once, naming what is missing,
// so a broken machine can never pass by running nothing.
import { existsSync } from 'node:fs';
import { XVFB_BIN } from './xvfb';
import { DRIVER_BIN, HOST_BIN } from './host';

const CHROMIUM = '/usr/bin/chromium';
const DESKTOP_TOOLS = ['openbox', 'xterm', 'xev', 'xsetroot', 'xcompmgr', 'xdotool'].map((bin) => `/usr/bin/${bin}`);

/** What the browser and host suites need and this machine lacks. */
export function missingPrerequisites(): string[] {
  const missing: string[] = [];
  // Each test file starts its own X server (see fileDisplay.ts).
  if (!existsSync(XVFB_BIN)) missing.push(`the X server ${XVFB_BIN}`);
  if (!existsSync(CHROMIUM)) missing.push(`the browser ${CHROMIUM}`);
  if (!existsSync(HOST_BIN)) missing.push(`the built host ${HOST_BIN} (run make host)`);
  if (!existsSync(DRIVER_BIN)) missing.push(`the WebDriver ${DRIVER_BIN}`);
  for (const tool of DESKTOP_TOOLS) if (!existsSync(tool)) missing.push(`the desktop tool ${tool}`);
  return missing;
}

export default function setup(): void {
  if (!process.env.CI) return;
  const missing = missingPrerequisites();
  if (missing.length === 0) return;
  throw new Error(`Browser tests cannot run in CI: missing ${missing.join('; ')}.`);
}
