// The peek bar as a new player leaves it, in the real strip: the tour ended
// with a real click on its skip button (over the bar), then the pointer goes
// off to the desktop. The web view reports no pointer leave when the pointer
// goes out through the click-through area, yet the bar must close, and while
// it is open the clear band beside it must let clicks through.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  HostSession,
  clickWhereCaught,
  requireHost,
  movePointer,
  pastFirstRun,
  rootWindow,
  stripWindowBox,
  waitFor,
  windowUnderPointer,
  type Geometry,
} from '../support/host';

/**
 * Page script: a point inside the box of arguments[0], at least arguments[1]
 * pixels from every box drawn inside it (the element's own box when it paints
 * a background or border counts as drawn), or null when there is none.
 */
const CLEAR_POINT_SCRIPT = `
const el = document.querySelector(arguments[0]);
if (!el) return null;
const margin = arguments[1];
const outer = el.getBoundingClientRect();
const drawn = [...el.querySelectorAll('*')]
  .filter((d) => { const s = getComputedStyle(d); return s.visibility !== 'hidden' && s.display !== 'none'; })
  .map((d) => d.getBoundingClientRect())
  .filter((r) => r.width > 0 && r.height > 0);
const near = (x, y) => drawn.some((r) => x > r.left - margin && x < r.right + margin && y > r.top - margin && y < r.bottom + margin);
for (let y = outer.top + 2; y < outer.bottom - 2; y += 4)
  for (let x = outer.left + 2; x < outer.right - 2; x += 4)
    if (!near(x, y) && document.elementFromPoint(x, y) === el) return { x, y };
return null;
`;

requireHost();

describe('the peek bar at rest in the real strip', () => {
  let host: HostSession;
  let win: Geometry;
  let dpr = 1;

  /** The screen point of a page point. */
  const screen = (x: number, y: number) => [Math.round(win.x + x * dpr), Math.round(win.y + y * dpr)] as const;
  const box = (selector: string) =>
    host.execute<DOMRect | null>(
      'const e = document.querySelector(arguments[0]); return e ? e.getBoundingClientRect().toJSON() : null',
      selector,
    );
  const barOpen = () => host.execute<boolean>('return !!document.querySelector(".sv-peek.is-open")');
  beforeAll(async () => {
    host = await HostSession.start();
    await pastFirstRun(host, { keepTour: true });
    win = await stripWindowBox(host.pid);
    dpr = await host.execute<number>('return devicePixelRatio || 1');
  }, 90_000);

  afterAll(async () => {
    await host?.close();
  });

  it('closes once the player has ended the tour and left; the band beside the open bar lets clicks through', async () => {
    const skip = await waitFor('the skip button laid out', async () => {
      const r = await box('.sv-coach__skip');
      return r && r.width > 0 ? r : undefined;
    });
    // Once the window takes the pointer there: on a busy machine the bubble's cut may follow its first frames.
    await clickWhereCaught(...screen(skip.left + skip.width / 2, skip.top + skip.height / 2), 10_000);
    await waitFor('the tour to end', async () => ((await box('.sv-coach__skip')) ? undefined : true));
    // Where the bubble stood may be clear now, and a busy machine may take longer
    // than the bar's grace to look: the player's pointer on the café holds it open.
    const room = (await box('#strip canvas'))!;
    await movePointer(...screen(room.left + room.width / 2, room.top + room.height / 2));
    await waitFor('the bar open over the café', async () => ((await barOpen()) ? true : undefined), 5_000);

    // In the open bar's box but clear of everything it paints: the desktop takes the pointer.
    const gap = await host.execute<{ x: number; y: number } | null>(CLEAR_POINT_SCRIPT, '.sv-peek', 12);
    expect(gap, "a clear point in the open bar's box").not.toBeNull();
    const root = await rootWindow();
    await movePointer(...screen(gap!.x, gap!.y));
    await waitFor('the pointer to fall through beside the bar', async () =>
      (await windowUnderPointer()) === root ? true : undefined,
    );

    await movePointer(5, 5);
    await waitFor('the bar to close', async () => ((await barOpen()) ? undefined : true), 10_000);
  }, 60_000);
});
