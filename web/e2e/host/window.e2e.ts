// The strip window's placement and interaction on the real executable under
// Xvfb (1920×1080, one RandR output "screen"): fitting to the bottom-right
// of the usable area, window.json on the first stored change, and, with a
// window manager running, clicks through the hit mask and hiding while a
// fullscreen window covers the monitor.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  HostSession,
  requireHost,
  mapState,
  rootWindow,
  runCollected,
  startWindowManager,
  stopRunning,
  stripWindowId,
  waitFor,
  windowGeometry,
  windowUnderPointer,
  xtool,
  type Running,
  movePointer,
} from '../support/host';

// The window manager and the two other applications the checks open.
requireHost(['openbox', 'xterm', 'xev']);

// The strip page fits the window and sends its hit mask itself. These checks
// place the window and set the mask with their own values, so they wait for
// the page's mount and then silence its mask sender.
async function settledHost(): Promise<HostSession> {
  const host = await HostSession.start();
  await waitFor('the strip page to mount', () =>
    host
      .execute<boolean>('const d = window.__sorvaneStrip; return !!d && (!!d.handle || !!d.error)')
      .then((ok) => (ok ? true : undefined)),
  );
  await host.execute(`
    const sender = window.__sorvaneStrip.sender;
    if (sender) { sender.dispose(); sender.options.send = () => {}; sender.tick = () => {}; sender.layoutChanged = () => {}; }
    return true`);
  // The host answers commands in order: once this one is answered, a mask already on its way has landed.
  await host.invoke('host_work_area');
  return host;
}

describe('strip window placement on the real window', () => {
  let host: HostSession;

  beforeAll(async () => {
    host = await settledHost();
  });
  afterAll(async () => {
    await host?.close();
  });

  it('fits to the bottom-right of the usable area and stores its place', async () => {
    const id = await stripWindowId(host.pid);
    expect(await host.invoke('fit_window', { width: 612, height: 868, scale: 3 })).toEqual({ ok: true, value: null });
    await waitFor('the window to map', async () => ((await mapState(id)) === 'IsViewable' ? true : undefined));
    // No panel reserves space under Xvfb, so the host keeps a taskbar's
    // height free: 1080 − 48 = 1032 usable rows.
    await waitFor('the fitted geometry', async () => {
      const g = await windowGeometry(id);
      return g.x === 1308 && g.y === 164 && g.w === 612 && g.h === 868 ? g : undefined;
    });
    expect(await host.invoke('host_work_area')).toEqual({ ok: true, value: { x: 0, y: 0, w: 1920, h: 1032 } });

    // The page's own first fit stored nothing (no monitor was stored yet); a
    // later fit stores the monitor the window sits on, and the file appears.
    expect(await host.invoke('fit_window', { width: 612, height: 868, scale: 3 })).toEqual({ ok: true, value: null });
    const text = await waitFor('window.json', () => host.readData('window.json').then((t) => t ?? undefined));
    expect(text).toBe(
      '{\n  "monitorId": "screen",\n  "edge": "bottom",\n  "x": 1308,\n  "y": 164,\n  "scale": 3,\n' +
        '  "locked": false,\n  "onTop": false\n}',
    );
    const loaded = await host.invoke('load_window_layout');
    expect(loaded).toEqual({
      ok: true,
      value: { monitorId: 'screen', edge: 'bottom', x: 1308, y: 164, scale: 3, locked: false, onTop: false },
    });
  });
});

describe('strip window under a window manager', () => {
  let wm: Running | undefined;
  let below: Running | undefined;
  let belowId: number;
  let host: HostSession;
  let id: string;

  beforeAll(async () => {
    wm = await startWindowManager();
    // A window that logs its clicks, partly under where the strip will sit;
    // opened first so the strip, mapped later, stacks above it.
    below = runCollected('xev', ['-geometry', '900x900+1000+60', '-event', 'button'], process.env);
    await waitFor(
      'the window below',
      async () => (await xtool('xdotool', ['search', '--onlyvisible', '--name', '^Event Tester$'])).trim() || undefined,
      60_000,
    ).catch((error: unknown) => {
      throw new Error(`${String(error)}\nxev: ${below?.output() ?? ''}`, { cause: error });
    });
    // What the pointer reports over the window below (its frame, with a window manager), left of where the strip sits.
    await movePointer(1010, 70);
    belowId = await windowUnderPointer();
    host = await settledHost();
    id = await stripWindowId(host.pid);
  });
  afterAll(async () => {
    await stopRunning(below);
    await host?.close();
    await stopRunning(wm);
  });

  it('lets clicks outside the hit mask reach the window below', async () => {
    await host.invoke('fit_window', { width: 612, height: 868, scale: 3 });
    await waitFor('the strip to map', async () => ((await mapState(id)) === 'IsViewable' ? true : undefined));
    const g = await windowGeometry(id);
    await host.invoke('set_hit_mask', { rects: [{ x: 0, y: 0, w: 100, h: 100 }], scale: 3, origin: { x: 0, y: 0 } });
    const presses = () => below!.output().split('ButtonPress').length - 1;
    try {
      // Inside the mask the strip takes the click: its page hears the press, so the window below cannot.
      await host.execute('window.__presses = 0; addEventListener("mousedown", () => window.__presses++, true); return true');
      const root = await rootWindow();
      await movePointer(g.x + 20, g.y + 20);
      await waitFor('the strip to catch the pointer', async () =>
        ![root, belowId].includes(await windowUnderPointer()) ? true : undefined,
      );
      await xtool('xdotool', ['click', '1']);
      await waitFor('the strip page to hear the press', async () =>
        (await host.execute<number>('return window.__presses')) > 0 ? true : undefined,
      );
      expect(presses()).toBe(0);

      // Outside it, after the grace pass, the click goes through.
      await movePointer(g.x + 300, g.y + 400);
      await waitFor('the pointer to fall through', async () => ((await windowUnderPointer()) === belowId ? true : undefined));
      await xtool('xdotool', ['click', '1']);
      await waitFor('the click below', async () => (presses() === 1 ? true : undefined), 3_000);
    } finally {
      await movePointer(10, 10);
    }
  });

  it('hides while a fullscreen window covers the monitor and returns after it closes', async () => {
    await host.record('system://fullscreen');
    await host.invoke('fit_window', { width: 612, height: 868, scale: 3 });
    await waitFor('the strip to map', async () => ((await mapState(id)) === 'IsViewable' ? true : undefined));

    // The window below stays open: when the fullscreen window closes, the
    // window manager hands it the focus, as a desktop would.
    const started = Date.now();
    const term = runCollected('xterm', ['-fullscreen'], process.env);
    try {
      await waitFor('the strip to hide', async () => ((await mapState(id)) !== 'IsViewable' ? true : undefined), 8_000);
      expect(Date.now() - started).toBeLessThan(4_000 + 1_500); // two detector periods, plus xterm's start
      expect(await host.events('system://fullscreen')).toEqual([{ fullscreen: true }]);
    } finally {
      await stopRunning(term);
    }
    await waitFor('the strip to return', async () => ((await mapState(id)) === 'IsViewable' ? true : undefined), 5_000);
    expect(await host.events('system://fullscreen')).toEqual([{ fullscreen: true }, { fullscreen: false }]);
  });
});
