// The real host executable under Xvfb. Either started directly (start-up,
// single instance, signals), or driven through Debian's WebKitWebDriver,
// which launches it with "--automation" and lets a test run script in the
// strip page, over the plain WebDriver HTTP protocol.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, mkdir, readFile, readdir, readlink, rm, stat } from 'node:fs/promises';
import { createServer, type AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { absent } from './tools';
import { animationsOver, livedThrough, viewSettled } from './pageWaits';

/** The executable `make` builds (SORVANE_HOST_BIN points elsewhere). */
export const HOST_BIN = process.env.SORVANE_HOST_BIN ?? resolve(import.meta.dirname, '../../../build/host/sorvane');
/** Debian's WebDriver for WebKitGTK (package webkit2gtk-driver), found on PATH. */
export const DRIVER = 'WebKitWebDriver';
export const IDENTIFIER = 'app.sorvane.cafe';

/**
 * What running the real host here lacks: the built executable, the WebDriver,
 * an X display, or one of `needs` (a path, or a program looked up on PATH).
 */
export function hostMissing(needs: readonly string[] = []): string[] {
  const missing = absent([HOST_BIN, DRIVER, ...needs]).map((need) =>
    need === HOST_BIN ? `the built host ${HOST_BIN} (make host builds it)` : need.includes('/') ? need : `${need} on PATH`,
  );
  if (!process.env.DISPLAY) missing.push('an X display (DISPLAY is not set)');
  return missing;
}

/**
 * The one gate of every file that runs the real host, called at its top:
 * when the host cannot run here (with `needs` present as well) it throws,
 * naming what is missing, so the file fails. A real-host suite never skips,
 * whatever the environment says; leaving it out is a choice of which files
 * to run.
 */
export function requireHost(needs: readonly string[] = []): void {
  const missing = hostMissing(needs);
  if (missing.length > 0) throw new Error(`The real host cannot run here: missing ${missing.join('; ')}.`);
}

export interface HostDirs {
  root: string;
  data: string; // XDG_DATA_HOME
  runtime: string; // XDG_RUNTIME_DIR
  config: string; // XDG_CONFIG_HOME
  appData: string; // the host's data directory
}

/** Fresh XDG folders under one temporary root. */
export async function makeDirs(): Promise<HostDirs> {
  const root = await mkdtemp(join(tmpdir(), 'sorvane-host-'));
  const dirs: HostDirs = {
    root,
    data: join(root, 'data'),
    runtime: join(root, 'run'),
    config: join(root, 'config'),
    appData: join(root, 'data', IDENTIFIER),
  };
  await mkdir(dirs.data, { recursive: true });
  await mkdir(dirs.runtime, { recursive: true, mode: 0o700 });
  await mkdir(dirs.config, { recursive: true });
  return dirs;
}

/** The environment the host runs in: the test's folders, X11, no bus. */
export function hostEnv(dirs: HostDirs, extra: Record<string, string | undefined> = {}): NodeJS.ProcessEnv {
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    XDG_DATA_HOME: dirs.data,
    XDG_RUNTIME_DIR: dirs.runtime,
    XDG_CONFIG_HOME: dirs.config,
    GDK_BACKEND: 'x11',
    NO_AT_BRIDGE: '1',
    SORVANE_NO_UPDATE: '1',
    ...extra,
  };
  for (const [key, value] of Object.entries(env)) if (value === undefined) delete env[key];
  return env;
}

export interface Exited {
  code: number | null;
  signal: NodeJS.Signals | null;
  output: string;
}

/** A process whose output is collected; `exited` settles when it ends. */
export interface Running {
  child: ChildProcess;
  output(): string;
  exited: Promise<Exited>;
}

