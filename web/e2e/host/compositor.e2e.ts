// The real strip under a compositor (xcompmgr). The window is cut to what the
// page draws under every compositor: one that honours alpha shows the clear
// parts anyway, and one that composites without it (`-a`, the X server's own
// automatic compositing) would show them black; one that draws shadows
// (`-c`) must not shade them. Whatever the page stops
// drawing there must give way to the desktop again, not linger as a ghost (a
// bubble that moved, a panel that shrank), and whatever the page starts
// drawing there shows, even when the page paints it before the window's cut
// takes it in. A plain box marked as drawn, in the clear band above the
// first-run card, is drawn, moved, then removed as a mark appears elsewhere,
// and the screen is read back at each place, over a coloured desktop.
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  HostSession,
  mapState,
  requireHost,
  startCompositor,
  startWindowManager,
  stripWindowBox,
  stripWindowId,
  stopRunning,
  waitFor,
  waitExit,
  waitForElement,
  xtool,
  type Geometry,
  type Running,
} from '../support/host';
import { decodePng } from '../../tests/support/png';
import { shotsDir } from '../support/scratch';

const SHOTS = shotsDir();
const RED = '255,0,0';
const BLUE = '0,0,255';

/** Where things are probed, in CSS pixels: the clear band above the first-run card. */
const Y = 50;
const OLD_X = 70; // the box's first place
const NEW_X = 210; // where it moves
const MARK_X = 330; // a mark that appears as the box goes

requireHost(['xcompmgr', 'xsetroot', 'import']);

// `-c` draws shadows. It judges a window by its visual only once it sees the
// window mapped, and the strip is moved and sized before its map: it could
// keep a shadow it built for it then, a dark band left of and above the strip
// and shade under its clear parts. What it has not yet judged is whatever its
// memory held before; filled (and never handed back unfilled), it is never
// right by chance. Under a window manager it judges the manager's frame,
// sized before its map alike, which the strip's own size never reaches.
const POISONED = { MALLOC_PERTURB_: '165', GLIBC_TUNABLES: 'glibc.malloc.tcache_count=0' };
const COMPOSITORS: { name: string; args: string[]; env: Record<string, string>; managed?: boolean }[] = [
  { name: 'xcompmgr', args: [], env: {} },
  { name: 'xcompmgr -a', args: ['-a'], env: {} },
  { name: 'xcompmgr -c', args: ['-c'], env: POISONED },
  { name: 'xcompmgr -c and openbox', args: ['-c'], env: POISONED, managed: true },
];

