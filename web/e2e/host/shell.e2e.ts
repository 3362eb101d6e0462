// The real strip window under Xvfb: the page-side shell, navigation,
// start-up, the single instance and the quit path.
import { existsSync } from 'node:fs';
import { copyFile, readFile, rm } from 'node:fs/promises';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  gone,
  HostSession,
  IDENTIFIER,
  type Running,
  requireHost,
  makeDirs,
  mapState,
  pageLivedThrough,
  rootWindow,
  sleep,
  startHostProcess,
  startWindowManager,
  windowUnderPointer,
  stripWindowId,
  waitExit,
  waitFor,
  xtool,
  movePointer,
} from '../support/host';

requireHost(['openbox']);

// How long a player would wait on a busy machine for the café to end: on a
// quit signal, or a second launch that only shows the running one.
const QUIT_LIMIT_MS = 20_000;

function alive(pid: number): boolean {
  try {
    process.kill(pid, 0);
  } catch {
    return false;
  }
  return true;
}

describe('strip window driven through WebDriver', () => {
  let host: HostSession;

  beforeAll(async () => {
    host = await HostSession.start();
  });
  afterAll(async () => {
    await host?.close();
  });

  it('answers host commands and rejects unknown names', async () => {
    expect(await host.invoke('steam_available')).toEqual({ ok: true, value: false });
    expect(await host.invoke('no_such_command', { x: 1 })).toEqual({
      ok: false,
      error: 'Command no_such_command not found',
    });
  });

  it('delivers host events to a listen subscription', async () => {
    await host.record('focus://tick');
    const ticks = await waitFor('a focus tick', async () => {
      const seen = await host.events('focus://tick');
      return seen.length > 0 ? seen : undefined;
    });
    expect(ticks[0]).toMatchObject({ active: expect.any(Boolean), ts: expect.any(Number) });
  });

  it('stops delivering after unsubscribing', async () => {
    // A second listener stays subscribed: two more ticks reach it while the first hears none.
    const counts = await host.execute<number[]>(`
      let n = 0, kept = 0;
      const shell = window.__SORVANE_SHELL__;
      return Promise.all([shell.listen('focus://tick', () => n++), shell.listen('focus://tick', () => kept++)])
        .then(async ([unlisten]) => {
          while (n === 0) await new Promise((ok) => setTimeout(ok, 50));
          unlisten();
          const at = n, from = kept;
          while (kept < from + 2) await new Promise((ok) => setTimeout(ok, 50));
          return [at, n];
        })`);
    expect(counts[1]).toBe(counts[0]);
  });

  it('refuses the shell commands outside the grant', async () => {
    const outcome = await host.invoke('shell.window.close', {});
    expect(outcome.ok).toBe(false);
  });

  it('sends strings well-formed, so a lone surrogate cannot break a call', async () => {
    const echoed = await host.execute<{ ok: boolean; error?: string }>(`
      return window.__SORVANE_SHELL__.invoke('steam_set_rich_presence', { text: 'cat \\uD83D' })
        .then(() => ({ ok: true }), (e) => ({ ok: false, error: String(e) }))`);
    expect(echoed).toEqual({ ok: true });
  });

  it('refuses to leave its own pages', async () => {
    const before = await host.url();
    expect(before.startsWith('sorvane://localhost/')).toBe(true);
    // One at a time, each until the host has refused it: a later one would cancel the one before.
    for (const target of ['https://example.com/', 'about:blank']) {
      await host.execute(`location.href = arguments[0]; return true`, target);
      await waitFor(`the host to refuse ${target}`, async () =>
        host.driver.output().includes(`[sorvane] navigation refused: ${target}\n`) ? true : undefined,
      );
      expect(await host.url()).toBe(before);
    }
    // The web view stops a file address from these pages before the host is asked; no window opens either.
    await host.execute(`location.href = 'file:///etc/hostname'; return true`);
    expect(await host.execute(`return window.open('https://example.com/')`)).toBeNull();
    // A negative check: a second of the page's own time passes and the page has not left.
    await pageLivedThrough(host, 1000);
    expect(await host.url()).toBe(before);
    expect(await host.invoke('steam_available')).toEqual({ ok: true, value: false });
  });

  it('is mapped after a fit and draws the page', async () => {
    // From here on the tests drive the window themselves: the diorama page
    // makes no window calls of its own, unlike the strip page.
    await host.open('iso.html');
    const id = await stripWindowId(host.pid);
    const fitted = await host.invoke('fit_window', { width: 864, height: 144, scale: 2 });
    expect(fitted).toEqual({ ok: true, value: null });
    await waitFor('the window to map', async () => ((await mapState(id)) === 'IsViewable' ? true : undefined));
    const props = await xtool('xprop', ['-id', id]);
    // Motif hints: flags 2 (decorations given), decorations 0.
    expect(props).toMatch(/_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = 0x2, 0x0/);
    expect(props).toContain('_NET_WM_STATE_SKIP_TASKBAR');
    expect(props).toContain('_NET_WM_STATE_SKIP_PAGER');
    // Paint something of our own so the shot shows the web view drawing,
    // whatever the strip page shows at this stage.
    await host.execute(`
      const mark = document.createElement('div');
      mark.textContent = 'Sorvane strip';
      Object.assign(mark.style, { position: 'fixed', left: '8px', top: '8px', padding: '8px',
        background: 'rgb(240, 200, 120)', color: 'rgb(60, 30, 10)', font: '24px sans-serif' });
      document.body.append(mark);
      return new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(() => ok(true))))`);
    const shot = join(host.dirs.root, 'strip.png');
    await expect
      .poll(async () => {
        await xtool('import', ['-window', id, shot]);
        return Number((await xtool('convert', [shot, '-format', '%k', 'info:'])).trim());
      })
      .toBeGreaterThan(2);
    if (process.env.SORVANE_SHOT) await copyFile(shot, process.env.SORVANE_SHOT);
  });

  it('names monitors after their RandR outputs', async () => {
    const listed = await host.invoke('list_monitors');
    expect(listed.ok).toBe(true);
    const monitors = (listed as { value: Array<Record<string, unknown>> }).value;
    expect(monitors[0]).toMatchObject({ id: 'screen', name: 'screen', primary: true });
    expect(monitors[0]?.rect).toEqual({ x: 0, y: 0, w: 1920, h: 1080 });
  });

  it('lets clicks through outside the hit mask and catches them inside', async () => {
    const id = await stripWindowId(host.pid);
    const geometry = await xtool('xwininfo', ['-id', id]);
    const x = Number(/Absolute upper-left X:\s*(-?\d+)/.exec(geometry)?.[1]);
    const y = Number(/Absolute upper-left Y:\s*(-?\d+)/.exec(geometry)?.[1]);
    await movePointer(x + 20, y + 20);
    const under = async () => /WINDOW=(\d+)/.exec(await xtool('xdotool', ['getmouselocation', '--shell']))?.[1];
    const root = /Window id: (0x[0-9a-f]+)/.exec(await xtool('xwininfo', ['-root']))?.[1];
    await host.invoke('set_hit_mask', { rects: [], scale: 1, origin: { x: 0, y: 0 } });
    await waitFor('the pointer to fall through', async () => (Number(await under()) === Number(root) ? true : undefined));
    await host.invoke('set_hit_mask', { rects: [{ x: 0, y: 0, w: 100, h: 100 }], scale: 1, origin: { x: 0, y: 0 } });
    // Without a window manager xdotool names no client window here (0), but
    // the pointer no longer reaches the root.
    await waitFor('the window to catch the pointer', async () => (Number(await under()) !== Number(root) ? true : undefined));
  });

  it('shows the running café to a second launch, which exits 0', async () => {
    const id = await stripWindowId(host.pid);
    const second = startHostProcess(host.dirs);
    // A second launch on a busy machine may take a while to start GTK; it must end, with 0.
    const done = await waitExit(second, QUIT_LIMIT_MS);
    expect(done.code).toBe(0);
    expect(alive(host.pid)).toBe(true);
    expect(await mapState(id)).toBe('IsViewable');
    expect(await host.invoke('steam_available')).toEqual({ ok: true, value: false });
  });

  it('lets the page write its pending save on SIGTERM', async () => {
    await rm(join(host.dirs.appData, 'save.json'), { force: true });
    // The page's hide path is where a save scheduler flushes.
    await host.execute(`
      window.addEventListener('pagehide', () => {
        window.__SORVANE_SHELL__.invoke('save_game', { save: { marker: 'flushed on quit', version: 2 } });
      });
      return true`);
    process.kill(host.pid, 'SIGTERM');
    await waitFor('the host to end', async () => ((await gone(host.pid)) ? true : undefined), QUIT_LIMIT_MS);
    const saved = JSON.parse((await host.readData('save.json')) ?? 'null') as Record<string, unknown> | null;
    expect(saved).toEqual({ marker: 'flushed on quit', version: 2 });
  });
});