export function runCollected(bin: string, args: string[], env: NodeJS.ProcessEnv): Running {
  const child = spawn(bin, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout?.on('data', (chunk: Buffer) => (output += chunk.toString()));
  child.stderr?.on('data', (chunk: Buffer) => (output += chunk.toString()));
  const exited = new Promise<Exited>((ok) => {
    child.on('exit', (code, signal) => {
      // Let the pipes drain before the output is read.
      setTimeout(() => ok({ code, signal, output }), 50);
    });
  });
  return { child, output: () => output, exited };
}

/** Starts the host directly. */
export function startHostProcess(dirs: HostDirs, extra: Record<string, string | undefined> = {}): Running {
  return runCollected(HOST_BIN, [], hostEnv(dirs, extra));
}

/** Waits for exit, or kills the process and fails after timeoutMs. */
export async function waitExit(run: Running, timeoutMs: number): Promise<Exited> {
  let timer: NodeJS.Timeout | undefined;
  const timeout = new Promise<never>((_, no) => {
    timer = setTimeout(() => {
      run.child.kill('SIGKILL');
      no(new Error(`process still running after ${timeoutMs} ms; output:\n${run.output()}`));
    }, timeoutMs);
  });
  try {
    return await Promise.race([run.exited, timeout]);
  } finally {
    clearTimeout(timer);
  }
}

/** The fields of /proc/<pid>/stat after "pid (comm)", from the state on; comm may hold anything but ends at the last ')'. */
export async function procStat(pid: number): Promise<string[]> {
  const stat = await readFile(`/proc/${pid}/stat`, 'utf8');
  return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
}

/** Whether a process has ended (gone, or a zombie waiting for its parent). */
export async function gone(pid: number): Promise<boolean> {
  try {
    if ((await procStat(pid))[0] !== 'Z') return false;
    // A leader that ended first is a zombie while its other threads close,
    // and the process's files and locks go only with the last of them.
    return (await readdir(`/proc/${pid}/task`)).length <= 1;
  } catch {
    return true;
  }
}

/** The processes holding a lock on the file, each as "pid (its program)": the system lists them in /proc/locks by inode. */
export async function lockHolders(path: string): Promise<string[]> {
  if (!existsSync(path)) return [];
  const inode = (await stat(path)).ino;
  const pids = (await readFile('/proc/locks', 'utf8'))
    .split('\n')
    .filter((line) => line.includes(`:${inode} `))
    .map((line) => line.split(/\s+/)[4]);
  return Promise.all(pids.map(async (pid) => `${pid} (${await readlink(`/proc/${pid}/exe`).catch(() => 'gone')})`));
}

/** Whether some process holds a lock on the file. */
export async function lockHeld(path: string): Promise<boolean> {
  return (await lockHolders(path)).length > 0;
}

/** The processes running the program at exe. */
export async function runningFrom(exe: string): Promise<number[]> {
  const pids: number[] = [];
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    // Another's process, or one gone meanwhile, reads as no program.
    if ((await readlink(`/proc/${name}/exe`).catch(() => '')) === exe) pids.push(Number(name));
  }
  return pids;
}

export function sleep(ms: number): Promise<void> {
  return new Promise((ok) => setTimeout(ok, ms));
}

/**
 * Polls check until it gives a value other than undefined. The default bound
 * is loose: it only costs time when something is wrong, and a loaded machine
 * can keep the web view busy for many seconds.
 */
