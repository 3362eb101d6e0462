// A café grown to 16 × 16 on a 1440 × 900 screen under icewm (its taskbar
// kept out of the work area) fills the strip window but for the least
// headroom above it, and the menu row takes most of that. A hand opens the Cats and Style panels through the menu (XTest): each comes
// down over the café beside the menu, so a cat card clicked shows its three
// actions whole and the first of them takes a click at its centre, a style
// swatch does too, and the menu stays free. The bean history, opened from
// the bar's bean pill, shows its ledger and takes a click on its ranges.
// Each row of the bar that explains itself, clicked in turn, shows its tip
// whole and the bar stays open: the bar's panel scrolls in the short
// headroom to the tip at its foot, and a tip never moves the rows.
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startDisplay, type Display } from '../support/display';
import {
  HostSession,
  clickWhereCaught,
  makeDirs,
  movePointer,
  openFromNav,
  pageLivedThrough,
  painted,
  requireHost,
  runCollected,
  screenPoint,
  shootWindow,
  stopRunning,
  stripMounted,
  stripWindowBox,
  waitFor,
  type Running,
} from '../support/host';
import { navFaults } from '../support/panelFaults';
import { grownCafe } from '../support/saves';
import { shotsDir } from '../support/scratch';
import { sightFaults } from '../support/sight';

requireHost(['icewm', 'xdotool', 'import']);

const SHOTS = shotsDir();
const CLOSE_ALL = `const h = window.__sorvaneStrip.handle; for (let i = 0; i < 8 && h.closeTopPanel(); i++); return true;`;