describe('host started directly', () => {
  it('keeps the window unmapped until the page fits it', async () => {
    const dirs = await makeDirs();
    const run = startHostProcess(dirs);
    try {
      const id = await waitFor('the strip window', () => stripWindowId(run.child.pid!).catch(() => undefined));
      expect(await mapState(id)).toBe('IsUnMapped');
      const props = await xtool('xprop', ['-id', id]);
      expect(props).toMatch(/_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = 0x2, 0x0/);
      // The strip page's own first fit shows it.
      await waitFor('the page to fit the window', async () => ((await mapState(id)) === 'IsViewable' ? true : undefined), 90_000);
    } finally {
      run.child.kill('SIGKILL');
      await rm(dirs.root, { recursive: true, force: true, maxRetries: 10 });
    }
  });

  // A launch in the first seconds of a start knocks while the café is still
  // setting up; its knock once failed there and was lost. It is held until
  // set-up is done, and the café shows.
  it.each([0, 2000])('shows the café to a second launch %i ms after the first took the lock', async (delayMs) => {
    const dirs = await makeDirs();
    const run = startHostProcess(dirs);
    try {
      const socket = join(dirs.runtime, `${IDENTIFIER}.sock`);
      await waitFor('the first launch to take the lock', async () => (existsSync(socket) ? true : undefined), 30_000);
      await sleep(delayMs);
      const done = await waitExit(startHostProcess(dirs), 30_000);
      expect(done.code, done.output).toBe(0);
      const id = await waitFor('the strip window', () => stripWindowId(run.child.pid!).catch(() => undefined));
      await waitFor('the café to show', async () => ((await mapState(id)) === 'IsViewable' ? true : undefined), 40_000);
      expect(run.child.exitCode).toBeNull();
      expect(run.output()).not.toContain('before manage()');
      expect(run.output()).not.toContain('second launch');
    } finally {
      run.child.kill('SIGKILL');
      await rm(dirs.root, { recursive: true, force: true, maxRetries: 10 });
    }
  });

  // Under a bare X server nothing shows the tray icon and its menu, where the
  // first-run card says the café can be paused: the café says so, once.
  it('tells on standard error, once, that no tray host runs', async () => {
    const dirs = await makeDirs();
    const run = startHostProcess(dirs);
    const told = () => run.output().split('[sorvane] no tray host runs').length - 1;
    try {
      await waitFor('the word on the missing tray host', async () => (told() > 0 ? true : undefined), 60_000);
      expect(run.output()).toContain('the tray icon and its menu are not shown');
      expect(told()).toBe(1);
    } finally {
      run.child.kill('SIGKILL');
      await rm(dirs.root, { recursive: true, force: true, maxRetries: 10 });
    }
  });

  it('ends with code 0 on SIGTERM', async () => {
    const dirs = await makeDirs();
    const run = startHostProcess(dirs);
    try {
      await waitFor('the strip window', () => stripWindowId(run.child.pid!).catch(() => undefined));
      run.child.kill('SIGTERM');
      const done = await waitExit(run, QUIT_LIMIT_MS);
      expect(done.code).toBe(0);
    } finally {
      run.child.kill('SIGKILL');
      await rm(dirs.root, { recursive: true, force: true, maxRetries: 10 });
    }
  });

  it('starts a launch made while the café quits once that one has gone', async () => {
    const dirs = await makeDirs();
    const first = startHostProcess(dirs);
    let second: ReturnType<typeof startHostProcess> | undefined;
    try {
      await waitFor('the strip window', () => stripWindowId(first.child.pid!).catch(() => undefined));
      first.child.kill('SIGTERM');
      second = startHostProcess(dirs);
      expect((await waitExit(first, QUIT_LIMIT_MS)).code).toBe(0);
      const launch = second;
      await waitFor('the launch’s strip window', () => stripWindowId(launch.child.pid!).catch(() => undefined), 60_000);
      expect(launch.child.exitCode, launch.output()).toBeNull();
    } finally {
      first.child.kill('SIGKILL');
      second?.child.kill('SIGKILL');
      if (second) await waitExit(second, 10_000).catch(() => undefined);
      await rm(dirs.root, { recursive: true, force: true, maxRetries: 10 });
    }
  });

  it('stops with the build error when there is no display', async () => {
    const dirs = await makeDirs();
    try {
      const done = await waitExit(startHostProcess(dirs, { DISPLAY: undefined }), 15_000);
      expect(done.code).toBe(101);
      expect(done.output).toMatch(/^error while running Sorvane: cannot open the X display$/m);
    } finally {
      await rm(dirs.root, { recursive: true, force: true, maxRetries: 10 });
    }
  });

  it('fails set-up with no data folder and shows nothing', async () => {
    const dirs = await makeDirs();
    const run = startHostProcess(dirs, { HOME: undefined, XDG_DATA_HOME: undefined });
    try {
      const done = await waitExit(run, 15_000);
      expect(done.code).not.toBe(0);
      expect(done.output).toMatch(/^Failed to setup app: error encountered during setup hook: .+$/m);
    } finally {
      await rm(dirs.root, { recursive: true, force: true, maxRetries: 10 });
    }
  });
});

