// The strip end to end in the real host under Xvfb: the window shows at the
// bottom right of the work area with the café drawn, a change reaches
// save.json within ten seconds, and after a restart the café comes back; an
// own cat designed through the codex survives a restart looking the same.
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  HostSession,
  requireHost,
  makeDirs,
  mapState,
  stopKeepingData as stop,
  stripMounted as mounted,
  stripWindowId,
  waitFor,
  waitForElement,
  windowGeometry,
  xtool,
  type HostDirs,
} from '../support/host';
import { scratchDir, shotsDir } from '../support/scratch';

const SHOTS = shotsDir();
const STRIP_SHOT = join(scratchDir(), 'strip-host.png');

interface Look {
  sheet: number;
  portrait: string;
  base: string;
  name: string;
}

// A checksum of the own cat's sheet image, its portrait and the sheet it is cut from.
const LOOK = `
  const h = window.__sorvaneStrip.handle;
  const actor = h.actors.get('own-1');
  if (!actor) return null;
  const canvas = actor.sheet.clips.get('idle').textures[0].source.resource;
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let sum = 0;
  for (let i = 0; i < data.length; i++) sum = (Math.imul(sum, 31) + data[i]) >>> 0;
  return { sheet: sum, portrait: h.catPortrait('own-1'), base: actor.sheet.name, name: actor.displayName };`;

async function shoot(host: HostSession, file: string): Promise<void> {
  const g = await windowGeometry(await stripWindowId(host.pid));
  await xtool('import', ['-window', 'root', '-crop', `${g.w}x${g.h}+${g.x}+${g.y}`, join(SHOTS, file)]);
}

/** The own cat sitting still in the room, so both shots show the same pose. */
async function still(host: HostSession): Promise<Look> {
  const look = await waitFor(
    'the own cat in the room',
    () => host.execute<Look | null>(LOOK).then((l) => l ?? undefined),
    20_000,
  );
  await host.execute(
    `window.__sorvaneStrip.handle.actors.get('own-1').setForced('sit'); window.__sorvaneStrip.stage.requestRender(); return true`,
  );
  return look;
}

requireHost();

