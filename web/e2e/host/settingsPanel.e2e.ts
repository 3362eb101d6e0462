// The settings panel in the real host under Xvfb: after the first-run card,
// a real click on "More" (through the window's click-through mask) opens the
// panel with the Updates block naming the running version. The host runs
// with SORVANE_NO_UPDATE and nothing here asks for a check, so nothing
// reaches the product's update host.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  HostSession,
  painted,
  requireHost,
  stripWindowBox,
  waitFor,
  waitForElement,
  xtool,
  type Geometry,
  movePointer,
} from '../support/host';
import { APP_VERSION } from '../../src/core/appConstants';
import { shotsDir } from '../support/scratch';

const SHOTS = shotsDir();

requireHost();

describe('settings panel in the real host', () => {
  let host: HostSession;
  let win: Geometry;

  beforeAll(async () => {
    mkdirSync(SHOTS, { recursive: true });
    host = await HostSession.start();
    await waitForElement(host, '.sv-firstrun__ok', 'the first-run card', 30_000);
    await host.execute('document.querySelector(".sv-firstrun__ok").click()');
    await waitForElement(host, '.sv-coach__skip', 'the tour');
    await host.execute('document.querySelector(".sv-coach__skip").click()');
    // From here every command the page sends is noted.
    await host.execute(`const shell = window.__SORVANE_SHELL__;
      const invoke = shell.invoke.bind(shell);
      window.__sent = [];
      shell.invoke = (command, args) => { window.__sent.push(command); return invoke(command, args); };`);
    win = await stripWindowBox(host.pid);
  }, 90_000);

  afterAll(async () => {
    await host?.close();
  });

  it('a real click on "More" opens the panel showing the running version', async () => {
    const dpr = await host.execute<number>('return window.devicePixelRatio || 1');
    const canvas = await host.execute<DOMRect>('return document.querySelector("#strip canvas").getBoundingClientRect().toJSON()');
    const more = async () => {
      // The window may still be settling after the first-run card: read where it is now.
      win = await stripWindowBox(host.pid);
      // Over the room the peek bar opens with the navigation.
      await movePointer(
        Math.round(win.x + (canvas.left + canvas.width / 2) * dpr),
        Math.round(win.y + (canvas.top + canvas.height * 0.8) * dpr),
      );
      const shown = async () => {
        const r = await host.execute<DOMRect | null>(
          // The navigation is laid out while the bar is closed too: wait for the bar to open.
          'const b = document.querySelector(\'.sv-peek.is-open .sv-nav__btn[data-panel="settings"]\'); return b ? b.getBoundingClientRect().toJSON() : null',
        );
        return r && r.width > 0 ? r : undefined;
      };
      const r = await waitFor('the navigation', shown, 3_000).catch(() => undefined);
      if (!r) return undefined;
      // The pointer rests on the button: the window takes the click once the
      // host has the mask with the navigation in it, so a click that fell
      // through is tried again.
      await movePointer(Math.round(win.x + (r.left + r.width / 2) * dpr), Math.round(win.y + (r.top + r.height / 2) * dpr));
      const open = async () =>
        (await host.execute<boolean>('return !!document.querySelector(".sv-build-wrap .sv-set")')) ? true : undefined;
      for (let i = 0; i < 5; i++) {
        await xtool('xdotool', ['click', '1']);
        if (await waitFor('the panel', open, 1_000).catch(() => undefined)) return true;
      }
      return undefined;
    };
    // The mask is polled: give the click a few tries.
    await waitFor('the panel to open', more, 60_000);
    const version = await waitFor('the running version', () =>
      host
        .execute<string>('return document.querySelector(".sv-set__version")?.textContent ?? ""')
        .then((t) => (t ? t : undefined)),
    );
    expect(version).toBe(`Sorvane ${APP_VERSION}`);
    const view = await host.execute<{
      panel: DOMRect;
      column: DOMRect;
      wrap: DOMRect;
      button: string;
      hidden: boolean;
      switches: number;
      page: { w: number; h: number };
    }>(
      `const updates = document.querySelector('.sv-set__updates');
       const b = updates.querySelector('.sv-set__updatesHead button');
       return {
         panel: document.querySelector('.sv-build-wrap .sv-set').getBoundingClientRect().toJSON(),
         column: document.querySelector('.sv-build-wrap .sv-build__utility').getBoundingClientRect().toJSON(),
         wrap: document.querySelector('.sv-build-wrap').getBoundingClientRect().toJSON(),
         button: b.textContent, hidden: b.hidden,
         switches: document.querySelectorAll('.sv-set__grid [role="switch"]').length,
         page: { w: innerWidth, h: innerHeight },
       };`,
    );
    // The host's updater answers "idle": no status line, the check offered but not pressed.
    expect([view.button, view.hidden, view.switches]).toEqual(['Check for updates', false, 9]);
    expect(view.panel.width).toBeLessThanOrEqual(360);
    // More scrolls as one column inside the drawer, the settings with it.
    expect(view.column.top).toBeGreaterThanOrEqual(view.wrap.top);
    expect(view.column.bottom).toBeLessThanOrEqual(view.wrap.bottom);
    expect(view.wrap.top).toBeGreaterThanOrEqual(0);
    expect(view.wrap.right).toBeLessThanOrEqual(view.page.w);
    // Bring the Updates block into view for the picture.
    await host.execute('document.querySelector(".sv-set__updates").scrollIntoView({ block: "end" })');
    await painted(host);
    await xtool('import', [
      '-window',
      'root',
      '-crop',
      `${win.w}x${win.h}+${win.x}+${win.y}`,
      join(SHOTS, 'host-settings-updates.png'),
    ]);
    const sent = await host.execute<string[]>('return window.__sent');
    expect(sent.filter((c) => c === 'check_update' || c === 'apply_update')).toEqual([]);
  }, 120_000);
});
