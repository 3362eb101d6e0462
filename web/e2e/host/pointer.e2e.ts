// The real strip under a real hand (XTest through xdotool, openbox managing
// the windows): the pointer glides and rests as a mouse does, and every
// press, hover and release goes through the host's click-through mask. The
// faults these catch live at the edges of that mask: moves the web view sees
// only in part, a button release the window manager keeps, and panels drawn
// larger than the page measures them.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  HostSession,
  movePointer,
  pageLivedThrough,
  pointerMoveArgs,
  requireHost,
  rootWindow,
  screenColour,
  screenPoint,
  shootWindow,
  skipTour,
  startCompositor,
  startWindowManager,
  stopRunning,
  stripMounted,
  stripWindowBox,
  waitFor,
  waitForElement,
  windowUnderPointer,
  xtool,
  type Geometry,
  type Running,
} from '../support/host';
import { shotsDir } from '../support/scratch';

const SHOTS = shotsDir();
requireHost(['openbox', 'xdotool', 'xcompmgr', 'import']);

type Point = { x: number; y: number };

// The bar opens 300 ms after the pointer rests on the café; a busy machine
// may paint it late, which the checks wait out rather than count.
const BAR_WAIT_MS = 15_000;
// How soon a bar left for the desktop must be gone: its grace is 0.7 s, and
// a busy machine's poll and paint come on top; a hand would call more stuck.
const LEAVE_CLOSE_MS = 3_000;
type Box = { left: number; top: number; width: number; height: number };

/**
 * Page script: the box of the first element matching arguments[0] in
 * viewport pixels, or null. Some engines answer getBoundingClientRect inside
 * CSS zoom divided by the zoom; a probe tells, and the box is scaled back.
 */
const VIEWPORT_BOX_SCRIPT = `
const el = document.querySelector(arguments[0]);
if (!el) return null;
const probe = document.createElement('div');
probe.style.cssText = 'position:absolute;left:0;top:0;zoom:2;visibility:hidden';
probe.innerHTML = '<div style="width:10px;height:10px"></div>';
document.body.append(probe);
const divides = probe.firstChild.getBoundingClientRect().width < 15;
probe.remove();
let zoom = 1;
for (let a = el; a && divides; a = a.parentElement) zoom *= Number.parseFloat(getComputedStyle(a).zoom) || 1;
const r = el.getBoundingClientRect();
if (!(r.width > 0)) return null;
return { left: r.left * zoom, top: r.top * zoom, width: r.width * zoom, height: r.height * zoom };
`;

/**
 * Page script: the point of the window's clear area (letting the pointer
 * through, arguments[1] pixels from everything that catches it) nearest to
 * arguments[0], in the upper half of the window.
 */
const CLEAR_NEAR_SCRIPT = `
const m = window.__sorvaneStrip.sender.current;
const d = devicePixelRatio || 1;
const gap = arguments[1] * d;
const caught = (x, y) => m.rects.some((r) => {
  const px = x * d - m.origin.x, py = y * d - m.origin.y;
  return px > r.x - gap && px < r.x + r.w + gap && py > r.y - gap && py < r.y + r.h + gap;
});
let best = null;
for (let y = 4; y < innerHeight / 2; y += 4)
  for (let x = 4; x < innerWidth - 4; x += 4) {
    if (caught(x, y)) continue;
    const dist = Math.hypot(x - arguments[0].x, y - arguments[0].y);
    if (!best || dist < best.dist) best = { x, y, dist };
  }
return best;
`;

const centre = (b: Box): Point => ({ x: b.left + b.width / 2, y: b.top + b.height / 2 });

/** One real-pointer session on the strip: page and screen points, gliding, the bar. */
class Hand {
  win!: Geometry;
  dpr = 1;
  at: Point = { x: 5, y: 5 };
  constructor(readonly host: HostSession) {}

