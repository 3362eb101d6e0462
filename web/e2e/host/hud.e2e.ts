// The HUD end to end in the real host under Xvfb: a fresh profile shows the
// first-run card above the room, with the desktop showing through everywhere
// else (no compositor runs there, so the window is cut); a real click on "Got it" (through the
// window's click-through mask) turns counting on, and after half a minute of
// pointer activity the bean count in the pinned peek bar has risen.
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import {
  clickWhereCaught,
  HostSession,
  movePointer,
  painted,
  requireHost,
  skipTour,
  sleep,
  stripWindowBox,
  stripWindowId,
  waitFor,
  waitForElement,
  windowGeometry,
  xtool,
  type Geometry,
} from '../support/host';
import { expectedArt, paperAround, screenArt } from '../support/pixelArt';
import { decodePng } from '../../tests/support/png';
import { shotsDir } from '../support/scratch';

const SHOTS = shotsDir();
/**
 * How long a check of the X screen is repeated while the web view catches up
 * with the page. Each look runs ImageMagick, which takes seconds on a busy
 * machine; the bound only costs time when the screen never comes right.
 */
const SCREEN_POLL = { timeout: 60_000, interval: 250 };

/**
 * Out of the tour and any drawer, with the pointer over the room to open the
 * peek bar, sets the count to 9876543210 and reads the pill's digits back from
 * the X screen: each the font's glyph in whole device pixels, no two alike.
 */
async function pillDigitsOnScreen(host: HostSession, win: Geometry, shot: string): Promise<void> {
  await host.execute(`window.__sorvaneStrip.handle.closePanel('build'); return true;`);
  await skipTour(host);
  await movePointer(win.x + Math.round(win.w / 2), win.y + win.h - Math.round(win.h / 6));
  await host.execute(`window.__sorvaneStrip.handle.engine.update((save) => {
       save.beans = 9876543210;
     });
     return true;`);
  // The count rose, so the pill pulses first: read it once it is still.
  await waitFor('the pill at rest on 9876543210', async () =>
    (await host.execute<boolean>(
      `return document.querySelector('.sv-pill__num')?.textContent === '9876543210' &&
         !document.querySelector('.sv-pill').classList.contains('is-pulse') &&
         document.querySelector('.sv-peek').classList.contains('is-open') && !document.querySelector('.sv-coach-wrap')`,
    ))
      ? true
      : undefined,
  );
  // The web view draws a moment after the page: read the screen until the digits are there.
  await vi.waitFor(async () => {
    const art = await host.execute<{ x: number; y: number; width: number; height: number; dpr: number }>(
      `const r = document.querySelector('.sv-pill__num svg').getBoundingClientRect();
     const dpr = window.devicePixelRatio || 1;
     return { x: r.left * dpr, y: r.top * dpr, width: r.width * dpr, height: r.height * dpr, dpr };`,
    );
    const clip = paperAround(art);
    const path = join(SHOTS, shot);
    await xtool('import', [
      '-window',
      'root',
      '-crop',
      `${clip.width}x${clip.height}+${win.x + clip.x}+${win.y + clip.y}`,
      `PNG24:${path}`,
    ]);
    // Light digits on the bean colour, two CSS pixels a font pixel.
    const rows = screenArt(decodePng(readFileSync(path)), 2 * art.dpr, 'light');
    expect(rows).toEqual(expectedArt('9876543210'));
    const digits = Array.from({ length: 10 }, (_, i) => rows.map((r) => r.slice(i * 6, i * 6 + 5)).join('/'));
    expect(new Set(digits).size).toBe(10);
  }, SCREEN_POLL);
}

requireHost();

