// The language drop-down in the real strip, opened with the pointer: the
// host draws its pop-up, which shows every entry whole at each opening (the
// web view's own pop-up kept its first height and cut the last entry from the
// second opening on), goes away and is let go however it closes (the player
// or the page), and a choice made in it switches the language.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  HostSession,
  clickWhereCaught,
  movePointer,
  pastFirstRun,
  requireHost,
  rootWindow,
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

/**
 * Where the host drew the list, from its debug log (G_MESSAGES_DEBUG): the
 * list window's size, the part of it that shows entries, and each entry, in
 * the list window's pixels.
 */
interface Drawn {
  w: number;
  h: number;
  view: Geometry;
  entries: Geometry[];
}

const DRAWN = /option list drawn in (\d+)x(\d+): view (.+?); entries (.+)/g;
const OPEN_COUNT = /option list (?:opened|released) \((\d+) open\)/g;

function box(text: string): Geometry {
  const [x, y, w, h] = (/^(-?\d+),(-?\d+) (\d+)x(\d+)$/.exec(text.trim()) ?? []).slice(1).map(Number);
  if (x === undefined || y === undefined || w === undefined || h === undefined) throw new Error(`not a box: ${text}`);
  return { x, y, w, h };
}

/** The last list the host drew in a stretch of its log. */
function lastDrawn(log: string): Drawn | undefined {
  const last = [...log.matchAll(DRAWN)].at(-1);
  if (!last) return undefined;
  const entries = (last[4] ?? '').match(/-?\d+,-?\d+ \d+x\d+/g) ?? [];
  return { w: Number(last[1]), h: Number(last[2]), view: box(last[3] ?? ''), entries: entries.map(box) };
}

/** How many lists the host holds open, by the last count it logged. */
function openLists(host: HostSession): number | undefined {
  const last = [...host.driver.output().matchAll(OPEN_COUNT)].at(-1);
  return last ? Number(last[1]) : undefined;
}

function inside(inner: Geometry, outer: Geometry): boolean {
  return (
    inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w && inner.y + inner.h <= outer.y + outer.h
  );
}

interface OpenList {
  box: Geometry;
  drawn: Drawn;
}

async function openList(host: HostSession, strip: string): Promise<OpenList> {
  const from = host.driver.output().length;
  const at = await waitFor('the language drop-down', () => screenPoint(host, SELECT));
  await clickWhereCaught(at.x, at.y);
  // The pop-up is mapped before its size settles: two equal readings in a row,
  // and the host's last drawing of it at that size.
  let last = '';
  return waitFor('the language list', async () => {
    const [seen] = await popups(host, strip);
    const text = seen ? JSON.stringify(seen) : '';
    const settled = seen && text === last ? seen : undefined;
    last = text;
    const drawn = lastDrawn(host.driver.output().slice(from));
    return settled && drawn && drawn.w === settled.w && drawn.h === settled.h ? { box: settled, drawn } : undefined;
  });
}

/** Every entry lies whole in the part of the list that shows entries, and the list on the screen. */
async function expectWhole(list: OpenList): Promise<void> {
  const screen = await windowGeometry(String(await rootWindow()));
  const { drawn } = list;
  expect(inside(list.box, { ...screen, x: 0, y: 0 }), `the list ${JSON.stringify(list.box)} on the screen`).toBe(true);
  expect(inside(drawn.view, { x: 0, y: 0, w: drawn.w, h: drawn.h }), 'the entries’ part inside the list').toBe(true);
  expect(drawn.entries).toHaveLength(ENTRIES);
  for (const entry of drawn.entries) {
    expect(inside(entry, drawn.view), `entry ${JSON.stringify(entry)} inside ${JSON.stringify(drawn.view)}`).toBe(true);
  }
}

async function listGone(host: HostSession, strip: string): Promise<void> {
  await waitFor('the list to go', async () => ((await popups(host, strip)).length === 0 ? true : undefined));
  await waitFor('the host to let the list go', async () => (openLists(host) === 0 ? true : undefined));
}

/** The settings panel open on the language row, in view. */
async function showLanguageRow(host: HostSession): Promise<void> {
  await host.execute('if (!document.querySelector(arguments[0])) window.__sorvaneStrip.handle.togglePanel("settings")', SELECT);
  await waitForElement(host, SELECT, 'the language row');
  await host.execute(`document.querySelector(arguments[0]).scrollIntoView({ block: "center" })`, SELECT);
}

/** Ways the open list is closed, by the player or by the page; each leaves the language row shown again. */
const CLOSINGS: [string, (host: HostSession) => Promise<void>][] = [
  ['Escape', () => xtool('xdotool', ['key', 'Escape']).then(() => undefined)],
  ['a click outside the list', () => xtool('xdotool', ['mousemove', '5', '5', 'click', '1']).then(() => undefined)],
  [
    'the page taking the focus off the select',
    (host) => host.execute('document.querySelector(arguments[0]).blur()', SELECT).then(() => undefined),
  ],
  [
    'the page reloading',
    async (host) => {
      await host.execute('window.__beforeReload = true; location.reload()');
      await waitFor('the reload', () =>
        host.execute<boolean>('return window.__beforeReload !== true').then((gone) => (gone ? true : undefined)),
      );
      await stripMounted(host);
      await showLanguageRow(host);
    },
  ],
];

describe('language drop-down in the real strip', () => {
  let host: HostSession;
  let strip: string;
  const heights: number[] = [];

  beforeAll(async () => {
    // The host's debug log tells where it drew each list and how many it holds.
    host = await HostSession.start(undefined, { G_MESSAGES_DEBUG: 'sorvane' });
    await pastFirstRun(host);
    strip = await stripWindowId(host.pid);
    await showLanguageRow(host);
  }, 90_000);

  afterAll(async () => {
    await host?.close();
  });

  it.each(CLOSINGS)('shows every entry whole, and goes and is let go on %s', async (_, close) => {
    const list = await openList(host, strip);
    heights.push(list.box.h);
    await expectWhole(list);
    expect(openLists(host)).toBe(1);
    await close(host);
    await listGone(host, strip);
  });

  it('shows every entry whole again, as tall as before, and choosing "Français" with the pointer switches to French', async () => {
    const list = await openList(host, strip);
    await expectWhole(list);
    expect([...heights, list.box.h]).toEqual([...heights, list.box.h].map(() => heights[0]));
    // "Français" is the last entry.
    const last = list.drawn.entries.at(-1)!;
    await host.execute('window.__beforeSwitch = true');
    await movePointer(list.box.x + last.x + Math.round(last.w / 2), list.box.y + last.y + Math.round(last.h / 2));
    await xtool('xdotool', ['click', '1']);
    await waitFor('the reload', () =>
      host.execute<boolean>('return window.__beforeSwitch !== true').then((gone) => (gone ? true : undefined)),
    );
    await stripMounted(host);
    const lang = await waitFor('the French page', () =>
      host.execute<string>('return document.documentElement.lang').then((l) => (l === 'fr' ? l : undefined)),
    );
    expect(lang).toBe('fr');
    await listGone(host, strip);
  }, 120_000);
});