export async function waitFor<T>(what: string, check: () => Promise<T | undefined>, timeoutMs = 30_000): Promise<T> {
  const end = Date.now() + timeoutMs;
  let last: unknown;
  for (;;) {
    try {
      const value = await check();
      if (value !== undefined) return value;
    } catch (error) {
      last = error;
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}${last ? `: ${String(last)}` : ''}`);
    await sleep(100);
  }
}

/** Runs an X client (xwininfo, xprop, xdotool, import) and returns its output; `display` names another X server. */
export async function xtool(bin: string, args: string[], display?: string): Promise<string> {
  const run = runCollected(bin, args, display ? { ...process.env, DISPLAY: display } : process.env);
  const done = await waitExit(run, 15_000);
  if (done.code !== 0) throw new Error(`${bin} ${args.join(' ')} failed: ${done.output}`);
  return done.output;
}

/**
 * xdotool's commands that move the pointer to (x, y) as a mouse does. Its
 * absolute move is a warp, which the X server does not report as input
 * motion, and the host's click-through poll sleeps through warps while the
 * pointer rests: a one-pixel device nudge there and back follows.
 */
export function pointerMoveArgs(x: number, y: number): string[] {
  return ['mousemove', String(x), String(y), 'mousemove_relative', '1', '0', 'mousemove_relative', '--', '-1', '0'];
}

/** Moves the pointer to (x, y) as a mouse does. */
export async function movePointer(x: number, y: number): Promise<void> {
  await xtool('xdotool', pointerMoveArgs(x, y));
}

/** The X window under the pointer as xdotool names it: the root where the pointer falls through. */
export async function windowUnderPointer(): Promise<number> {
  return Number(/WINDOW=(\d+)/.exec(await xtool('xdotool', ['getmouselocation', '--shell']))?.[1]);
}

/** The colour the screen shows at (x, y), as red, green and blue. */
export async function screenColour(x: number, y: number): Promise<[number, number, number]> {
  const text = await xtool('import', ['-window', 'root', '-crop', `1x1+${x}+${y}`, '-depth', '8', 'txt:-']);
  const [r, g, b] = (/\((\d+),(\d+),(\d+)/.exec(text) ?? []).slice(1).map(Number);
  if (r === undefined || g === undefined || b === undefined) throw new Error(`no colour read at ${x}, ${y}: ${text}`);
  return [r, g, b];
}

/** The root window's id. */
export async function rootWindow(): Promise<number> {
  return Number(/Window id: (0x[0-9a-f]+)/.exec(await xtool('xwininfo', ['-root']))?.[1]);
}

/**
 * A real left click at (x, y) once a window there catches the pointer: the
 * host polls where its click-through mask lets the pointer through.
 */
export async function clickWhereCaught(x: number, y: number, timeoutMs = 3_000): Promise<void> {
  await movePointer(x, y);
  const root = await rootWindow();
  await waitFor(
    'a window to catch the pointer',
    async () => ((await windowUnderPointer()) !== root ? true : undefined),
    timeoutMs,
  );
  await xtool('xdotool', ['click', '1']);
}

export interface Geometry {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** Where a window is on the screen and how large, as the X server reports it. */
export async function windowGeometry(id: string, display?: string): Promise<Geometry> {
  const info = await xtool('xwininfo', ['-id', id], display);
  const field = (name: string) => Number(new RegExp(`${name}:\\s*(-?\\d+)`).exec(info)?.[1]);
  return { x: field('Absolute upper-left X'), y: field('Absolute upper-left Y'), w: field('Width'), h: field('Height') };
}

/**
 * Starts xcompmgr (with `args`, and `env` added to its environment) on the
 * display (`display` names another X server) and waits until it runs.
 */
export async function startCompositor(display?: string, args: string[] = [], env: Record<string, string> = {}): Promise<Running> {
  const compositor = runCollected('xcompmgr', args, { ...process.env, ...(display ? { DISPLAY: display } : {}), ...env });
  await waitFor('the compositor', async () =>
    (await xtool('xdotool', ['search', '--name', '^xcompmgr$'], display).catch(() => '')).trim() ? true : undefined,
  );
  return compositor;
}

/** Ends a program a test started, if it still runs: SIGTERM, then SIGKILL after five seconds. */
export async function stopRunning(run: Running | undefined): Promise<void> {
  if (!run || run.child.exitCode !== null || run.child.signalCode !== null) return;
  run.child.kill('SIGTERM');
  await waitExit(run, 5_000).catch(() => run.child.kill('SIGKILL'));
}

/** Starts openbox on the display and waits until it manages it. */
export async function startWindowManager(): Promise<Running> {
  const wm = runCollected('openbox', ['--sm-disable'], process.env);
  await waitFor('the window manager', async () =>
    /_NET_SUPPORTING_WM_CHECK\(WINDOW\)/.test(await xtool('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'])) ? true : undefined,
  );
  return wm;
}

/** The X id of the strip window (role "overlay") of the process pid, once it is mapped and named. */
export async function stripWindowId(pid: number, display?: string): Promise<string> {
  let seen: string[] = [];
  try {
    return await waitFor('the strip window', async () => {
      seen = (await xtool('xdotool', ['search', '--all', '--pid', String(pid), '--name', '^Sorvane$'], display))
        .split('\n')
        .filter(Boolean);
      for (const id of seen) {
        const props = await xtool('xprop', ['-id', id, 'WM_WINDOW_ROLE'], display);
        if (props.includes('"overlay"')) return id;
      }
      return undefined;
    });
  } catch {
    throw new Error(`no strip window among ${seen.join(', ')}`);
  }
}

/** The box of the strip window of the process pid, once it has a size. */
export async function stripWindowBox(pid: number, display?: string): Promise<Geometry> {
  const id = await stripWindowId(pid, display);
  return waitFor('the strip window', async () => {
    const box = await windowGeometry(id, display);
    return box.w > 0 && box.h > 0 ? box : undefined;
  });
}

/** A picture of the screen where the window `win` lies, written to `path`. */
export async function shootWindow(win: Geometry, path: string): Promise<void> {
  await xtool('import', ['-window', 'root', '-crop', `${win.w}x${win.h}+${win.x}+${win.y}`, path]);
}

/**
 * The screen point at fractions (fx, fy) across the first element matching
 * `selector` in the strip page, or undefined while none is laid out.
 */
export async function screenPoint(
  host: HostSession,
  selector: string,
  fx = 0.5,
  fy = 0.5,
): Promise<{ x: number; y: number } | undefined> {
  const at = await host.execute<{ x: number; y: number; dpr: number } | null>(
    `const r = document.querySelector(arguments[0])?.getBoundingClientRect();
     if (!r || !(r.width > 0)) return null;
     return { x: r.left + r.width * arguments[1], y: r.top + r.height * arguments[2], dpr: window.devicePixelRatio || 1 };`,
    selector,
    fx,
    fy,
  );
  if (!at) return undefined;
  const win = await stripWindowBox(host.pid);
  return { x: Math.round(win.x + at.x * at.dpr), y: Math.round(win.y + at.y * at.dpr) };
}

/**
 * Opens the panel of the navigation button `panel` as a player does: the
 * pointer over the room opens the peek bar with the navigation, then a real
 * click on the button. The host polls its click-through mask, so the whole is
 * tried again until the page holds `opened`.
 */
export async function openFromNav(host: HostSession, panel: string, opened: string): Promise<void> {
  // The navigation is laid out while the bar is closed too: only the open bar's button counts.
  const button = `.sv-peek.is-open .sv-nav__btn[data-panel="${panel}"]`;
  const pressed = `.sv-nav__btn[data-panel="${panel}"][aria-pressed="true"]`;
  await waitFor(
    `the panel "${panel}" to open`,
    async () => {
      // A click that took but whose panel is slow to come (a loaded machine) is not
      // clicked again: a second click on an open panel's button closes it.
      if (await host.has(pressed)) return waitForElement(host, opened, `the panel "${panel}"`, 5_000);
      const room = await screenPoint(host, '#strip canvas', 0.5, 0.8);
      if (!room) return undefined;
      await movePointer(room.x, room.y);
      const at = await waitFor('the navigation', () => screenPoint(host, button), 3_000);
      await clickWhereCaught(at.x, at.y);
      return waitForElement(host, opened, `the panel "${panel}"`, 5_000);
    },
    60_000,
  );
}

/** "IsViewable", "IsUnMapped" or "IsUnviewable". */
export async function mapState(windowId: string): Promise<string> {
  const info = await xtool('xwininfo', ['-id', windowId]);
  return /Map State:\s*(\S+)/.exec(info)?.[1] ?? '';
}

async function freePort(): Promise<number> {
  const server = createServer();
  await new Promise<void>((ok) => server.listen(0, '127.0.0.1', ok));
  const { port } = server.address() as AddressInfo;
  await new Promise((ok) => server.close(ok));
  return port;
}

/** The processes whose parent is pid. */
export async function childPids(pid: number): Promise<number[]> {
  const found: number[] = [];
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (Number((await procStat(Number(entry)))[1]) === pid) found.push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  return found;
}

export type InvokeOutcome = { ok: true; value: unknown } | { ok: false; error: string };

/** How long the driver may take to start the host and answer with a session. */
const SESSION_START_MS = 60_000;

/** A WebDriver session on the real strip window. */
export class HostSession {
  private constructor(
    readonly dirs: HostDirs,
    private readonly base: string,
    private readonly session: string,
    readonly driver: Running,
    /** The host process the driver launched. */
    readonly pid: number,
  ) {}

  /** Starts `binary` (the host by default, or another build of it) through WebDriver. */
  static async start(dirs?: HostDirs, extra: Record<string, string | undefined> = {}, binary = HOST_BIN): Promise<HostSession> {
    const folders = dirs ?? (await makeDirs());
    const port = await freePort();
    // Ended by the kernel with the test process, as Xvfb is: a file whose
    // set-up or teardown ran out of time leaves no driver behind.
    const driver = runCollected('setpriv', ['--pdeathsig', 'SIGTERM', '--', DRIVER, `--port=${port}`], hostEnv(folders, extra));
    const base = `http://127.0.0.1:${port}`;
    try {
      await waitFor('the WebDriver server', async () => ((await fetch(`${base}/status`)).ok ? true : undefined));
      // Bounded well inside a hook's time, so that a start that stalls fails with the driver's and host's output.
      const created = await wire(
        base,
        'POST',
        '/session',
        { capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: ['--automation'] } } } },
        SESSION_START_MS,
      ).catch(async (error: unknown) => {
        const states = await Promise.all(
          (await childPids(driver.child.pid ?? -1)).map(
            async (pid) => `${pid}: ${(await procStat(pid).catch(() => ['gone']))[0]}`,
          ),
        );
        throw new Error(`WebDriver session not started (host processes ${states.join(', ') || 'none'}): ${String(error)}`);
      });
      const sessionId = (created as { sessionId: string }).sessionId;
      const pids = await waitFor(
        'the host process',
        async () => {
          const list = await childPids(driver.child.pid ?? -1);
          return list.length ? list : undefined;
        },
        30_000,
      );
      const host = new HostSession(folders, base, sessionId, driver, pids[0]!);
      // A slow machine renders in software; give the first page time.
      await waitFor(
        'the page-side shell',
        () => host.execute<boolean>('return !!window.__SORVANE_SHELL__').then((ok) => (ok ? true : undefined)),
        30_000,
      );
      return host;
    } catch (error) {
      for (const pid of await childPids(driver.child.pid ?? -1)) process.kill(pid, 'SIGKILL');
      driver.child.kill('SIGKILL');
      throw new Error(`${String(error)}\ndriver output:\n${driver.output()}`, { cause: error });
    }
  }

  /** Runs a function body in the page; a returned promise is awaited. */
  execute<T>(body: string, ...args: unknown[]): Promise<T> {
    return wire(this.base, 'POST', `/session/${this.session}/execute/sync`, { script: body, args }) as Promise<T>;
  }

  /** Whether the page holds an element matching a CSS selector. */
  has(selector: string): Promise<boolean> {
    return this.execute<boolean>('return !!document.querySelector(arguments[0])', selector);
  }

  /**
   * A WebDriver click on the first element matching a CSS selector: real
   * input, with the user gesture it carries. Like a hand, it waits for the
   * element to keep still first: a click aimed at a sliding dialog lands
   * where the button was.
   */
  async click(selector: string): Promise<void> {
    await this.execute(`return (${viewSettled.toString()})(arguments[0])`, selector);
    const found = (await wire(this.base, 'POST', `/session/${this.session}/element`, {
      using: 'css selector',
      value: selector,
    })) as Record<string, string>;
    const id = Object.values(found)[0];
    await wire(this.base, 'POST', `/session/${this.session}/element/${id}/click`, {}).catch(async (error: unknown) => {
      if (!String(error).includes('intercepted')) throw error;
      throw new Error(`${String(error)}; at its centre now: ${await this.whatCovers(selector)}`, { cause: error });
    });
  }

  /** What the page hit-tests at the centre of an element (an option's at its list's): for a failed click's report. */
  whatCovers(selector: string): Promise<string> {
    return this.execute<string>(
      `const el = document.querySelector(arguments[0]);
       if (!el) return 'the element is gone';
       const box = (el.closest('select') ?? el).getBoundingClientRect();
       const x = box.left + box.width / 2, y = box.top + box.height / 2;
       const name = (n) => n ? n.tagName.toLowerCase() + (n.className ? '.' + String(n.className).trim().split(/\\s+/).join('.') : '') : 'nothing';
       const chain = [];
       for (let n = document.elementFromPoint(x, y); n && chain.length < 4; n = n.parentElement) chain.push(name(n));
       return '(' + Math.round(x) + ', ' + Math.round(y) + ') in ' + innerWidth + 'x' + innerHeight + ': ' + chain.join(' < ');`,
      selector,
    );
  }

  /** `__SORVANE_SHELL__.invoke` from the page, settled either way. */
  invoke(command: string, args: Record<string, unknown> = {}): Promise<InvokeOutcome> {
    return this.execute<InvokeOutcome>(
      `return window.__SORVANE_SHELL__.invoke(arguments[0], arguments[1]).then(
         (value) => ({ ok: true, value: value === undefined ? null : value }),
         (error) => ({ ok: false, error: String(error) }))`,
      command,
      args,
    );
  }

  /** Starts recording an event's payloads in the page (see `events`). */
  async record(event: string): Promise<void> {
    await this.execute(
      `const log = (window.__hostEvents ??= {});
       log[arguments[0]] ??= [];
       return window.__SORVANE_SHELL__.listen(arguments[0], (p) => log[arguments[0]].push(p)).then(() => true)`,
      event,
    );
  }

  events(event: string): Promise<unknown[]> {
    return this.execute<unknown[]>('return (window.__hostEvents ?? {})[arguments[0]] ?? []', event);
  }

  /** Loads another page of the app (a path under sorvane://localhost/). */
  async open(path: string): Promise<void> {
    await wire(this.base, 'POST', `/session/${this.session}/url`, { url: `sorvane://localhost/${path}` });
    await waitFor('the page-side shell', () =>
      this.execute<boolean>('return !!window.__SORVANE_SHELL__').then((ok) => (ok ? true : undefined)),
    );
  }

  /** The strip page as the web view draws it (PNG). */
  async screenshot(): Promise<Buffer> {
    return Buffer.from((await wire(this.base, 'GET', `/session/${this.session}/screenshot`)) as string, 'base64');
  }

  url(): Promise<string> {
    return wire(this.base, 'GET', `/session/${this.session}/url`) as Promise<string>;
  }

  /** A file of the host's data directory, or null when it does not exist. */
  async readData(name: string): Promise<string | null> {
    try {
      return await readFile(join(this.dirs.appData, name), 'utf8');
    } catch {
      return null;
    }
  }

  /** Ends the session, the host and the driver, and removes the folders. */
  async close(): Promise<void> {
    try {
      process.kill(this.pid, 'SIGKILL');
    } catch {
      // already gone
    }
    this.driver.child.kill('SIGTERM');
    await waitExit(this.driver, 10_000).catch(() => undefined);
    // The web view's helper processes may still be writing their cache as they exit.
    await rm(this.dirs.root, { recursive: true, force: true, maxRetries: 10 });
  }
}