  async refresh(): Promise<void> {
    this.win = await stripWindowBox(this.host.pid);
    this.dpr = await this.host.execute<number>('return devicePixelRatio || 1');
  }
  /** The screen point of a page point. */
  screen(p: Point): Point {
    return { x: Math.round(this.win.x + p.x * this.dpr), y: Math.round(this.win.y + p.y * this.dpr) };
  }
  box(selector: string): Promise<Box | null> {
    return this.host.execute<Box | null>(VIEWPORT_BOX_SCRIPT, selector);
  }
  /** Glides to a screen point in small steps, at a hand's pace. */
  async glide(to: Point, steps = 10): Promise<void> {
    const from = this.at;
    for (let i = 1; i <= steps; i++) {
      await movePointer(Math.round(from.x + ((to.x - from.x) * i) / steps), Math.round(from.y + ((to.y - from.y) * i) / steps));
    }
    this.at = to;
  }
  /**
   * Out to one page point and straight back to another, in a single run of
   * xdotool: 30 ms a step and `pauseMs` out there, a quick hand's pace that
   * starting a tool for each step would slow on a busy machine.
   */
  async outAndBack(out: Point, back: Point, pauseMs: number, steps = 3): Promise<void> {
    const path = (from: Point, to: Point): Point[] =>
      Array.from({ length: steps }, (_, i) => ({
        x: Math.round(from.x + ((to.x - from.x) * (i + 1)) / steps),
        y: Math.round(from.y + ((to.y - from.y) * (i + 1)) / steps),
      }));
    const [o, b] = [this.screen(out), this.screen(back)];
    const step = (p: Point) => [...pointerMoveArgs(p.x, p.y), 'sleep', '0.03'];
    const args = [...path(this.at, o).flatMap(step), 'sleep', `${pauseMs / 1000}`, ...path(o, b).flatMap(step)];
    await xtool('xdotool', args);
    this.at = b;
  }
  async glidePage(to: Point, steps = 10): Promise<void> {
    await this.glide(this.screen(to), steps);
  }
  /** Waits until the window lets the pointer through to the desktop where it is. */
  async fallenThrough(): Promise<void> {
    const root = await rootWindow();
    await waitFor('the pointer to fall through', async () => ((await windowUnderPointer()) === root ? true : undefined), 5_000);
  }
  barOpen(): Promise<boolean> {
    return this.host.execute<boolean>('return !!document.querySelector(".sv-peek.is-open")');
  }
  async roomCentre(): Promise<Point> {
    return centre((await this.box('#strip canvas'))!);
  }
  async shot(name: string): Promise<void> {
    await shootWindow(this.win, join(SHOTS, `pointer-${name}.png`));
  }
}

/** Whether the window has the pointer and the page sees it over selector: the control lights up. */
async function litUnderPointer(host: HostSession, selector: string): Promise<boolean> {
  return (
    (await windowUnderPointer()) !== (await rootWindow()) &&
    (await host.execute<boolean>('return !!document.querySelector(arguments[0])?.matches(":hover")', selector))
  );
}

/**
 * A fresh café past its first-run card and tour, ready for the hand. "Got it"
 * takes one real click, the pointer jumping onto it and pressing at once: the
 * window takes the press before any poll could switch it over. The jump aims
 * where the button was seen lit under a resting pointer, so the card has
 * settled (a busy machine lays it out late, Larger text again after its
 * fonts).
 */
async function freshStrip(): Promise<Hand> {
  const host = await HostSession.start();
  await waitForElement(host, '.sv-firstrun__ok', 'the first-run card', 30_000);
  let tremor = 0;
  let lit = { x: 0, y: 0 };
  await waitFor(
    '"Got it" lit under the resting pointer',
    async () => {
      const gotIt = await screenPoint(host, '.sv-firstrun__ok');
      if (!gotIt) return undefined;
      lit = gotIt;
      await xtool('xdotool', ['mousemove', String(gotIt.x + (tremor++ % 2)), String(gotIt.y)]);
      return (await litUnderPointer(host, '.sv-firstrun__ok')) ? true : undefined;
    },
    60_000,
  );
  await movePointer(5, 5);
  await waitFor('the pointer off the window', async () =>
    (await windowUnderPointer()) === (await rootWindow()) ? true : undefined,
  );
  await xtool('xdotool', ['mousemove', String(lit.x), String(lit.y), 'click', '1']);
  // The card goes with the click that took; the tour follows the café's first
  // counted second, which a busy machine can hold back a while.
  await waitFor(
    'the first-run card to go after one click on "Got it"',
    async () => ((await host.execute<boolean>('return !document.querySelector(".sv-firstrun__ok")')) ? true : undefined),
    60_000,
  );
  await waitForElement(host, '.sv-coach__skip', 'the tour after the first-run card', 60_000);
  await skipTour(host);
  await stripMounted(host);
  const hand = new Hand(host);
  await hand.refresh();
  await movePointer(5, 5);
  return hand;
}

