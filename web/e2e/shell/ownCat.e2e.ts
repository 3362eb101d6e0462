// An own cat end to end in the real host under Xvfb: designed through the
// codex, it walks into the room with its recoloured sheet, lands in
// save.json, and after a restart it is still there and looks the same.
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  HostSession,
  hostAvailable,
  makeDirs,
  stopKeepingData,
  stripMounted,
  stripWindowId,
  waitFor,
  windowGeometry,
  xtool,
  type HostDirs,
} from '../support/host';

const SHOTS = process.env.SORVANE_SHOTS ?? '/tmp';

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
  const look = await waitFor('the own cat in the room', () => host.execute<Look | null>(LOOK).then((l) => l ?? undefined), 20_000);
  await host.execute(`window.__sorvaneStrip.handle.actors.get('own-1').setForced('sit'); window.__sorvaneStrip.stage.requestRender(); return true`);
  return look;
}

describe.skipIf(!hostAvailable())('an own cat in the real host', () => {
  let dirs: HostDirs;
  let host: HostSession | null = null;

  beforeAll(async () => {
    dirs = await makeDirs();
    host = await HostSession.start(dirs);
    await stripMounted(host);
  }, 60_000);

  afterAll(async () => {
    await host?.close();
  });

  it('is designed through the codex, walks in, and comes back the same after a restart', async () => {
    const h = host!;
    await h.execute('document.querySelector(".sv-firstrun__ok").click(); return true');
    await waitFor('the tour', () => h.execute<boolean>('const s = document.querySelector(".sv-coach__skip"); if (s) s.click(); return !!s').then((ok) => ok || undefined));
    await h.execute('document.querySelector(\'.sv-nav__btn[data-panel="codex"]\').click(); return true');
    await waitFor('the add card', () => h.execute<boolean>('return !!document.querySelector(".sv-codex__add button")').then((ok) => ok || undefined));
    await h.execute('document.querySelector(".sv-codex__add button").click(); return true');
    await waitFor('the coat designer', () => h.execute<boolean>('return !!document.querySelector(".sv-coat")').then((ok) => ok || undefined));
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
    expect(before).toMatchObject({ base: expect.stringMatching(/^biscuit\+own-1/), name: 'Biscotti', portrait: expect.stringMatching(/^data:image\/png/) });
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

    await stopKeepingData(h);
    host = await HostSession.start(dirs);
    await stripMounted(host);
    const after = await still(host);
    await shoot(host, 'own-cat-after.png');
    expect(after).toEqual(before);
    const kept = JSON.parse((await host.readData('save.json')) ?? '{}') as { customCats?: { id: string }[] };
    expect(kept.customCats?.map((c) => c.id)).toEqual(['own-1']);
  }, 120_000);
});