async function wire(base: string, method: string, path: string, body?: unknown, timeoutMs?: number): Promise<unknown> {
  const response = await fetch(`${base}${path}`, {
    method,
    headers: body === undefined ? {} : { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: timeoutMs === undefined ? undefined : AbortSignal.timeout(timeoutMs),
  });
  const answer = (await response.json()) as { value: unknown };
  if (!response.ok) {
    const value = answer.value as { error?: string; message?: string };
    throw new Error(`WebDriver ${method} ${path}: ${value.error}: ${value.message}`);
  }
  return answer.value;
}

/**
 * Waits until the strip page has mounted the game and sent its first hit mask;
 * a start error fails at once. Beside a heavy load a start takes more than 20 s.
 */
export function stripMounted(host: HostSession): Promise<true> {
  return waitFor(
    'the mounted strip',
    async () => {
      const state = await host.execute<{ ready: boolean; error: string | null }>(
        'const s = window.__sorvaneStrip; return { ready: !!(s && s.handle && s.sender && s.sender.current), error: s ? s.error : "no strip" }',
      );
      if (state.error && state.error !== 'no strip') throw new Error(state.error);
      return state.ready ? true : undefined;
    },
    60_000,
  );
}

/** Stops the host and its driver but keeps the data folders, for a restart on the same save. */
export async function stopKeepingData(host: HostSession): Promise<void> {
  try {
    process.kill(host.pid, 'SIGTERM');
  } catch {
    // already gone
  }
  await waitFor('the host to quit', async () => {
    try {
      process.kill(host.pid, 0);
      return undefined;
    } catch {
      return true;
    }
  }).catch(() => process.kill(host.pid, 'SIGKILL'));
  host.driver.child.kill('SIGTERM');
  await waitExit(host.driver, 10_000).catch(() => undefined);
}

/** Resolves after two animation frames of the page: what it changed before has been drawn. */
export async function painted(host: HostSession): Promise<void> {
  await host.execute('return new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(() => ok(true))))');
}

/** Resolves once `ms` of the strip page's own timers have run and it has drawn a frame after (`livedThrough`). */
export async function pageLivedThrough(host: HostSession, ms: number): Promise<void> {
  await host.execute(`return (${livedThrough.toString()})(arguments[0])`, ms);
}

/** Resolves once the strip page's slide-ins are over (`animationsOver`). */
export async function animationsDone(host: HostSession): Promise<void> {
  await host.execute(`return (${animationsOver.toString()})()`);
}

/** Waits until the strip page holds an element matching `selector`. */
export function waitForElement(host: HostSession, selector: string, what: string, timeoutMs = 10_000): Promise<true> {
  return waitFor(what, () => host.has(selector).then((ok) => (ok ? true : undefined)), timeoutMs);
}

/** Dismisses the first-run card and, unless it is kept, the tour after it, with WebDriver clicks; waits for the mounted strip. */
export async function pastFirstRun(host: HostSession, o: { keepTour?: boolean } = {}): Promise<void> {
  await waitForElement(host, '.sv-firstrun__ok', 'the first-run card', 60_000);
  // A first click on "Got it" is sometimes lost on a fresh start: click until the tour shows.
  await waitFor('the tour', async () => {
    if (await host.has('.sv-coach__skip')) return true;
    if (await host.has('.sv-firstrun__ok')) await host.click('.sv-firstrun__ok');
    return undefined;
  });
  if (!o.keepTour) await skipTour(host);
  await stripMounted(host);
}

/**
 * Clicks the tour's Skip until the tour is gone. Its bubble follows its
 * target while the pinned bar slides open, which a busy machine draws late:
 * a click that still lands on the moving bubble is tried again.
 */
export async function skipTour(host: HostSession): Promise<void> {
  await waitFor('the tour skipped', async () => {
    if (!(await host.has('.sv-coach-wrap'))) return true;
    await host.click('.sv-coach__skip');
    // The click's own closing, before it counts as missed.
    await sleep(300);
    return undefined;
  });
}
