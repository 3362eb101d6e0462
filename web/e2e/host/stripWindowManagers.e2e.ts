// The real strip at 1366×768 with Larger text under two window managers:
// openbox leaves the whole screen as the work area, icewm keeps its taskbar
// out of it. Under both the open peek bar's Feed button is whole, inside the
// window, above the navigation and what a click at its centre reaches; and
// once the welcome-back receipt is collected nothing of it stays on screen,
// with the peek bar open or the Shop opened right after: the screen shows,
// where the receipt was, the desktop or what the page paints there now.
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { decodePng } from '../../tests/support/png';
import { startDisplay, type Display } from '../support/display';
import {
  animationsDone,
  clickWhereCaught,
  HostSession,
  makeDirs,
  movePointer,
  painted,
  requireHost,
  runCollected,
  screenPoint,
  stopRunning,
  stripMounted,
  stripWindowBox,
  waitFor,
  waitForElement,
  xtool,
  type Geometry,
  type Running,
} from '../support/host';
import { navFaults } from '../support/panelFaults';
import { saveWithReceipt } from '../support/saves';
import { shotsDir } from '../support/scratch';

requireHost(['openbox', 'icewm', 'xsetroot', 'import']);

const FEED = '.sv-peek.is-open:not(.is-nav-only) .sv-peek__btn--feed';
const DESKTOP = [0x33, 0x66, 0xaa];
const CLOSE = 4; // per channel
const BLACK_PATCH = 100; // pixels: more black than the settled window shows is a patch, not corners

/** Each window manager, and when it has settled what it reserves of the screen. */
const MANAGERS: { name: string; args: string[]; workHeight: (h: number) => boolean }[] = [
  { name: 'openbox', args: ['--sm-disable'], workHeight: (h) => h === 768 },
  { name: 'icewm', args: [], workHeight: (h) => h > 0 && h < 768 },
];

function seedSave(): string {
  const save = saveWithReceipt(Date.now());
  save.settings.largeText = true;
  save.settings.trackingEnabled = false;
  save.beans = 420;
  return JSON.stringify(save);
}

async function workArea(display: Display): Promise<number[]> {
  const text = await display.run('xprop', ['-root', '_NET_WORKAREA']).catch(() => '');
  return (/=\s*([\d, ]+)/.exec(text)?.[1] ?? '').split(',').map(Number);
}

/**
 * The page's rectangle of the first element matching `selector`, in page
 * pixels, or null while it has none. Larger text zooms panels, and this
 * engine answers rectangles inside CSS zoom divided by it: a probe tells, and
 * the box is scaled back (as the navigation check does).
 */
function pageRect(selector: string): { x: number; y: number; w: number; h: number; dpr: number } | null {
  const el = document.querySelector<HTMLElement>(selector);
  const raw = el?.getBoundingClientRect();
  if (!el || !raw || !(raw.width > 0)) return null;
  const probe = document.createElement('div');
  probe.style.cssText = 'position:absolute;left:0;top:0;zoom:2;visibility:hidden';
  probe.innerHTML = '<div style="width:10px;height:10px"></div>';
  document.body.append(probe);
  const divides = (probe.firstElementChild as HTMLElement).getBoundingClientRect().width < 15;
  probe.remove();
  let zoom = 1;
  for (let a: HTMLElement | null = el; a && divides; a = a.parentElement)
    zoom *= Number.parseFloat(getComputedStyle(a).zoom) || 1;
  return { x: raw.left * zoom, y: raw.top * zoom, w: raw.width * zoom, h: raw.height * zoom, dpr: window.devicePixelRatio || 1 };
}

/** The screen point at the centre of `selector`, or undefined while it has no box. */
async function centreOnScreen(host: HostSession, selector: string): Promise<{ x: number; y: number } | undefined> {
  const win = await stripWindowBox(host.pid);
  const box = await screenBox(host, win, selector);
  return box ? { x: box.x + Math.floor(box.w / 2), y: box.y + Math.floor(box.h / 2) } : undefined;
}

/** The page's rectangle of `selector` on the screen, in physical pixels, or null while it has none. */
async function screenBox(host: HostSession, win: Geometry, selector: string): Promise<Geometry | null> {
  const r = await host.execute<ReturnType<typeof pageRect>>(`return (${pageRect.toString()})(arguments[0])`, selector);
  if (!r) return null;
  const x = Math.floor(win.x + r.x * r.dpr);
  const y = Math.floor(win.y + r.y * r.dpr);
  return { x, y, w: Math.ceil(win.x + (r.x + r.w) * r.dpr) - x, h: Math.ceil(win.y + (r.y + r.h) * r.dpr) - y };
}

/** The part of the window above the café, on the screen. */
async function aboveCafe(host: HostSession): Promise<Geometry> {
  const win = await stripWindowBox(host.pid);
  const canvas = await screenBox(host, win, '#strip canvas');
  return { x: win.x, y: win.y, w: win.w, h: (canvas ? canvas.y : win.y + win.h) - win.y };
}