describe('strip window at GDK scale 2', () => {
  let host: HostSession;

  beforeAll(async () => {
    host = await HostSession.start(undefined, { GDK_SCALE: '2' });
  });
  afterAll(async () => {
    await host?.close();
  });

  it('speaks physical pixels to the host and scaled pixels to the page', async () => {
    await host.open('iso.html');
    expect(await host.execute<number>('return window.devicePixelRatio')).toBe(2);
    const listed = (await host.invoke('list_monitors')) as { ok: true; value: Array<Record<string, unknown>> };
    expect(listed.value[0]).toMatchObject({ scaleFactor: 2, rect: { x: 0, y: 0, w: 1920, h: 1080 } });
    expect(await host.invoke('fit_window', { width: 600, height: 200, scale: 2 })).toEqual({ ok: true, value: null });
    const id = await stripWindowId(host.pid);
    await waitFor('the window to map', async () => ((await mapState(id)) === 'IsViewable' ? true : undefined));
    const info = await xtool('xwininfo', ['-id', id]);
    expect(/Width:\s*(\d+)/.exec(info)?.[1]).toBe('600');
    expect(/Height:\s*(\d+)/.exec(info)?.[1]).toBe('200');
    await waitFor('the page to take the new size', async () => {
      const size = await host.execute<number[]>('return [innerWidth, innerHeight]');
      return size[0] === 300 && size[1] === 100 ? true : undefined;
    });
  });
});