describe('HUD in the real host', () => {
  let host: HostSession;
  let win: Geometry;

  const shoot = async (name: string) => {
    const path = join(SHOTS, `host-hud-${name}.png`);
    await xtool('import', ['-window', 'root', '-crop', `${win.w}x${win.h}+${win.x}+${win.y}`, path]);
    return path;
  };
  const beans = () => host.execute<number>('return window.__sorvaneStrip.handle.engine.save.beans');

  beforeAll(async () => {
    mkdirSync(SHOTS, { recursive: true });
    host = await HostSession.start();
    await waitForElement(host, '.sv-firstrun__ok', 'the first-run card', 30_000);
    const id = await stripWindowId(host.pid);
    await waitFor('the strip window', async () => {
      const box = await windowGeometry(id);
      return box.w > 0 && box.h > 0 ? box : undefined;
    });
    win = await windowGeometry(id);
  }, 90_000);

  afterAll(async () => {
    await host?.close();
  });

  it('a fresh profile shows the first-run card above the room', async () => {
    const place = await host.execute<{ card: DOMRect; canvas: DOMRect; title: string }>(
      `const card = document.querySelector('.sv-firstrun').getBoundingClientRect();
       const canvas = document.querySelector('#strip canvas').getBoundingClientRect();
       return { card: card.toJSON(), canvas: canvas.toJSON(), title: document.querySelector('.sv-firstrun__title').textContent };`,
    );
    expect(place.title).toBe('Welcome to your cat café');
    expect(place.card.bottom).toBeLessThanOrEqual(place.canvas.top);
    expect(place.card.width).toBeGreaterThan(0);
    await painted(host);
    await shoot('firstrun');
  });

  it('without a compositor the desktop shows right up to the card and the room, and black nowhere', async () => {
    const card = await host.execute<{ left: number; top: number; right: number; bottom: number }>(
      `const r = document.querySelector('.sv-firstrun').getBoundingClientRect();
       return { left: Math.round(r.left), top: Math.round(r.top), right: Math.round(r.right), bottom: Math.round(r.bottom) };`,
    );
    const desktop = [0x33, 0x66, 0xaa];
    await xtool('xsetroot', ['-solid', '#3366aa']);
    try {
      // The page's next mask comes within a frame or two; the cut follows it: read until it has.
      await vi.waitFor(async () => {
        const path = join(SHOTS, 'host-hud-no-compositor.png');
        await xtool('import', ['-window', 'root', '-crop', `${win.w}x${win.h}+${win.x}+${win.y}`, `PNG24:${path}`]);
        const img = decodePng(readFileSync(path));
        const isDesktop = (x: number, y: number) =>
          img
            .px(x, y)
            .slice(0, 3)
            .every((v, i) => v === desktop[i]);
        const midX = Math.round((card.left + card.right) / 2);
        const midY = Math.round((card.top + card.bottom) / 2);
        // Just outside each edge of the card, where the mouse may still catch it: the desktop.
        for (const [x, y] of [
          [card.left - 2, midY],
          [card.right + 1, midY],
          [midX, card.top - 2],
          [midX, card.bottom + 1],
          [2, 2],
          [win.w - 3, 2],
        ] as const)
          expect(isDesktop(x, y), `desktop at ${x},${y}`).toBe(true);
        // Just inside: the card's own border.
        for (const [x, y] of [
          [card.left, midY],
          [card.right - 1, midY],
          [midX, card.top],
          [midX, card.bottom - 1],
        ] as const)
          expect(isDesktop(x, y), `card at ${x},${y}`).toBe(false);
        // Nothing the café leaves clear is black: no frame, no block.
        let black = 0;
        for (let y = 0; y < img.h; y++)
          for (let x = 0; x < img.w; x++)
            if (
              img
                .px(x, y)
                .slice(0, 3)
                .every((v) => v < 8)
            )
              black++;
        expect(black / (img.w * img.h)).toBeLessThan(0.002);
      }, SCREEN_POLL);
    } finally {
      await xtool('xsetroot', ['-solid', 'black']);
    }
  });

  it('"Got it" by a real click, then pointer activity makes the bean count rise', async () => {
    const ok = await host.execute<{ x: number; y: number; dpr: number }>(
      `const r = document.querySelector('.sv-firstrun__ok').getBoundingClientRect();
       return { x: r.left + r.width / 2, y: r.top + r.height / 2, dpr: window.devicePixelRatio || 1 };`,
    );
    const cx = Math.round(win.x + ok.x * ok.dpr);
    const cy = Math.round(win.y + ok.y * ok.dpr);
    // The mask is polled: give the click a few tries while the card stays.
    await waitFor(
      'the card to take the click',
      async () => {
        await clickWhereCaught(cx, cy);
        const taken = async () =>
          (await host.execute<boolean>('return !window.__sorvaneStrip.handle.engine.needsFirstRun')) ? true : undefined;
        return waitFor('the click to count', taken, 2_000).catch(() => undefined);
      },
      60_000,
    );
    const start = await beans();
    const tracking = await host.execute<boolean>('return window.__sorvaneStrip.handle.engine.save.settings.trackingEnabled');
    expect(tracking).toBe(true);
    await painted(host);
    await shoot('after-got-it');
    expect(await host.execute<string>('return document.querySelector(".sv-pill__num").textContent')).toBe(String(start));

    // Half a minute and a little of moving the pointer over the room brews a bean.
    const deadline = Date.now() + 45_000;
    let now = start;
    for (let i = 0; Date.now() < deadline && now <= start; i++) {
      await movePointer(win.x + 60 + (i % 9) * 17, win.y + win.h - 60 - (i % 5) * 13);
      // Pointer activity at a person's pace, not a wait for a result: the count is polled below.
      await sleep(500);
      if (i % 4 === 0) now = await beans();
    }
    expect(now).toBeGreaterThan(start);
    await waitFor('the pill to show the new count', async () =>
      (await host.execute<string>('return document.querySelector(".sv-pill__num").textContent')) === String(now)
        ? true
        : undefined,
    );
    await painted(host);
    await shoot('brewed');
  }, 90_000);

  it('the pill in the real web view draws every digit as the font glyph in whole device pixels, no two alike', async () => {
    await pillDigitsOnScreen(host, win, 'host-hud-pill-digits.png');
  });

  it('without a compositor the open peek bar is cut to its panel and nav: its clear gaps show the desktop', async () => {
    // A point inside the bar's box that none of its parts paints: left of the
    // panel, which is narrower than the nav under it.
    const gap = await host.execute<{ x: number; y: number } | null>(
      `const peek = document.querySelector('.sv-peek.is-open');
       if (!peek) return null;
       const box = peek.getBoundingClientRect();
       const parts = [...peek.children].map((c) => c.getBoundingClientRect()).filter((r) => r.width > 0);
       for (let y = Math.ceil(box.top) + 1; y < box.bottom - 1; y += 4)
         for (let x = Math.ceil(box.left) + 1; x < box.right - 1; x += 4)
           if (!parts.some((r) => x >= r.left - 2 && x <= r.right + 2 && y >= r.top - 2 && y <= r.bottom + 2))
             return { x: x * devicePixelRatio, y: y * devicePixelRatio };
       return null;`,
    );
    expect(gap, 'a clear gap inside the open peek bar').not.toBeNull();
    await xtool('xsetroot', ['-solid', '#3366aa']);
    try {
      const path = join(SHOTS, 'host-hud-peek-gap.png');
      await expect
        .poll(async () => {
          await xtool('import', ['-window', 'root', '-crop', `1x1+${win.x + gap!.x}+${win.y + gap!.y}`, `PNG24:${path}`]);
          return decodePng(readFileSync(path)).px(0, 0).slice(0, 3);
        })
        .toEqual([0x33, 0x66, 0xaa]);
    } finally {
      await xtool('xsetroot', ['-solid', 'black']);
    }
  });

  it('without a compositor a toast that lets the mouse through is drawn whole, over the clear band too', async () => {
    // A toast as the game shows one, lifted into the clear band above the room, with the peek bar shut.
    await movePointer(5, 5);
    await waitFor('the peek bar shut', async () =>
      (await host.execute<boolean>(`return !document.querySelector('.sv-peek.is-open')`)) ? true : undefined,
    );
    const toast = await host.execute<{ x: number; y: number; w: number; h: number; room: number } | null>(
      `const stack = document.querySelector('.sv-toasts');
       if (!stack) return null;
       const el = document.createElement('div');
       el.className = 'sv-grow';
       el.setAttribute('data-hit-solid', '');
       el.id = 'test-toast';
       el.style.position = 'relative';
       el.innerHTML = '<div class="sv-toast__head">Test</div><div class="sv-toast__title">A whole card</div>' +
         '<div class="sv-toast__blurb">Drawn over the clear band above the room.</div>';
       stack.append(el);
       const roomTop = window.__sorvaneStrip.stage.canvas.getBoundingClientRect().top;
       el.style.top = -Math.ceil(el.getBoundingClientRect().bottom - roomTop + 12) + 'px';
       // Measured once its grow-in is over and drawn.
       const frame = () => new Promise((ok) => requestAnimationFrame(ok));
       return Promise.all(el.getAnimations().map((a) => a.finished.catch(() => null))).then(frame).then(frame).then(() => {
         const r = el.getBoundingClientRect(), d = devicePixelRatio;
         const room = window.__sorvaneStrip.stage.canvas.getBoundingClientRect().top * d;
         return { x: Math.round(r.left * d), y: Math.round(r.top * d), w: Math.round(r.width * d), h: Math.round(r.height * d), room };
       });`,
    );
    expect(toast, 'the toast stack').not.toBeNull();
    const t = toast!;
    expect(t.y + t.h, 'the toast sits above the room').toBeLessThan(t.room);
    await xtool('xsetroot', ['-solid', '#3366aa']);
    try {
      await vi.waitFor(async () => {
        const path = join(SHOTS, 'host-hud-toast.png');
        await xtool('import', ['-window', 'root', '-crop', `${t.w}x${t.h}+${win.x + t.x}+${win.y + t.y}`, `PNG24:${path}`]);
        const img = decodePng(readFileSync(path));
        // Inside the card, clear of its notched corners, no desktop shows.
        let desktop = 0;
        for (let y = 3; y < img.h - 3; y++)
          for (let x = 3; x < img.w - 3; x++) if (img.px(x, y).slice(0, 3).join() === '51,102,170') desktop++;
        expect(desktop).toBe(0);
      }, SCREEN_POLL);
    } finally {
      await xtool('xsetroot', ['-solid', 'black']);
      await host.execute(`document.getElementById('test-toast')?.remove(); return true;`);
    }
  });
});

describe('HUD in the real host at GDK scale 2', () => {
  let host: HostSession;

  afterAll(async () => {
    await host?.close();
  });

  it('the pill draws every digit as the font glyph in whole blocks of four device pixels, no two alike', async () => {
    host = await HostSession.start(undefined, { GDK_SCALE: '2' });
    await waitForElement(host, '.sv-firstrun__ok', 'the first-run card', 30_000);
    expect(await host.execute<number>('return window.devicePixelRatio')).toBe(2);
    const win = await stripWindowBox(host.pid);
    await host.click('.sv-firstrun__ok');
    // The tour follows once the café counts again: it is skipped before the count is read.
    await waitForElement(host, '.sv-coach__skip', 'the tour', 30_000);
    await pillDigitsOnScreen(host, win, 'host-hud-pill-digits-2.png');
  }, 240_000);
});