describe('the strip under a real hand, with a window manager', () => {
  let wm: Running | undefined;
  let hand: Hand;

  beforeAll(async () => {
    mkdirSync(SHOTS, { recursive: true });
    wm = await startWindowManager();
    hand = await freshStrip();
  }, 90_000);
  afterAll(async () => {
    await hand?.host.close();
    await stopRunning(wm);
  });

  it('keeps the bar open under a pointer resting on More past the clear corner, and opens it on hover again after', async () => {
    await hand.glidePage(await hand.roomCentre());
    await waitFor('the bar to open over the room', async () => ((await hand.barOpen()) ? true : undefined), BAR_WAIT_MS);
    const more = centre(
      await waitFor(
        'More laid out',
        async () => (await hand.box('.sv-peek.is-open .sv-nav__btn[data-panel="settings"]')) ?? undefined,
      ),
    );
    const corner = await hand.host.execute<Point | null>(CLEAR_NEAR_SCRIPT, more, 16);
    expect(corner, 'a clear corner near More').not.toBeNull();

    // Onto More, out over the clear corner (the page sees the pointer there,
    // then the desktop takes it) and straight back onto More, and rest: the
    // page heard nothing of the way back. At a hand's quick pace, as the
    // bar's grace on leaving is shorter than a second.
    await hand.glidePage(more);
    // Out there long enough for the window to let the pointer through.
    await hand.outAndBack(corner!, more, 300);
    // Resting perfectly still is the point: no poll can stand for it. Two
    // seconds of the page's own time, so its grace timers have all had their turn.
    await pageLivedThrough(hand.host, 2_000);
    await hand.shot('rest-on-more');
    expect(await hand.barOpen(), 'the bar still open under the pointer resting on More').toBe(true);

    // Away through the clear corner, then back onto the room. Resting on More
    // shows its tooltip, which catches the pointer where it lies: the clear
    // corner is looked for again.
    const away = await hand.host.execute<Point | null>(CLEAR_NEAR_SCRIPT, more, 16);
    expect(away, 'a clear corner near More').not.toBeNull();
    await hand.glidePage(away!, 4);
    await hand.fallenThrough();
    await hand.glide({ x: Math.max(5, hand.win.x - 300), y: hand.win.y + 100 });
    await waitFor('the bar to close', async () => ((await hand.barOpen()) ? undefined : true), 10_000);
    await hand.glidePage(await hand.roomCentre());
    await waitFor('the bar to open again', async () => ((await hand.barOpen()) ? true : undefined), BAR_WAIT_MS);
  }, 60_000);

  it('closes the bar, as the screen shows it, when the pointer leaves for the desktop from More or Shop', async () => {
    for (const panel of ['settings', 'build']) {
      await hand.glidePage(await hand.roomCentre());
      await waitFor('the bar to open over the room', async () => ((await hand.barOpen()) ? true : undefined), BAR_WAIT_MS);
      const selector = `.sv-peek.is-open .sv-nav__btn[data-panel="${panel}"]`;
      const button = centre((await hand.box(selector))!);
      // A point of the bar's panel, and what the screen shows there while it is open.
      const probe = hand.screen(centre((await hand.box('.sv-peek.is-open .sv-peek__panel'))!));
      const open = await screenColour(probe.x, probe.y);
      await hand.glidePage(button);
      // Leaving from the button: the window has the pointer and the page sees it over the button.
      await waitFor(
        `the pointer on ${panel}`,
        async () => ((await litUnderPointer(hand.host, selector)) ? true : undefined),
        10_000,
      );
      // Straight up, over the window's clear top and off it: the page hears nothing of the way.
      await hand.glide({ x: hand.screen(button).x, y: 2 }, 8);
      // A look at the screen takes a while on a busy machine: the bar closed after the last look
      // that still showed it open began, and that is when it is taken to have closed.
      const left = Date.now();
      let stillOpen = left;
      await waitFor(
        `the bar to close after leaving from ${panel}`,
        async () => {
          const looked = Date.now();
          const now = await screenColour(probe.x, probe.y);
          if (now.some((c, i) => c !== open[i])) return true;
          stillOpen = looked;
          return undefined;
        },
        BAR_WAIT_MS,
      );
      expect(stillOpen - left, `closed after leaving from ${panel}`).toBeLessThan(LEAVE_CLOSE_MS);
    }
  }, 60_000);

  it('keeps the bar open for a slow hand that lingers over the clear corner on its way to More', async () => {
    await hand.glidePage(await hand.roomCentre());
    await waitFor('the bar to open over the room', async () => ((await hand.barOpen()) ? true : undefined), BAR_WAIT_MS);
    const more = centre((await hand.box('.sv-peek.is-open .sv-nav__btn[data-panel="settings"]'))!);
    const corner = await hand.host.execute<Point | null>(CLEAR_NEAR_SCRIPT, more, 16);
    expect(corner, 'a clear corner near More').not.toBeNull();
    await hand.glidePage(more);
    // Over the corner longer than a quick leave's grace: the page hears nothing of it.
    await hand.outAndBack(corner!, more, 1_200);
    // Resting perfectly still is the point: no poll can stand for it (on the page's own clock, as above).
    await pageLivedThrough(hand.host, 2_500);
    expect(await hand.barOpen(), 'the bar open under the pointer resting on More').toBe(true);
    await hand.glide({ x: Math.max(5, hand.win.x - 300), y: hand.win.y + 100 });
    await waitFor('the bar to close', async () => ((await hand.barOpen()) ? undefined : true), 10_000);
  }, 60_000);

  it('moves the window on the next press right after a drag, and hover opens the bar after it', async () => {
    const layouts: string[] = [];
    // Both drags keep the window on the screen, where nothing but the hand moves it.
    for (const [dx, dy] of [
      [-400, -100],
      [-200, -50],
    ] as const) {
      await hand.refresh();
      const before = hand.win;
      const stored = await hand.host.readData('window.json');
      // Over the room first: the bar opens on hover and covers part of it.
      await hand.glidePage(await hand.roomCentre());
      await waitFor('the bar to open', async () => ((await hand.barOpen()) ? true : undefined), BAR_WAIT_MS);
      const floor = await hand.host.execute<Point | null>(ROOM_FLOOR_SCRIPT);
      expect(floor, 'a free spot on the floor').not.toBeNull();
      const press = hand.screen(floor!);
      await hand.glide(press, 4);
      await waitFor('the window to catch the pointer', async () =>
        (await windowUnderPointer()) !== (await rootWindow()) ? true : undefined,
      );
      await xtool('xdotool', ['mousedown', '1']);
      try {
        await hand.glide({ x: press.x + dx, y: press.y + dy }, 12);
        // The grabbed point stays under the hand: held there, the window has
        // gone as far as the pointer did since the press.
        await waitFor('the window under the hand', async () => {
          const g = await stripWindowBox(hand.host.pid);
          return Math.abs(g.x - (before.x + dx)) <= 2 && Math.abs(g.y - (before.y + dy)) <= 2 ? true : undefined;
        }).catch(async (error: unknown) => {
          throw new Error(
            `${String(error)}: at ${JSON.stringify(await stripWindowBox(hand.host.pid))}, from ${JSON.stringify(before)} by ${dx}, ${dy}`,
          );
        });
      } finally {
        await xtool('xdotool', ['mouseup', '1']);
      }
      const moved = await waitFor('the window to move', async () => {
        const g = await stripWindowBox(hand.host.pid);
        return g.x !== before.x || g.y !== before.y ? g : undefined;
      });
      expect(moved.x).toBeLessThan(before.x);
      // The drag settles (snapped to an edge when near one) and its place is stored.
      layouts.push(
        await waitFor('the stored place', async () => {
          const text = await hand.host.readData('window.json');
          return text && !layouts.includes(text) && text !== stored ? text : undefined;
        }),
      );
    }
    await hand.refresh();
    await hand.shot('after-two-drags');

    // Off to the desktop and back: the bar opens on hover.
    await hand.glide({ x: hand.win.x + hand.win.w + 200, y: hand.win.y + 50 });
    await waitFor('the bar to close', async () => ((await hand.barOpen()) ? undefined : true), 10_000);
    await hand.glidePage(await hand.roomCentre());
    await waitFor('the bar to open after the drags', async () => ((await hand.barOpen()) ? true : undefined), BAR_WAIT_MS);
  }, 90_000);
});