describe('strip window under a window manager', () => {
  let host: HostSession;
  let wm: Running;

  beforeAll(async () => {
    wm = await startWindowManager();
    host = await HostSession.start();
    await host.open('iso.html');
  });
  afterAll(async () => {
    await host?.close();
    wm?.child.kill('SIGTERM');
    if (wm) await waitExit(wm, 5000).catch(() => undefined);
  });

  it('starts a system move only while the left button is down', async () => {
    expect(await host.invoke('fit_window', { width: 400, height: 100, scale: 2 })).toEqual({ ok: true, value: null });
    const id = await stripWindowId(host.pid);
    await waitFor('the window to map', async () => ((await mapState(id)) === 'IsViewable' ? true : undefined));
    const where = async () => {
      const info = await xtool('xwininfo', ['-id', id]);
      return [
        Number(/Absolute upper-left X:\s*(-?\d+)/.exec(info)?.[1]),
        Number(/Absolute upper-left Y:\s*(-?\d+)/.exec(info)?.[1]),
      ];
    };
    const [x, y] = await where();
    // Catch the pointer over the whole window, then press on it.
    await host.invoke('set_hit_mask', { rects: [{ x: 0, y: 0, w: 400, h: 100 }], scale: 1, origin: { x: 0, y: 0 } });
    await movePointer(x! + 50, y! + 50);
    const root = await rootWindow();
    await waitFor('the window to catch the pointer', async () => ((await windowUnderPointer()) !== root ? true : undefined));
    expect(await host.invoke('start_drag')).toEqual({ ok: false, error: 'the left mouse button is not down' });
    await xtool('xdotool', ['mousedown', '1']);
    let step = 0;
    let moved: (number | undefined)[] = [];
    try {
      expect(await host.invoke('start_drag')).toEqual({ ok: true, value: true });
      // The hand goes on moving until the window follows: the window manager takes the move in its own time.
      moved = await waitFor('the window to follow the pointer', async () => {
        // Up and left a little further each time, as long as the screen allows;
        // once there the hand keeps wiggling, as a move taken late needs motion to follow.
        const limit = Math.min(x!, y!) + 40;
        step = step >= limit ? limit - 5 : Math.min(step + 10, limit);
        await movePointer(x! + 50 - step, y! + 50 - step);
        const [nx, ny] = await where();
        return nx !== x || ny !== y ? [nx, ny] : undefined;
      });
    } finally {
      await xtool('xdotool', ['mouseup', '1']);
    }
    expect(moved[0]).toBeLessThan(x!);
    expect(moved[1]).toBeLessThan(y!);
  });
});

