// Global set-up of the browser and host tests: what every run needs (an X
// server for each file, the browser, the desktop tools) is checked once, and
// a missing one fails the run at once, naming it, whatever the environment
// says, so a machine that lacks them can never pass by running nothing. What
// only the real host needs is checked by each file that runs it (requireHost).
import { CHROMIUM } from './browser';
import { absent } from './tools';
import { XVFB } from './xvfb';

const DESKTOP_TOOLS = ['openbox', 'xterm', 'xev', 'xsetroot', 'xcompmgr', 'xdotool'];

export default function setup(): void {
  const missing = absent([XVFB, CHROMIUM, ...DESKTOP_TOOLS]).map((need) => (need.includes('/') ? need : `${need} on PATH`));
  if (missing.length === 0) return;
  throw new Error(`The browser and host tests cannot run here: missing ${missing.join('; ')} (scripts/bootstrap installs them).`);
}
