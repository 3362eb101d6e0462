// The language drop-down in the real strip, opened with the pointer: the
// host draws its pop-up, which shows every entry whole at each opening (the
// web view's own pop-up kept its first height and cut the last entry from the
// second opening on), and a choice made in it switches the language.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  HostSession,
  clickWhereCaught,
  movePointer,
  pastFirstRun,
  requireHost,
  screenPoint,
  stripMounted,
  stripWindowId,
  waitFor,
  waitForElement,
  windowGeometry,
  xtool,
  type Geometry,
} from '../support/host';

const SELECT = '.sv-set__lang select';
const ENTRIES = 9; // the device's language and the eight others
const OPENINGS = 3;

requireHost();

/** The visible windows of the host other than the strip: its pop-ups. */
async function popups(host: HostSession, strip: string): Promise<Geometry[]> {
  const ids = (
    await xtool('xdotool', ['search', '--all', '--onlyvisible', '--pid', String(host.pid), '--name', '.']).catch(() => '')
  )
    .split('\n')
    .filter((id) => id && id !== strip);
  const boxes = await Promise.all(ids.map((id) => popupBox(id).catch(() => undefined)));
  return boxes.filter((box): box is Geometry => !!box);
}

/** The box of a menu window; undefined for a tooltip (the drop-down has a title) or a tiny helper window. */
async function popupBox(id: string): Promise<Geometry | undefined> {
  if ((await xtool('xprop', ['-id', id, '_NET_WM_WINDOW_TYPE'])).includes('TOOLTIP')) return undefined;
  const box = await windowGeometry(id);
  return box.h > 40 && box.w > 40 ? box : undefined;
}

async function openList(host: HostSession, strip: string): Promise<Geometry> {
  const at = await waitFor('the language drop-down', () => screenPoint(host, SELECT));
  await clickWhereCaught(at.x, at.y);
  // The pop-up is mapped before its size settles: two equal readings in a row.
  let last = '';
  return waitFor('the language list', async () => {
    const [box] = await popups(host, strip);
    const seen = box ? JSON.stringify(box) : '';
    const settled = box && seen === last ? box : undefined;
    last = seen;
    return settled;
  });
}

async function closeList(host: HostSession, strip: string): Promise<void> {
  await xtool('xdotool', ['key', 'Escape']);
  await waitFor('the list to close', async () => ((await popups(host, strip)).length === 0 ? true : undefined));
}

describe('language drop-down in the real strip', () => {
  let host: HostSession;
  let strip: string;

  beforeAll(async () => {
    host = await HostSession.start();
    await pastFirstRun(host);
    strip = await stripWindowId(host.pid);
    await host.execute('window.__sorvaneStrip.handle.togglePanel("settings")');
    await waitForElement(host, SELECT, 'the language row');
    await host.execute(`document.querySelector(arguments[0]).scrollIntoView({ block: "center" })`, SELECT);
  }, 90_000);

  afterAll(async () => {
    await host?.close();
  });

  it('every opening is as tall as the first, and choosing "Français" with the pointer switches to French', async () => {
    const heights: number[] = [];
    for (let i = 0; i < OPENINGS; i++) {
      heights.push((await openList(host, strip)).h);
      await closeList(host, strip);
    }
    expect(heights).toEqual(heights.map(() => heights[0]));

    const list = await openList(host, strip);
    expect(list.h).toBe(heights[0]);
    // "Français" is the last entry: the middle of the last ninth of the list.
    const row = list.h / ENTRIES;
    await host.execute('window.__beforeSwitch = true');
    await movePointer(list.x + Math.round(list.w / 2), list.y + Math.round(list.h - row * 0.6));
    await xtool('xdotool', ['click', '1']);
    await waitFor('the reload', () =>
      host.execute<boolean>('return window.__beforeSwitch !== true').then((gone) => (gone ? true : undefined)),
    );
    await stripMounted(host);
    const lang = await waitFor('the French page', () =>
      host.execute<string>('return document.documentElement.lang').then((l) => (l === 'fr' ? l : undefined)),
    );
    expect(lang).toBe('fr');
  }, 120_000);
});
