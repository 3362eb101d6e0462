// Pocket zoom in Chromium at phone size (dpr 3): the step range, double taps,
// a pinch through the DevTools protocol's touch input settling on a whole step,
// and the 24 px limit when dragging a zoomed café.
import { describe, expect, it } from 'vitest';
import type { CDPSession, Page } from 'playwright-core';
import { join } from 'node:path';
import { phone, useStaticSiteAndBrowser } from '../support/browser';

const SHOTS = process.env.SORVANE_SHOTS ?? '';

describe('pocket zoom', () => {
  const site = useStaticSiteAndBrowser();

  async function openFull(): Promise<{ tab: Page; cdp: CDPSession }> {
    const ctx = await site.browser.newContext(phone(360, 800));
    const tab = await ctx.newPage();
    await tab.goto(`${site.server.url}/index.html?view=full`);
    await tab.waitForFunction(() => (window.__sorvane as { zoom?: unknown } | undefined)?.zoom);
    // Past the first-run card and the coach, so taps reach the café.
    await tab.getByRole('button', { name: 'Got it' }).click();
    const skip = tab.getByRole('button', { name: 'Skip' });
    await skip.waitFor({ timeout: 5000 }).then(
      () => skip.click(),
      () => {},
    );
    return { tab, cdp: await ctx.newCDPSession(tab) };
  }
  const shot = async (tab: Page, name: string) => {
    if (SHOTS) await tab.screenshot({ path: join(SHOTS, `zoom-${name}.png`) });
  };
  const zoom = (tab: Page) =>
    tab.evaluate(() => {
      const z = (window.__sorvane as { zoom: { steps(): number; maxSteps(): number } }).zoom;
      return { steps: z.steps(), max: z.maxSteps() };
    });
  const canvasBox = (tab: Page) =>
    tab.evaluate(() => document.querySelector('.pk-host canvas')!.getBoundingClientRect().toJSON());
  const touch = (cdp: CDPSession, type: 'touchStart' | 'touchMove' | 'touchEnd', points: { x: number; y: number }[]) =>
    cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map((p, id) => ({ ...p, id })) });
  /**
   * Two taps within one task, so a loaded machine cannot stretch them past the double-tap window,
   * at the nearest point to (x, y) with nothing the player can touch under it: a cat that has
   * wandered onto the spot rightly keeps the zoom as it is. Says whether such a point was found.
   */
  const doubleTap = (tab: Page, x: number, y: number) =>
    tab.evaluate(
      ([x, y]) => {
        type Point = { x: number; y: number };
        type Events = {
          mapPositionToPoint(p: Point, x: number, y: number): void;
          rootBoundary: { hitTest(x: number, y: number): unknown };
        };
        const { events } = (window.__sorvane as unknown as { stage: { app: { renderer: { events: Events } } } }).stage.app
          .renderer;
        const canvas = document.querySelector('.pk-host canvas')!;
        const clear = (p: Point) => {
          const at = { x: 0, y: 0 };
          events.mapPositionToPoint(at, p.x, p.y);
          return document.elementFromPoint(p.x, p.y) === canvas && !events.rootBoundary.hitTest(at.x, at.y);
        };
        const near: Point[] = [];
        for (let r = 0; r <= 48; r += 6) near.push({ x, y: y - r }, { x, y: y + r }, { x: x - r, y }, { x: x + r, y });
        const spot = near.find(clear);
        if (!spot) return false;
        for (let i = 0; i < 2; i++)
          for (const type of ['pointerdown', 'pointerup'])
            canvas.dispatchEvent(
              new PointerEvent(type, {
                bubbles: true,
                clientX: spot.x,
                clientY: spot.y,
                pointerId: 7,
                pointerType: 'touch',
                isPrimary: true,
              }),
            );
        return true;
      },
      [x, y] as const,
    );

  it('zooms over 3 … 9 at dpr 3; a double tap goes to 6 and a second one back to rest', async () => {
    const { tab } = await openFull();
    expect(await zoom(tab)).toEqual({ steps: 0, max: 6 });
    const box = await canvasBox(tab);
    const x = box.x + box.width / 2;
    const y = box.y + box.height - 20;
    expect(await doubleTap(tab, x, y)).toBe(true);
    await expect.poll(async () => (await zoom(tab)).steps).toBe(3);
    expect(await tab.evaluate(() => localStorage.getItem('sorvane.pocketZoom'))).toBe('3');
    expect(await doubleTap(tab, x, y)).toBe(true);
    await expect.poll(async () => (await zoom(tab)).steps).toBe(0);
    await tab.context().close();
  });

  it('in edit mode a held-back touch on the room still closes the music pop-up', async () => {
    const { tab, cdp } = await openFull();
    await tab.locator('.sv-music__btn').dispatchEvent('contextmenu');
    const pop = tab.locator('.sv-music__pop');
    await pop.waitFor({ state: 'visible' });
    await tab.evaluate(() => (window.__sorvane!.game as { room: { setEditMode(on: boolean): void } }).room.setEditMode(true));
    // A spot at the top of the café, clear of the bars over it.
    const box = await canvasBox(tab);
    const [x, y] = [box.x + box.width / 2, box.y + 12];
    expect(await tab.evaluate(([x, y]) => document.elementFromPoint(x, y)?.tagName, [x, y] as const)).toBe('CANVAS');
    await touch(cdp, 'touchStart', [{ x, y }]);
    await touch(cdp, 'touchEnd', []);
    await pop.waitFor({ state: 'hidden' });
    await tab.context().close();
  });

  it('settles a pinch on a whole step and keeps 24 px at most beside a dragged café', async () => {
    const { tab, cdp } = await openFull();
    const box = await canvasBox(tab);
    const cx = box.x + box.width / 2;
    const cy = box.y + box.height / 2;
    await touch(cdp, 'touchStart', [
      { x: cx - 20, y: cy },
      { x: cx + 20, y: cy },
    ]);
    for (const spread of [30, 45, 60, 75]) {
      await touch(cdp, 'touchMove', [
        { x: cx - spread, y: cy },
        { x: cx + spread, y: cy },
      ]);
    }
    await touch(cdp, 'touchEnd', []);
    // 40 px apart to 150: about 3.75 × the resting scale 3 → 11 clamps to 9, six steps.
    await expect.poll(async () => (await zoom(tab)).steps).toBe(6);
    const steps = (await zoom(tab)).steps;
    expect(Number.isInteger(steps)).toBe(true);
    // Drag far to the right: the café's left edge stops 24 px from the screen's.
    await touch(cdp, 'touchStart', [{ x: 100, y: cy }]);
    for (let x = 120; x <= 700; x += 40) await touch(cdp, 'touchMove', [{ x, y: cy }]);
    await touch(cdp, 'touchEnd', []);
    const after = await canvasBox(tab);
    expect(after.x).toBeGreaterThan(0);
    expect(after.x).toBeLessThanOrEqual(24.5);
    await tab.context().close();
  });
  it('zooms out fully for the style panel, makes room below it, and puts the zoom back when it closes', async () => {
    const { tab } = await openFull();
    await tab.locator('.pk-zoom__in').click();
    await tab.locator('.pk-zoom__in').click();
    await expect.poll(async () => (await zoom(tab)).steps).toBe(2);
    await tab.locator('.pk-nav .sv-nav__btn[data-panel="style"]').click();
    await tab.locator('.sv-style-wrap').waitFor();
    await expect.poll(async () => (await zoom(tab)).steps).toBe(0);
    const styleBottom = await tab.locator('.sv-style-wrap').evaluate((w) => Math.ceil(w.getBoundingClientRect().bottom));
    expect(
      await tab.locator('.pk').evaluate((f) => [f.classList.contains('has-top'), f.style.getPropertyValue('--pk-top-h')]),
    ).toEqual([true, `${styleBottom}px`]);
    // The café sits wholly below the panel.
    await expect.poll(async () => (await canvasBox(tab)).y).toBeGreaterThanOrEqual(styleBottom);
    await shot(tab, 'style-open');
    await tab.keyboard.press('Escape');
    await tab.locator('.sv-style-wrap').waitFor({ state: 'detached' });
    await expect.poll(async () => (await zoom(tab)).steps).toBe(2);
    expect(await tab.locator('.pk.has-top').count()).toBe(0);
    expect(await tab.evaluate(() => localStorage.getItem('sorvane.pocketZoom'))).toBe('2');
    await tab.context().close();
  });
  it('a double tap on a cat leaves the zoom alone', async () => {
    const { tab } = await openFull();
    // Find a point over the resting cat and tap it twice, in one task so the cat cannot walk off between.
    const tapped = await tab.evaluate(() => {
      const s = window.__sorvane as unknown as {
        stage: { app: { renderer: { events: EventsLike } } };
        game: { room: { catIds: string[]; catHead(id: string): Point | null; clientPoint(x: number, y: number): Point } };
      };
      type Point = { x: number; y: number };
      type EventsLike = {
        mapPositionToPoint(p: Point, x: number, y: number): void;
        rootBoundary: { hitTest(x: number, y: number): unknown };
      };
      const { room } = s.game;
      const events = s.stage.app.renderer.events;
      const canvas = document.querySelector('.pk-host canvas')!;
      const head = room.catHead(room.catIds[0]!);
      if (!head) return false;
      for (let dy = 0; dy <= 20; dy += 2)
        for (let dx = -10; dx <= 10; dx += 2) {
          const c = room.clientPoint(head.x + dx, head.y + dy);
          const p = { x: 0, y: 0 };
          events.mapPositionToPoint(p, c.x, c.y);
          if (!events.rootBoundary.hitTest(p.x, p.y) || document.elementFromPoint(c.x, c.y) !== canvas) continue;
          for (let i = 0; i < 2; i++)
            for (const type of ['pointerdown', 'pointerup'])
              canvas.dispatchEvent(
                new PointerEvent(type, {
                  bubbles: true,
                  clientX: c.x,
                  clientY: c.y,
                  pointerId: 9,
                  pointerType: 'touch',
                  isPrimary: true,
                }),
              );
          return true;
        }
      return false;
    });
    expect(tapped).toBe(true);
    expect((await zoom(tab)).steps).toBe(0);
    await tab.context().close();
  });

  it('in edit mode a touch on a piece reaches the room at release or after the hold; a drag pans on the floor and moves a piece', async () => {
    const { tab, cdp } = await openFull();
    await tab.locator('.pk-zoom__in').click();
    await tab.locator('.pk-zoom__in').click();
    await expect.poll(async () => (await zoom(tab)).steps).toBe(2);
    await tab.evaluate(() => (window.__sorvane!.game as { room: { setEditMode(on: boolean): void } }).room.setEditMode(true));
    // The buttons glide the café to its new place; a player aims at it once it stands still.
    // The peek bar can gain or lose a line a moment later, and the café's box follows it without a glide.
    const standsStill = () =>
      expect
        .poll(() =>
          tab.evaluate(async () => {
            const canvas = document.querySelector('.pk-host canvas')!;
            const box = () => JSON.stringify(canvas.getBoundingClientRect());
            const before = box();
            await new Promise((done) => setTimeout(done, 300));
            await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
            return canvas.getAnimations().length === 0 && box() === before;
          }),
        )
        .toBe(true);
    await standsStill();
    type Room = {
      selection: string | null;
      dragging: boolean;
      clearSelection(): void;
      pieceAtClient(x: number, y: number): boolean;
    };
    const selection = () => tab.evaluate(() => (window.__sorvane!.game as { room: Room }).room.selection);
    const clearSelection = () => tab.evaluate(() => (window.__sorvane!.game as { room: Room }).room.clearSelection());
    /**
     * A point on the canvas near the middle of the screen that is (or is not) on a piece, with
     * the same answer a few pixels around it: a point on a piece's edge can fall off it when an
     * animated piece turns its next frame.
     */
    const spot = (onPiece: boolean) =>
      tab.evaluate((wanted) => {
        const room = (window.__sorvane!.game as { room: Room }).room;
        const canvas = document.querySelector('.pk-host canvas')!;
        const fits = (x: number, y: number) => document.elementFromPoint(x, y) === canvas && room.pieceAtClient(x, y) === wanted;
        const around = [
          [0, 0],
          [-5, 0],
          [5, 0],
          [0, -5],
          [0, 5],
        ];
        const points: { x: number; y: number }[] = [];
        for (let y = 200; y < 600; y += 6) for (let x = 60; x < 300; x += 6) points.push({ x, y });
        points.sort((a, b) => Math.hypot(a.x - 180, a.y - 400) - Math.hypot(b.x - 180, b.y - 400));
        return points.find((p) => around.every(([dx, dy]) => fits(p.x + dx!, p.y + dy!))) ?? null;
      }, onPiece);

    // A quick tap on a piece is held back, then reaches the room at release.
    const piece = (await spot(true))!;
    expect(piece).not.toBeNull();
    await touch(cdp, 'touchStart', [piece]);
    await touch(cdp, 'touchEnd', []);
    await expect.poll(selection).not.toBeNull();
    await clearSelection();
    // A press that stays reaches the room once the hold runs out, finger still down.
    await standsStill();
    const held = (await spot(true))!;
    await touch(cdp, 'touchStart', [held]);
    await expect.poll(selection).not.toBeNull();
    await touch(cdp, 'touchEnd', []);
    await clearSelection();

    // A drag on the floor pans the zoomed café and selects nothing.
    await standsStill();
    const floor = (await spot(false))!;
    const before = await canvasBox(tab);
    await touch(cdp, 'touchStart', [floor]);
    for (let d = 10; d <= 40; d += 10) await touch(cdp, 'touchMove', [{ x: floor.x + d, y: floor.y + d }]);
    await touch(cdp, 'touchEnd', []);
    const after = await canvasBox(tab);
    // Down and to the right, as far as the café may go.
    expect(after.x - before.x + (after.y - before.y)).toBeGreaterThan(20);
    expect(await selection()).toBeNull();

    // A drag on a piece moves the piece, not the café.
    const grab = (await spot(true))!;
    const still = await canvasBox(tab);
    await touch(cdp, 'touchStart', [grab]);
    for (let dx = 6; dx <= 24; dx += 6) await touch(cdp, 'touchMove', [{ x: grab.x + dx, y: grab.y + dx / 2 }]);
    expect(await tab.evaluate(() => (window.__sorvane!.game as { room: Room }).room.dragging)).toBe(true);
    await touch(cdp, 'touchEnd', []);
    expect(await canvasBox(tab)).toMatchObject({ x: still.x, y: still.y });
    await tab.context().close();
  });
});