/**
 * How many pixels of `area` show pure black (no part of the page draws it),
 * outside `leftOut`. A picture with more than `keepOver` of them is kept in
 * the shots as `name`.
 */
async function blackPixels(area: Geometry, leftOut?: Geometry, name = 'above-cafe', keepOver = Infinity): Promise<number> {
  const path = join(shotsDir(), 'strip-wm-above-cafe.png');
  await xtool('import', ['-window', 'root', '-crop', `${area.w}x${area.h}+${area.x}+${area.y}`, `PNG24:${path}`]);
  const png = await readFile(path);
  const img = decodePng(png);
  const skip = (x: number, y: number) =>
    !!leftOut && x >= leftOut.x && x < leftOut.x + leftOut.w && y >= leftOut.y && y < leftOut.y + leftOut.h;
  let black = 0;
  for (let y = 0; y < img.h; y++)
    for (let x = 0; x < img.w; x++) {
      const i = (y * img.w + x) * 4;
      if (img.rgba[i] || img.rgba[i + 1] || img.rgba[i + 2] || skip(area.x + x, area.y + y)) continue;
      black += 1;
    }
  if (black > keepOver) await writeFile(join(shotsDir(), `strip-wm-${name}.png`), png);
  return black;
}

/**
 * Where the tooltip of the button under a resting hand at `at` opens: GTK
 * shows the page's titles in a dark window of its own, just below the
 * pointer and centred on it, which is not the strip's.
 */
function tooltipBand(at: { x: number; y: number }): Geometry {
  return { x: at.x - 320, y: at.y + 4, w: 640, h: 72 };
}

/** What the page shows after the receipt: the café, the open bar and its navigation, the toasts, the Shop. */
const SHOWN = [
  '#strip canvas',
  '.sv-peek.is-open .sv-peek__panel',
  '.sv-peek.is-open .sv-nav',
  '.sv-toasts > *',
  '.sv-build-wrap',
];

/** The screen boxes (fractional physical pixels) of every element matching each selector. */
async function shownBoxes(host: HostSession, win: Geometry): Promise<Geometry[]> {
  const boxes: Geometry[] = [];
  for (const selector of SHOWN) {
    const rects = await host.execute<ReturnType<typeof pageRect>[]>(
      `const rect = ${pageRect.toString()};
       return [...document.querySelectorAll(arguments[0])].map((el, i) => { el.dataset.probe = String(i); const r = rect('[data-probe="' + i + '"]'); delete el.dataset.probe; return r; });`,
      selector,
    );
    for (const r of rects) if (r) boxes.push({ x: win.x + r.x * r.dpr, y: win.y + r.y * r.dpr, w: r.w * r.dpr, h: r.h * r.dpr });
  }
  return boxes;
}

/**
 * Where, inside `area` (screen pixels), the screen shows other than the
 * desktop although no element the page shows there covers the pixel whole
 * (a pixel an element covers in part is one the page paints only in part).
 * Answers a count and the first few places; the picture goes to the shots.
 */
async function strayPixels(host: HostSession, area: Geometry, name: string) {
  const win = await stripWindowBox(host.pid);
  const boxes = await shownBoxes(host, win);
  const path = join(shotsDir(), `strip-wm-${name}.png`);
  await xtool('import', ['-window', 'root', `PNG24:${path}`]);
  const screen = decodePng(await readFile(path));
  const inside = (x: number, y: number) => boxes.some((b) => x >= b.x && x <= b.x + b.w && y >= b.y && y <= b.y + b.h);
  const covered = (x: number, y: number) =>
    inside(x + 0.05, y + 0.05) && inside(x + 0.95, y + 0.05) && inside(x + 0.05, y + 0.95) && inside(x + 0.95, y + 0.95);
  const stray: string[] = [];
  let count = 0;
  for (let y = area.y; y < area.y + area.h; y++) {
    for (let x = area.x; x < area.x + area.w; x++) {
      if (covered(x, y)) continue;
      const seen = screen.px(x, y).slice(0, 3);
      if (seen.every((v, i) => Math.abs(v - DESKTOP[i]!) <= CLOSE)) continue;
      count += 1;
      if (stray.length < 6) stray.push(`${x},${y}: ${seen.join(',')}`);
    }
  }
  return { count, stray };
}