describe('panels over a grown café on a 1440 × 900 screen', () => {
  let display: Display;
  let wm: Running | undefined;
  let host: HostSession;
  const fileDisplay = process.env.DISPLAY;
  const page = <T>(fn: (...a: never[]) => T, ...args: unknown[]) =>
    host.execute<T>(`return (${fn.toString()})(...arguments)`, ...args);
  const shoot = async (name: string) => shootWindow(await stripWindowBox(host.pid), join(SHOTS, `grown-${name}.png`));

  beforeAll(async () => {
    display = await startDisplay(1440, 900);
    // The pointer helpers drive the file's display: this one, for the file.
    process.env.DISPLAY = display.name;
    wm = runCollected('icewm', [], process.env);
    await waitFor('icewm to keep its taskbar out of the work area', async () => {
      const area = /=\s*([\d, ]+)/.exec(await display.run('xprop', ['-root', '_NET_WORKAREA']).catch(() => ''))?.[1];
      const height = Number(area?.split(',')[3]);
      return height > 0 && height < 900 ? true : undefined;
    });
    const dirs = await makeDirs();
    await mkdir(dirs.appData, { recursive: true });
    const save = grownCafe();
    delete save.pendingReceipt;
    save.settings.trackingEnabled = false;
    save.beans = 420;
    await writeFile(join(dirs.appData, 'save.json'), JSON.stringify(save));
    host = await HostSession.start(dirs);
    await stripMounted(host);
    // What this file is about: the café leaves the panels the least headroom.
    const headroom = await host.execute<string>(`return document.documentElement.style.getPropertyValue('--sv-headroom')`);
    expect(Number.parseFloat(headroom)).toBeLessThan(200);
  }, 120_000);

  afterAll(async () => {
    await host?.close();
    await stopRunning(wm);
    await display?.stop();
    process.env.DISPLAY = fileDisplay;
  });

  it('Cats: a card clicked shows its three actions whole, and the first takes a click at its centre', async () => {
    await host.execute(CLOSE_ALL);
    await openFromNav(host, 'codex', '.sv-codex__card');
    // What the page holds goes with the answer, so that a failure says what was open instead.
    const { cat, seen } = await host.execute<{ cat?: string; seen: string }>(
      `const actions = [...document.querySelectorAll('.sv-codex__actions')];
       const pressed = [...document.querySelectorAll('.sv-nav__btn[aria-pressed="true"]')].map((b) => b.dataset.panel);
       return {
         cat: actions.find((a) => a.children.length === 3)?.firstElementChild.dataset.cat,
         seen: JSON.stringify({
           codex: !!document.querySelector('.sv-codex-wrap'),
           cards: document.querySelectorAll('.sv-codex__card').length,
           actions: actions.map((a) => a.children.length).join(' '),
           pressed,
           bar: document.querySelector('.sv-peek')?.className,
         }),
       };`,
    );
    expect(cat, `a cat with three actions, in ${seen}`).toBeTruthy();
    const card = `.sv-codex__card:has(button[data-cat="${cat}"]) .sv-codex__name`;
    await host.execute(`document.querySelector(arguments[0]).scrollIntoView({ block: 'nearest' }); return true;`, card);
    await painted(host);
    const name = await waitFor('the card in the window', () => screenPoint(host, card), 5_000);
    await clickWhereCaught(name.x, name.y);
    await painted(host);
    await shoot('codex');
    const actions = `.sv-codex__actions button[data-cat="${cat}"]`;
    expect(await page<string[]>(sightFaults, actions)).toEqual([]);
    expect(await page<string[]>(navFaults)).toEqual([]);

    const invite = `${actions}[data-action="invite"]`;
    const before = await host.execute<string>('return document.querySelector(arguments[0]).getAttribute("aria-pressed")', invite);
    const at = await waitFor('the invite button', () => screenPoint(host, invite), 5_000);
    await clickWhereCaught(at.x, at.y);
    await waitFor('the invite to take', async () => {
      const now = await host.execute<string | null>(
        'return document.querySelector(arguments[0])?.getAttribute("aria-pressed") ?? null',
        invite,
      );
      return now !== null && now !== before ? true : undefined;
    });
  }, 120_000);

  it('Style: a whole row of swatches and the footer in sight, a swatch clicked at its centre is tried on', async () => {
    await host.execute(CLOSE_ALL);
    await openFromNav(host, 'style', '.sv-style__chip');
    await painted(host);
    await shoot('style');
    for (const part of ['.sv-style__chip:nth-child(2)', '.sv-style__action'])
      expect(await page<string[]>(sightFaults, part), part).toEqual([]);
    expect(await page<string[]>(navFaults)).toEqual([]);

    const chip = '.sv-style__chip:nth-child(2)';
    const at = await waitFor('the swatch', () => screenPoint(host, chip), 5_000);
    await clickWhereCaught(at.x, at.y);
    await waitFor('the swatch tried on', async () =>
      (await host.execute<boolean>('return document.querySelector(arguments[0]).getAttribute("aria-selected") === "true"', chip))
        ? true
        : undefined,
    );
  }, 120_000);

  it("The bar's rows that explain themselves: each clicked at its centre shows its tip whole", async () => {
    await host.execute(CLOSE_ALL);
    const room = await waitFor('the café', () => screenPoint(host, '#strip canvas', 0.5, 0.8));
    await movePointer(room.x, room.y);
    await waitFor('the open bar', () => screenPoint(host, '.sv-peek.is-open:not(.is-nav-only) .sv-pill'), 15_000);
    const openers = await host.execute<string[]>(
      `return [...document.querySelectorAll('.sv-peek__info')].filter((o) => o.checkVisibility()).map((o) => o.classList[0])`,
    );
    // Counting is off: the status's tip says how to turn it back on, the longest of them.
    expect(openers).toContain('sv-peek__status');
    const found: Record<string, string[]> = {};
    for (const opener of openers) {
      const row = `.sv-peek.is-open .${opener}`;
      await host.execute(`document.querySelector(arguments[0]).scrollIntoView({ block: 'nearest' }); return true;`, row);
      await painted(host);
      const at = await waitFor(`the row ${opener}`, () => screenPoint(host, row), 5_000);
      await clickWhereCaught(at.x, at.y);
      await waitFor(`the tip of ${opener}`, async () =>
        (await host.execute<boolean>(
          'return document.querySelector(arguments[0]).getAttribute("aria-expanded") === "true"',
          `.${opener}`,
        ))
          ? true
          : undefined,
      );
      // Past the bar's grace for a pointer that left it: a bar that moved from under the pointer has closed by then.
      await pageLivedThrough(host, 1_000);
      await shoot(`tip-${opener}`);
      const faults = await page<string[]>(sightFaults, '.sv-peek__tip');
      if (faults.length > 0) found[opener] = faults;
    }
    // The last tip closed again on its row, and the panel back at its top for the next test.
    await host.execute(`document.querySelector('.sv-peek__info[aria-expanded="true"]')?.click(); return true;`);
    expect(found).toEqual({});
  }, 120_000);

  it('History from the bean pill: its ranges and a row of its ledger in sight, a range clicked at its centre', async () => {
    await host.execute(CLOSE_ALL);
    const room = await waitFor('the café', () => screenPoint(host, '#strip canvas', 0.5, 0.8));
    await movePointer(room.x, room.y);
    const pill = await waitFor('the open bar', () => screenPoint(host, '.sv-peek.is-open:not(.is-nav-only) .sv-pill'), 15_000);
    await clickWhereCaught(pill.x, pill.y);
    await waitFor('the bean history', async () =>
      (await host.execute<boolean>('return !!document.querySelector(".sv-hist__row")')) ? true : undefined,
    );
    await painted(host);
    await shoot('history');
    const week = '.sv-hist__range:nth-child(2)';
    for (const part of [week, '.sv-hist__row:first-child']) expect(await page<string[]>(sightFaults, part), part).toEqual([]);
    expect(await page<string[]>(navFaults)).toEqual([]);

    const at = await waitFor('the range button', () => screenPoint(host, week), 5_000);
    await clickWhereCaught(at.x, at.y);
    await waitFor('the week shown', async () =>
      (await host.execute<boolean>('return document.querySelector(arguments[0]).getAttribute("aria-checked") === "true"', week))
        ? true
        : undefined,
    );
  }, 120_000);
});