describe('web storage across restarts', () => {
  it('keeps local storage and IndexedDB under the data folder', async () => {
    const dirs = await makeDirs();
    const first = await HostSession.start(dirs);
    try {
      await first.execute(`
        localStorage.setItem('sorvane.probe', 'kept');
        return new Promise((ok) => {
          const open = indexedDB.open('sorvane-probe');
          open.onupgradeneeded = () => open.result.createObjectStore('s');
          open.onsuccess = () => { open.result.close(); ok(true); };
        })`);
      process.kill(first.pid, 'SIGTERM');
      await waitFor('the first host to end', async () => ((await gone(first.pid)) ? true : undefined), QUIT_LIMIT_MS);
    } finally {
      first.driver.child.kill('SIGTERM');
      await waitExit(first.driver, 10_000).catch(() => undefined);
    }
    const second = await HostSession.start(dirs);
    try {
      const kept = await second.execute<[string | null, string[]]>(
        `return indexedDB.databases().then((list) => [localStorage.getItem('sorvane.probe'), list.map((d) => d.name)])`,
      );
      expect(kept[0]).toBe('kept');
      expect(kept[1]).toContain('sorvane-probe');
      expect(existsSync(join(dirs.appData, 'webview'))).toBe(true);
    } finally {
      await second.close();
    }
  });
});

describe('Ctrl-C in a terminal', () => {
  it('keeps the page alive long enough to write its save', async () => {
    const host = await HostSession.start();
    try {
      await host.open('iso.html');
      await host.execute(`
        window.addEventListener('pagehide', () => {
          window.__SORVANE_SHELL__.invoke('save_game', { save: { marker: 'interrupted' } });
        });
        return true`);
      // A terminal sends SIGINT to the whole process group: the host and the
      // web engine's processes alike.
      const children = (await readFile(`/proc/${host.pid}/task/${host.pid}/children`, 'utf8'))
        .trim()
        .split(/\s+/)
        .filter(Boolean)
        .map(Number);
      expect(children.length).toBeGreaterThan(0);
      for (const pid of [host.pid, ...children]) process.kill(pid, 'SIGINT');
      await waitFor('the host to end', async () => ((await gone(host.pid)) ? true : undefined), QUIT_LIMIT_MS);
      expect(JSON.parse((await host.readData('save.json')) ?? 'null')).toEqual({ marker: 'interrupted' });
    } finally {
      await host.close();
    }
  });
});