describe.each(MANAGERS)('the strip at 1366 × 768 with Larger text under $name', ({ name, args, workHeight }) => {
  let display: Display;
  let wm: Running | undefined;
  let host: HostSession | undefined;
  const fileDisplay = process.env.DISPLAY;

  beforeAll(async () => {
    display = await startDisplay(1366, 768);
    // The pointer helpers and X tools work on the process's display.
    process.env.DISPLAY = display.name;
    // A clear part shown black or a stale picture must not pass for the desktop.
    await display.run('xsetroot', ['-solid', '#3366aa']);
    wm = runCollected(name, args, process.env);
    await waitFor(
      `${name} and its work area`,
      async () => (workHeight((await workArea(display))[3] ?? 0) ? true : undefined),
      30_000,
    );
    const dirs = await makeDirs();
    await mkdir(dirs.appData, { recursive: true });
    await writeFile(join(dirs.appData, 'save.json'), seedSave());
    host = await HostSession.start(dirs, { DISPLAY: display.name });
    await waitFor('the mounted strip', () => stripMounted(host!), 90_000);
    await waitForElement(host, '.sv-receipt__collect', 'the welcome-back receipt', 30_000);
  }, 150_000);

  afterAll(async () => {
    await host?.close();
    await stopRunning(wm);
    await display?.stop();
    process.env.DISPLAY = fileDisplay;
  });

  it('collected, the receipt leaves nothing on screen, with the peek bar open and once the Shop opens', async () => {
    await animationsDone(host!);
    const win = await stripWindowBox(host!.pid);
    const receipt = (await screenBox(host!, win, '.sv-receipt-wrap'))!;
    expect(receipt).not.toBeNull();
    const collect = await waitFor('the Collect button', () => centreOnScreen(host!, '.sv-receipt__collect'));
    await clickWhereCaught(collect.x, collect.y);
    await waitFor('the receipt collected', async () =>
      (await host!.execute<boolean>('return !document.querySelector(".sv-receipt-wrap")')) ? true : undefined,
    );
    // The pointer rests on the café: the peek bar opens where the receipt was.
    const room = (await screenPoint(host!, '#strip canvas', 0.5, 0.8))!;
    await movePointer(room.x, room.y);
    await waitForElement(host!, '.sv-peek.is-open', 'the open peek bar');
    await animationsDone(host!);
    await painted(host!);
    const found: Record<string, unknown> = {};
    const collected = await strayPixels(host!, receipt, `${name}-collected`);
    if (collected.count > 0) found.collected = collected;

    // The Shop from the navigation, as a player opens it, watched frame by
    // frame as it comes: the window above the café never shows a patch of
    // black, a part of the window cut open before the page painted it (a few
    // black pixels at the panels' cut corners show once it has settled too).
    // The button's tooltip, a window of its own, is left out where it opens.
    const shopButton = '.sv-peek.is-open .sv-nav__btn[data-panel="build"]';
    const blackFrames: number[] = [];
    const above = await aboveCafe(host!);
    let tip: Geometry | undefined;
    await waitFor(
      'the Shop open',
      async () => {
        await movePointer(room.x, room.y);
        const at = await waitFor('the navigation', () => centreOnScreen(host!, shopButton), 3_000);
        await clickWhereCaught(at.x, at.y);
        tip = tooltipBand(at);
        for (let frame = 0; frame < 40; frame++) {
          blackFrames.push(await blackPixels(above, tip, `${name}-black-${blackFrames.length}`, BLACK_PATCH));
          if (frame >= 4 && (await host!.execute<boolean>('return !!document.querySelector(".sv-build-wrap")'))) return true;
        }
        return undefined;
      },
      60_000,
    );
    await animationsDone(host!);
    await painted(host!);
    const settled = await blackPixels(above, tip);
    if (blackFrames.some((n) => n > settled + BLACK_PATCH)) found.blackWhileOpening = { frames: blackFrames, settled };
    // The hand moves on into the Shop: resting on the button, it brings up the
    // button's tooltip, a window of its own that is not the page's.
    const header = (await screenPoint(host!, '.sv-build-wrap', 0.3, 0.04))!;
    await movePointer(header.x, header.y);
    await animationsDone(host!);
    await painted(host!);
    const shop = await strayPixels(host!, receipt, `${name}-shop`);
    if (shop.count > 0) found.shop = shop;
    expect(found).toEqual({});
  }, 120_000);

  it('the open peek bar’s Feed button is whole, inside the window, above the navigation and clicked at its centre; the window meets the right edge', async () => {
    await host!.execute('const h = window.__sorvaneStrip.handle; for (let i = 0; i < 8 && h.closeTopPanel(); i++); return true;');
    const room = (await screenPoint(host!, '#strip canvas', 0.5, 0.8))!;
    await movePointer(room.x, room.y);
    await waitForElement(host!, FEED, 'the open peek bar');
    await animationsDone(host!);
    const faults = await host!.execute<string[]>(`return (${navFaults.toString()})(arguments[0])`, FEED);
    const bar = (await screenBox(host!, await stripWindowBox(host!.pid), '.sv-peek__panel'))!;
    await writeFile(join(shotsDir(), `strip-wm-${name}-feed.png`), await host!.screenshot());
    // Whole, inside the window, clear of the navigation and of the panel's scrolled-out part.
    expect(faults).toEqual([]);
    // The bar keeps clear of the screen's top edge.
    expect(bar.y).toBeGreaterThanOrEqual(8);
    // Docked bottom right, the window meets the screen's right edge, not a pixel short of it.
    const win = await stripWindowBox(host!.pid);
    expect(win.x + win.w).toBe(1366);
  }, 60_000);
});
