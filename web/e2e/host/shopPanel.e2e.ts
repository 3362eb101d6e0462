// The shop end to end in the real host under Xvfb: real clicks (xdotool,
// through the window's click-through mask) open the shop and buy an armchair;
// the sound hook hears "coin" though no sound device exists here; save.json
// holds the purchase within ten seconds; and the drawer is photographed.
import { mkdirSync } from 'node:fs';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { newSave } from '../../src/game/save';
import {
  clickWhereCaught,
  HostSession,
  painted,
  requireHost,
  makeDirs,
  stripWindowBox,
  waitFor,
  xtool,
  type Geometry,
  movePointer,
} from '../support/host';
import { shotsDir } from '../support/scratch';

const SHOTS = shotsDir();

requireHost();

describe('shop in the real host', () => {
  let host: HostSession;
  let win: Geometry;

  const shoot = async (name: string) => {
    const path = join(SHOTS, `host-shop-${name}.png`);
    await xtool('import', ['-window', 'root', '-crop', `${win.w}x${win.h}+${win.x}+${win.y}`, path]);
    return path;
  };
  // Clicks the centre of the first element matching the selector, in screen pixels.
  const clickOn = async (selector: string) => {
    const at = await host.execute<{ x: number; y: number; dpr: number } | null>(
      `const el = document.querySelector(${JSON.stringify(selector)});
       if (!el) return null;
       const r = el.getBoundingClientRect();
       return { x: r.left + r.width / 2, y: r.top + r.height / 2, dpr: window.devicePixelRatio || 1 };`,
    );
    if (!at) return false;
    await clickWhereCaught(Math.round(win.x + at.x * at.dpr), Math.round(win.y + at.y * at.dpr));
    return true;
  };

  beforeAll(async () => {
    mkdirSync(SHOTS, { recursive: true });
    const dirs = await makeDirs();
    const save = newSave(Date.now());
    save.progress.firstRunSeen = true;
    save.beans = 300;
    mkdirSync(dirs.appData, { recursive: true });
    await writeFile(join(dirs.appData, 'save.json'), JSON.stringify(save));
    host = await HostSession.start(dirs);
    await waitFor(
      'the game',
      () =>
        host
          .execute<boolean>('return !!(window.__sorvaneStrip && window.__sorvaneStrip.handle)')
          .then((ok) => (ok ? true : undefined)),
      30_000,
    );
    await host.execute('window.__taps = []; window.__sorvaneSfxTap = (n) => window.__taps.push(n);');
    win = await stripWindowBox(host.pid);
  }, 90_000);

  afterAll(async () => {
    await host?.close();
  });

  it('real clicks open the shop and buy an armchair; "coin" is heard and save.json has it within ten seconds', async () => {
    expect(await host.execute<number>('return window.__sorvaneStrip.handle.engine.save.beans')).toBe(300);
    await waitFor(
      'the shop to open',
      async () => {
        // The navigation sits in the peek bar, which shows while the pointer is over the café.
        win = await stripWindowBox(host.pid);
        await movePointer(win.x + Math.round(win.w / 2), win.y + win.h - 80);
        // The navigation is laid out while the bar is closed too: wait for the bar to open.
        const nav = '.sv-peek.is-open .sv-nav__btn[data-panel="build"]';
        const shown = () =>
          host.execute<boolean>(
            `return (document.querySelector(${JSON.stringify(nav)})?.getBoundingClientRect().width ?? 0) > 0`,
          );
        await waitFor('the navigation', async () => ((await shown()) ? true : undefined), 3_000);
        await clickOn(nav);
        const open = async () =>
          (await host.execute<boolean>('return !!document.querySelector(".sv-build-wrap")')) ? true : undefined;
        return waitFor('the shop', open, 2_000).catch(() => undefined);
      },
      60_000,
    );
    const armchair = '.sv-store__card[data-id="armchair"] .sv-store__pick';
    await waitFor('the armchair card', async () =>
      (await host.execute<boolean>(
        `const c = document.querySelector(${JSON.stringify(armchair)}); if (c) c.scrollIntoView({ block: 'nearest' }); return !!c;`,
      ))
        ? true
        : undefined,
    );
    await painted(host);
    const clickedAt = Date.now();
    await clickOn(armchair);
    await waitFor('the purchase', async () =>
      (await host.execute<number>('return window.__sorvaneStrip.handle.engine.save.beans')) === 80 ? true : undefined,
    );
    expect(await host.execute<string[]>('return window.__taps')).toContain('coin');
    expect(await host.execute<string>('return document.querySelector(".sv-build__hint").textContent')).toMatch(
      /^Bought! Click a spot to place the armchair\./,
    );

    const stored = await waitFor(
      'save.json with the purchase',
      async () => {
        const text = await host.readData('save.json');
        const s = text ? (JSON.parse(text) as { beans: number; purchased?: Record<string, number> }) : null;
        return s && s.purchased?.armchair === 1 ? s : undefined;
      },
      10_000,
    );
    expect(Date.now() - clickedAt).toBeLessThan(11_000);
    expect(stored.beans).toBe(80);
    await painted(host);
    await shoot('bought');
  }, 90_000);

  it('notes what the web view does with Web Audio here', async () => {
    const audio = await host.execute<{ ctor: string; state: string; resumed: string; error: string }>(
      `const C = window.AudioContext || window.webkitAudioContext;
       if (!C) return { ctor: 'none', state: '', resumed: '', error: '' };
       let ctx;
       try {
         ctx = new C();
       } catch (e) {
         return { ctor: C.name, state: '', resumed: '', error: String(e) };
       }
       const state = ctx.state;
       const resumed = Promise.resolve().then(() => ctx.resume()).then(() => 'resolved:' + ctx.state, (e) => 'rejected:' + e);
       const late = new Promise((r) => setTimeout(() => r('pending after 2 s'), 2000));
       return Promise.race([resumed, late]).then((r) => ({ ctor: C.name, state, resumed: r, error: '' }));`,
    );
    console.log('[shop host] Web Audio in the real host:', JSON.stringify(audio));
    // Whatever the web view does, the game carried on: the purchase above played through the hook.
    expect(audio.ctor).not.toBe('');
  });
});
