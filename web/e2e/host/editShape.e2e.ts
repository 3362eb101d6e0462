// Edit mode without a compositor, in the real strip on a display of its own:
// the whole stage catches the mouse while the room is edited, but only what
// is drawn is in the window's cut, so the desktop (a plain colour here)
// shows round the room instead of a black rectangle.
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { decodePng } from '../../tests/support/png';
import { startDisplay, type Display } from '../support/display';
import { HostSession, requireHost, pastFirstRun, waitFor, type Geometry } from '../support/host';
import { shotsDir } from '../support/scratch';

const SHOTS = shotsDir();
const DESKTOP = [46, 139, 87];

requireHost();

describe('edit mode without a compositor', () => {
  let display: Display;
  let host: HostSession;

  beforeAll(async () => {
    mkdirSync(SHOTS, { recursive: true });
    display = await startDisplay(1920, 1080);
    await display.run('xsetroot', ['-solid', `rgb:${DESKTOP.map((c) => c.toString(16).padStart(2, '0')).join('/')}`]);
    host = await HostSession.start(undefined, { DISPLAY: display.name });
    await pastFirstRun(host);
  }, 90_000);

  afterAll(async () => {
    await host?.close();
    await display?.stop();
  });

  it('shows the desktop at the stage corners round the room', async () => {
    await host.execute('window.__sorvaneStrip.handle.togglePanel("build")');
    await waitFor('edit mode', () =>
      host.execute<boolean>('return window.__sorvaneStrip.handle.room.editMode').then((on) => (on ? true : undefined)),
    );
    const info = await host.execute<{ stage: DOMRect; dpr: number }>(
      'return { stage: document.querySelector("#strip canvas").getBoundingClientRect().toJSON(), dpr: devicePixelRatio }',
    );
    const id = (await display.run('xdotool', ['search', '--all', '--pid', String(host.pid), '--name', '^Sorvane$']))
      .split('\n')
      .filter(Boolean);
    let win: Geometry | undefined;
    for (const w of id) {
      const text = await display.run('xwininfo', ['-id', w]);
      const field = (name: string) => Number(new RegExp(`${name}:\\s*(-?\\d+)`).exec(text)?.[1]);
      if (/Map State:\s*IsViewable/.test(text) && field('Width') > 100)
        win = { x: field('Absolute upper-left X'), y: field('Absolute upper-left Y'), w: field('Width'), h: field('Height') };
    }
    if (!win) throw new Error('no strip window on the display');
    const { stage, dpr } = info;
    const corners = {
      topLeft: [stage.left + 3, stage.top + 3],
      topRight: [stage.right - 3, stage.top + 3],
      bottomLeft: [stage.left + 3, stage.bottom - 3],
      bottomRight: [stage.right - 3, stage.bottom - 3],
    };
    const path = join(SHOTS, 'host-edit-no-compositor.png');
    const seen = await waitFor('the desktop round the room', async () => {
      await display.run('import', ['-window', 'root', '-crop', `${win.w}x${win.h}+${win.x}+${win.y}`, `PNG24:${path}`]);
      const img = decodePng(readFileSync(path));
      const out = Object.fromEntries(
        Object.entries(corners).map(([k, [x, y]]) => [k, img.px(Math.round(x! * dpr), Math.round(y! * dpr)).slice(0, 3)]),
      );
      return Object.values(out).every((c) => String(c) === String(DESKTOP)) ? out : undefined;
    }).catch((error: unknown) => {
      throw new Error(`${String(error)}; screenshot in ${path}`, { cause: error });
    });
    expect(Object.keys(seen)).toHaveLength(4);
    // The room itself is drawn.
    const img = decodePng(readFileSync(path));
    const middle = img.px(Math.round(((stage.left + stage.right) / 2) * dpr), Math.round(((stage.top + stage.bottom) / 2) * dpr));
    expect(String(middle.slice(0, 3))).not.toBe(String(DESKTOP));
  }, 60_000);
});