describe('strip in the real host', () => {
  let dirs: HostDirs;
  let host: HostSession | null = null;

  beforeAll(async () => {
    dirs = await makeDirs();
    host = await HostSession.start(dirs);
    await mounted(host);
  }, 60_000);

  afterAll(async () => {
    await host?.close();
  });

  it('shows the strip at the bottom right of the work area, café drawn', async () => {
    const h = host!;
    const id = await stripWindowId(h.pid);
    await waitFor('the strip to map', async () => ((await mapState(id)) === 'IsViewable' ? true : undefined));
    const g = await windowGeometry(id);
    const area = (await h.invoke('host_work_area')) as { ok: true; value: { x: number; y: number; w: number; h: number } };
    const work = area.value;
    const fit = await h.execute<{ scale: number; width: number; height: number }>(
      'const s = window.__sorvaneStrip.stage.size; return { scale: s.scale, width: s.physicalWidth, height: s.physicalHeight }',
    );
    expect(fit.scale).toBeGreaterThanOrEqual(1);
    // Docked to the bottom-right corner of the usable work area.
    expect(g.x + g.w).toBe(work.x + work.w);
    expect(g.y + g.h).toBe(work.y + work.h);
    expect(g.w).toBe(Math.max(fit.width, 364));
    // The web view repaints a moment after the window takes its size: shoot
    // until the café's colours are on screen.
    await waitFor('the café on screen', async () => {
      await xtool('import', ['-window', 'root', '-crop', `${g.w}x${g.h}+${g.x}+${g.y}`, STRIP_SHOT]);
      // Count colours in the stage's own rows only (the bottom of the window).
      const crop = `${fit.width}x${fit.height}+${g.w - fit.width}+${g.h - fit.height}`;
      const colours = Number((await xtool('convert', [STRIP_SHOT, '+repage', '-crop', crop, '-format', '%k', 'info:'])).trim());
      return colours > 40 ? true : undefined;
    });
    // Some of the room's own colours are on screen.
    const drawn = await h.execute<number>(`
      const s = window.__sorvaneStrip.stage;
      s.app.render();
      const c = document.createElement('canvas');
      c.width = s.canvas.width; c.height = s.canvas.height;
      const ctx = c.getContext('2d');
      ctx.drawImage(s.canvas, 0, 0);
      const px = ctx.getImageData(0, 0, c.width, c.height).data;
      let opaque = 0;
      for (let i = 3; i < px.length; i += 4 * 7) if (px[i] > 0) opaque++;
      return opaque;`);
    expect(drawn).toBeGreaterThan(1000);
  });

  it('while a cat walks and the others idle, the page shows exactly what the stage draws off the page', async () => {
    // Without a graphics card the stage draws on Canvas 2D off the page and
    // copies only the damaged tiles; any tile it missed would differ here.
    const got = await host!.execute<{ offPage: boolean; samples: number; differing: number[]; cats: number }>(`
      return (async () => {
      const s = window.__sorvaneStrip.stage, h = window.__sorvaneStrip.handle;
      const present = new Set(h.director.presentIds);
      const cats = [...h.actors.values()].filter((a) => present.has(a.id));
      cats.forEach((a, i) => a.setForced(i === 0 ? 'walk' : 'idle'));
      const pixels = (c) => {
        const k = document.createElement('canvas');
        k.width = c.width; k.height = c.height;
        const x = k.getContext('2d');
        x.drawImage(c, 0, 0);
        return new Uint32Array(x.getImageData(0, 0, c.width, c.height).data.buffer);
      };
      const differing = [];
      let samples = 0;
      for (let i = 0; i < 25; i++) {
        await new Promise((ok) => setTimeout(ok, 97));
        const a = pixels(s.canvas), b = pixels(s.app.canvas);
        let n = 0;
        for (let p = 0; p < a.length; p++) if (a[p] !== b[p]) n++;
        if (n > 0) differing.push(n);
        samples++;
      }
      cats.forEach((a) => a.setForced(null));
      return { offPage: s.canvas !== s.app.canvas, samples, differing, cats: cats.length };
      })();`);
    expect(got.offPage).toBe(true);
    expect(got.cats).toBeGreaterThan(0);
    expect(got.samples).toBe(25);
    expect(got.differing).toEqual([]);
  });

  it('a change lands in save.json within ten seconds and the café comes back after a restart', async () => {
    const h = host!;
    const before = await h.execute<{ beans: number; firstRun: boolean }>(
      'const e = window.__sorvaneStrip.handle.engine; return { beans: e.save.beans, firstRun: e.needsFirstRun }',
    );
    expect(before.firstRun).toBe(true);
    // Acknowledge the first-run card the way the player does.
    await h.execute('document.querySelector(".sv-firstrun-wrap button").click(); return true');
    const clicked = Date.now();
    const saved = await waitFor(
      'save.json with the first run seen',
      async () => {
        const text = await h.readData('save.json');
        if (!text) return undefined;
        const save = JSON.parse(text) as { progress?: { firstRunSeen?: boolean }; beans?: number };
        return save.progress?.firstRunSeen === true ? save : undefined;
      },
      10_000,
    );
    expect(Date.now() - clicked).toBeLessThan(10_000);
    expect(saved.beans).toBeGreaterThan(before.beans);

    await stop(h);
    host = await HostSession.start(dirs);
    await mounted(host);
    const after = await host.execute<{ beans: number; firstRun: boolean; card: boolean }>(
      'const e = window.__sorvaneStrip.handle.engine; return { beans: e.save.beans, firstRun: e.needsFirstRun, card: !!document.querySelector(".sv-firstrun-wrap") }',
    );
    expect(after).toEqual({ beans: saved.beans, firstRun: false, card: false });
  });

  it('an own cat designed through the codex walks in, lands in save.json and looks the same after a restart', async () => {
    const h = host!;
    // The café is past its first run here (the test above); the tour may still be up.
    await h.execute('document.querySelector(".sv-coach__skip")?.click(); return true');
    await h.execute('document.querySelector(\'.sv-nav__btn[data-panel="codex"]\').click(); return true');
    await waitForElement(h, '.sv-codex__add button', 'the add card', 30_000);
    await h.execute('document.querySelector(".sv-codex__add button").click(); return true');
    await waitForElement(h, '.sv-coat', 'the coat designer', 30_000);
    const label = await h.execute<string>(`
      document.querySelector('.sv-coat input[value="calico"]').click();
      document.querySelector('.sv-coat input[value="blue"]').click();
      const name = document.querySelector('.sv-coat__input');
      name.value = 'Biscotti';
      name.dispatchEvent(new Event('input', { bubbles: true }));
      const save = document.querySelector('.sv-coat__save');
      const text = save.textContent;
      save.click();
      return text;`);
    expect(label).toBe('Bring Biscotti home');

    const before = await still(h);
    expect(before).toMatchObject({
      base: expect.stringMatching(/^biscuit\+own-1/),
      name: 'Biscotti',
      portrait: expect.stringMatching(/^data:image\/png/),
    });
    await shoot(h, 'own-cat-before.png');
    const saved = await waitFor(
      'the own cat in save.json',
      async () => {
        const text = await h.readData('save.json');
        const save = text ? (JSON.parse(text) as { customCats?: { id: string; name: string; coat: unknown }[] }) : null;
        return save?.customCats?.find((c) => c.id === 'own-1');
      },
      15_000,
    );
    expect(saved).toMatchObject({ name: 'Biscotti', coat: { pattern: 'calico', color: 'black', white: 'none', eyes: 'blue' } });

    await stop(h);
    host = await HostSession.start(dirs);
    await mounted(host);
    const after = await still(host);
    await shoot(host, 'own-cat-after.png');
    expect(after).toEqual(before);
    const kept = JSON.parse((await host.readData('save.json')) ?? '{}') as { customCats?: { id: string }[] };
    expect(kept.customCats?.map((c) => c.id)).toEqual(['own-1']);
  }, 120_000);
});