/**
 * Page script: a point on the room's floor in page pixels where a press
 * reaches the canvas, clear of the cats, lowest and leftmost first.
 */
const ROOM_FLOOR_SCRIPT = `
const s = window.__sorvaneStrip;
const c = s.stage.canvas;
const box = c.getBoundingClientRect();
const k = box.width / c.width;
const scale = s.stage.size.scale;
const toPage = (r) => ({ x: box.left + r.x * k, y: box.top + r.y * k, w: r.w * k, h: r.h * k });
const cats = [...s.handle.actors.values()].map((a) => {
  const b = a.hitBounds();
  const p = a.view.parent ? a.view.parent.toGlobal({ x: b.x, y: b.y }) : { x: -1e6, y: -1e6 };
  return toPage({ x: p.x, y: p.y, w: b.width * scale, h: b.height * scale });
});
const nearCat = (x, y) => cats.some((r) => x > r.x - 24 && x < r.x + r.w + 24 && y > r.y - 24 && y < r.y + r.h + 24);
for (const o of s.handle.room.opaqueRects().sort((a, b) => b.w * b.h - a.w * a.h)) {
  const r = toPage({ x: o.x * scale, y: o.y * scale, w: o.w * scale, h: o.h * scale });
  for (let y = r.y + r.h - 6; y > r.y + 6; y -= 6)
    for (let x = r.x + 6; x < r.x + r.w - 6; x += 6)
      if (!nearCat(x, y) && document.elementFromPoint(x, y) === c) return { x, y };
}
return null;
`;

