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
  openFromNav,
  painted,
  pastFirstRun,
  requireHost,
  shootWindow,
  stripWindowBox,
  waitFor,
} from '../support/host';
import { APP_VERSION } from '../../src/core/appConstants';
import { shotsDir } from '../support/scratch';

const SHOTS = shotsDir();

requireHost();

describe('settings panel in the real host', () => {
  let host: HostSession;

  beforeAll(async () => {
    mkdirSync(SHOTS, { recursive: true });
    host = await HostSession.start();
    await pastFirstRun(host);
    // From here every command the page sends is noted.
    await host.execute(`const shell = window.__SORVANE_SHELL__;
      const invoke = shell.invoke.bind(shell);
      window.__sent = [];
      shell.invoke = (command, args) => { window.__sent.push(command); return invoke(command, args); };`);
  }, 90_000);

  afterAll(async () => {
    await host?.close();
  });

  it('a real click on "More" opens the panel showing the running version', async () => {
    await openFromNav(host, 'settings', '.sv-build-wrap .sv-set');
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
    await shootWindow(await stripWindowBox(host.pid), join(SHOTS, 'host-settings-updates.png'));
    const sent = await host.execute<string[]>('return window.__sent');
    expect(sent.filter((c) => c === 'check_update' || c === 'apply_update')).toEqual([]);
  }, 120_000);
});
