// The shop end to end in the real host under Xvfb: real clicks (xdotool,
// through the window's click-through mask) open the shop and buy an armchair;
// the sound hook hears "coin" though no sound device exists here; save.json
// holds the purchase within ten seconds; and the drawer is photographed. The
// tab row stays under the hand when a tab holds less.
import { mkdirSync } from 'node:fs';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { newSave } from '../../src/game/save';
import {
  clickWhereCaught,
  HostSession,
  makeDirs,
  openFromNav,
  painted,
  requireHost,
  screenPoint,
  shootWindow,
  stripWindowBox,
  waitFor,
} from '../support/host';
import { shotsDir } from '../support/scratch';

const SHOTS = shotsDir();

requireHost();

describe('shop in the real host', () => {
  let host: HostSession;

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
  }, 90_000);

  afterAll(async () => {
    await host?.close();
  });

  it('real clicks open the shop and buy an armchair; "coin" is heard and save.json has it within ten seconds', async () => {
    expect(await host.execute<number>('return window.__sorvaneStrip.handle.engine.save.beans')).toBe(300);
    await openFromNav(host, 'build', '.sv-build-wrap');
    const armchair = '.sv-store__card[data-id="armchair"] .sv-store__pick';
    await waitFor('the armchair card', async () =>
      (await host.execute<boolean>(
        `const c = document.querySelector(${JSON.stringify(armchair)}); if (c) c.scrollIntoView({ block: 'nearest' }); return !!c;`,
      ))
        ? true
        : undefined,
    );
    await painted(host);
    const at = await waitFor('the armchair laid out', () => screenPoint(host, armchair));
    const clickedAt = Date.now();
    await clickWhereCaught(at.x, at.y);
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
    await shootWindow(await stripWindowBox(host.pid), join(SHOTS, 'host-shop-bought.png'));
  }, 90_000);

  // A tab with less in it (nothing stored yet) must not lift the tab row out
  // from under the pointer: the hand's next click on the tab beside it lands.
  it('keeps the tab row where it was on a tab with less in it, so a real click on the next tab lands', async () => {
    const tab = (name: string) => `.sv-build__tab[data-tab="${name}"]`;
    const selected = (name: string) =>
      waitFor(`the "${name}" tab`, async () =>
        (await host.execute<string | null>(
          'return document.querySelector(arguments[0]).getAttribute("aria-selected")',
          tab(name),
        )) === 'true'
          ? true
          : undefined,
      );
    if (!(await host.execute<boolean>('return !!document.querySelector(".sv-build-wrap")')))
      await openFromNav(host, 'build', '.sv-build-wrap');
    await painted(host);
    const stored = await waitFor('the Stored tab laid out', () => screenPoint(host, tab('stored')));
    await clickWhereCaught(stored.x, stored.y);
    await selected('stored');
    await painted(host);
    const forCats = (await screenPoint(host, tab('forcats')))!;
    expect(forCats.y, 'the tab row at the height it had').toBe(stored.y);
    await clickWhereCaught(forCats.x, forCats.y);
    await selected('forcats');
  }, 60_000);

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