const SHOP_DONE = '.sv-build-wrap .sv-build__head .sv-done';
const CODEX_DONE = '.sv-codex-wrap .sv-codex__head .sv-done';

/** Larger text, then the Shop drawer open, set up through the page; the Done click is the hand's. */
async function shopWithLargerText(hand: Hand): Promise<void> {
  await hand.host.execute('document.querySelector(\'.sv-nav__btn[data-panel="settings"]\').click(); return true');
  await waitFor(
    'the More panel',
    async () =>
      (await hand.host.execute<boolean>('return !!document.querySelector(\'[role="switch"][data-key="largeText"]\')')) ||
      undefined,
  );
  await hand.host.execute('document.querySelector(\'[role="switch"][data-key="largeText"]\').click(); return true');
  await waitFor(
    'larger text',
    async () =>
      (await hand.host.execute<boolean>('return document.documentElement.classList.contains("sv-large-text")')) || undefined,
  );
  await hand.host.execute('document.querySelector(\'.sv-nav__btn[data-panel="build"]\').click(); return true');
  await settledBox(hand, SHOP_DONE);
}

/**
 * Page script: answers true once no animation moves the element matching
 * arguments[0] (none runs on it or on a box around it) and the page has drawn
 * two frames since. A page that stalls draws no frames, so a box read before
 * and after this cannot agree by standing still with the page.
 */
const AT_REST_SCRIPT = `
const el = document.querySelector(arguments[0]);
if (!el) return false;
const moving = document.getAnimations().filter((a) => a.playState === 'running' && a.effect?.target?.contains(el));
const frame = () => new Promise((ok) => requestAnimationFrame(ok));
return Promise.all(moving.map((a) => a.finished.catch(() => null))).then(frame).then(frame).then(() => true);
`;