describe.each(COMPOSITORS)('the strip under $name', ({ args, env, managed }) => {
  const tag = args.join('') + (managed ? '-managed' : '');
  let wm: Running | undefined;
  let compositor: Running | undefined;
  let host: HostSession | undefined;
  let win: Geometry;
  let dpr = 1;

  /** What the X screen shows at the probe points: a colour, or "desktop" (as just left of the window). */
  const screen = async (name: string) => {
    // Where the window is now: the page's fits may still move or size it.
    win = await stripWindowBox(host!.pid);
    const path = join(SHOTS, `host-compositor${tag}-${name}.png`);
    await xtool('import', ['-window', 'root', '-crop', `${win.w + 8}x${win.h}+${win.x - 8}+${win.y}`, `PNG24:${path}`]);
    const img = decodePng(readFileSync(path));
    const desktop = String(img.px(2, Math.round(Y * dpr)).slice(0, 3));
    const at = (x: number) => {
      const seen = String(img.px(8 + Math.round(x * dpr), Math.round(Y * dpr)).slice(0, 3));
      return seen === desktop ? 'desktop' : seen;
    };
    return { old: at(OLD_X), new: at(NEW_X), mark: at(MARK_X) };
  };
  /** What shows just left of the window, just above it and in its clear band, as "desktop" where it is the desktop far from it. */
  const around = async () => {
    win = await stripWindowBox(host!.pid);
    const path = join(SHOTS, `host-compositor${tag}-around.png`);
    await xtool('import', ['-window', 'root', `PNG24:${path}`]);
    const img = decodePng(readFileSync(path));
    const middle = win.y + Math.round(win.h / 2);
    const desktop = String(img.px(2, middle).slice(0, 3));
    const at = (x: number, y: number) => {
      const seen = String(img.px(x, y).slice(0, 3));
      return seen === desktop ? 'desktop' : seen;
    };
    return {
      left: at(win.x - 6, middle),
      above: win.y >= 8 ? at(win.x + Math.round(win.w / 2), win.y - 6) : 'desktop',
      clear: at(win.x + Math.round(OLD_X * dpr), win.y + Math.round(Y * dpr)),
    };
  };
  /** The first picture on screen in which `ready` holds; failing, says what the last one showed, and where the window was. */
  const firstShot = async <Shot>(name: string, read: (name: string) => Promise<Shot>, ready: (shot: Shot) => boolean) => {
    let last: unknown;
    return waitFor(name, async () => {
      const shot = await read(name);
      last = shot;
      return ready(shot) ? shot : undefined;
    }).catch(async (error: unknown) => {
      // The top-level windows, mapped or not: a compositor draws a shadow for each it takes as opaque.
      const windows = await xtool('xwininfo', ['-root', '-children']).catch(String);
      throw new Error(
        `${String(error)}; last seen ${JSON.stringify(last)} with the window at ${JSON.stringify(win)}\n${windows}`,
      );
    });
  };
  /** A plain block in the page, fixed in the clear band; a null left removes it. */
  const place = (id: string, color: string, left: number | null) =>
    host!.execute(
      `let box = document.getElementById(arguments[0]);
       if (arguments[2] === null) { box?.remove(); return true; }
       if (!box) {
         box = document.createElement('div');
         box.id = arguments[0];
         box.style.cssText = 'position:fixed;top:20px;width:100px;height:60px;z-index:2147483647;pointer-events:none';
         box.dataset.hitSolid = '';
         box.style.background = arguments[1];
         document.body.append(box);
       }
       box.style.left = arguments[2] + 'px';
       return true;`,
      id,
      color,
      left,
    );

  beforeAll(async () => {
    mkdirSync(SHOTS, { recursive: true });
    // Clear parts shown black would pass for the default black desktop.
    await xtool('xsetroot', ['-solid', '#3366aa']);
    if (managed) wm = await startWindowManager();
    // The host reads whether a compositor runs as it builds its web view.
    compositor = await startCompositor(undefined, args, env);
    host = await HostSession.start();
    await waitForElement(host, '.sv-firstrun__ok', 'the first-run card', 30_000);
    // Shown once the page has drawn and fitted it: before that its place is not yet its own.
    const id = await stripWindowId(host.pid);
    await waitFor('the strip window shown', async () => ((await mapState(id)) === 'IsViewable' ? true : undefined), 60_000);
    win = await stripWindowBox(host.pid);
    dpr = await host.execute<number>('return window.devicePixelRatio || 1');
  }, 90_000);

  afterAll(async () => {
    await host?.close();
    // Gone before the next file starts its host, which must find no compositor.
    if (compositor) {
      compositor.child.kill('SIGTERM');
      await waitExit(compositor, 10_000);
    }
    await stopRunning(wm);
  });

  it('casts no shadow around or under its clear parts', async () => {
    expect(await firstShot('around', around, (s) => Object.values(s).every((v) => v === 'desktop'))).toEqual({
      left: 'desktop',
      above: 'desktop',
      clear: 'desktop',
    });
  });

  // Each picture is whole: the first one that shows the box's new state
  // already shows the desktop where it no longer is.
  it('a box drawn, moved and removed over the clear band leaves the desktop behind', async () => {
    expect(await firstShot('before', screen, (s) => s.old === 'desktop')).toEqual({
      old: 'desktop',
      new: 'desktop',
      mark: 'desktop',
    });
    await place('probe-box', '#f00', OLD_X - 50);
    await firstShot('drawn', screen, (s) => s.old === RED);
    await place('probe-box', '#f00', NEW_X - 50);
    expect(await firstShot('moved', screen, (s) => s.new === RED)).toEqual({ old: 'desktop', new: RED, mark: 'desktop' });
    // The mark comes right after the box goes: its part of the cut follows
    // the box's within the mask's 100 ms, after the page has painted it.
    await place('probe-box', '#f00', null);
    await place('probe-mark', '#00f', MARK_X - 50);
    expect(await firstShot('removed', screen, (s) => s.mark === BLUE)).toEqual({ old: 'desktop', new: 'desktop', mark: BLUE });
  });
});