/** The box of a control in a panel sliding in, once no animation moves it and it stayed put over two drawn frames. */
async function settledBox(hand: Hand, selector: string): Promise<Box> {
  return waitFor(
    `${selector} to settle`,
    async () => {
      const before = await hand.box(selector);
      if (!before || !(await hand.host.execute<boolean>(AT_REST_SCRIPT, selector))) return undefined;
      const after = await hand.box(selector);
      return JSON.stringify(after) === JSON.stringify(before) ? after! : undefined;
    },
    30_000,
  );
}

const samePoint = (a: Point, b: Point) => Math.abs(a.x - b.x) < 1 && Math.abs(a.y - b.y) < 1;

/**
 * The hand onto a control at rest until the window catches the pointer there.
 * A control the page moves meanwhile (Larger text may grow the window as a
 * panel opens, and the page lays out again once the host has resized it) is
 * aimed at again; one that stays put and is not caught is a fault.
 */
async function restOnCaught(hand: Hand, selector: string): Promise<Point> {
  const end = Date.now() + 60_000;
  for (;;) {
    const at = centre(await settledBox(hand, selector));
    await hand.refresh();
    await hand.glidePage(at);
    const caught = await waitFor(
      'the window to catch the pointer',
      async () => ((await windowUnderPointer()) !== (await rootWindow()) ? true : undefined),
      10_000,
    ).catch(() => false);
    const now = await hand.box(selector);
    if (now && samePoint(centre(now), at)) {
      if (caught) return at;
      // The panels' part of the mask: the rectangles above the room.
      const panels = await hand.host.execute<unknown>(
        'const m = window.__sorvaneStrip.sender.current; return { rects: m.rects.filter((r) => r.y < 300), shape: (m.shape ?? []).filter((r) => r.y < 300) }',
      );
      throw new Error(
        `the window did not catch the pointer on ${selector} at ${JSON.stringify(at)} (page px), panel mask ${JSON.stringify(panels)}`,
      );
    }
    if (Date.now() > end) throw new Error(`${selector} kept moving: last at ${JSON.stringify(now)}`);
  }
}

for (const compositor of [false, true]) {
  describe(`Done with larger text, ${compositor ? 'with' : 'without'} a compositor`, () => {
    let wm: Running | undefined;
    let xcompmgr: Running | undefined;
    let hand: Hand;

    beforeAll(async () => {
      mkdirSync(SHOTS, { recursive: true });
      wm = await startWindowManager();
      if (compositor) {
        xcompmgr = await startCompositor();
      }
      hand = await freshStrip();
    }, 90_000);
    afterAll(async () => {
      await hand?.host.close();
      await stopRunning(xcompmgr);
      await stopRunning(wm);
    });

    it('closes the Shop drawer on a real click on its Done', async () => {
      await shopWithLargerText(hand);
      await hand.refresh();
      await hand.shot(`larger-text-shop-${compositor ? 'composited' : 'plain'}`);
      await restOnCaught(hand, SHOP_DONE);
      await xtool('xdotool', ['click', '1']);
      await waitFor('the drawer to close', async () => ((await hand.box(SHOP_DONE)) ? undefined : true), 5_000);
    }, 90_000);

    it('keeps the Cats panel whole inside the window and closes it on a real click on its Done', async () => {
      await hand.host.execute('document.querySelector(\'.sv-nav__btn[data-panel="codex"]\').click(); return true');
      await settledBox(hand, CODEX_DONE);
      const head = (await hand.box('.sv-codex-wrap .sv-codex__head'))!;
      await hand.shot(`larger-text-codex-${compositor ? 'composited' : 'plain'}`);
      expect(head.top, 'the panel head below the top of the window').toBeGreaterThanOrEqual(0);
      await restOnCaught(hand, CODEX_DONE);
      await xtool('xdotool', ['click', '1']);
      await waitFor('the panel to close', async () => ((await hand.box(CODEX_DONE)) ? undefined : true), 5_000);
    }, 90_000);
  });
}
