import { afterEach, describe, expect, it, vi } from 'vitest';
import type { HitMask, HitRect } from '../../src/app/hostBridge';
import { PAINT_WAIT_MS, sendOncePainted } from '../../src/app/paintedMask';

const rect = (x: number, y: number, w: number, h: number): HitRect => ({ x, y, w, h });
const mask = (...shape: HitRect[]): HitMask => ({ rects: shape, shape, scale: 1, origin: { x: 0, y: 0 } });

/** A sender whose frames the test paints by hand, and what it sent. */
function harness() {
  const sent: HitMask[] = [];
  const frames: (() => void)[] = [];
  const push = sendOncePainted(
    (m) => sent.push(m),
    (done) => frames.push(done),
  );
  const paint = () => frames.splice(0).forEach((done) => done());
  return { sent, push, paint, frames };
}

const CAFE = rect(0, 500, 408, 300);
const DRAWER = rect(12, 200, 384, 300);
const TALLER = rect(12, 120, 384, 380);

afterEach(() => vi.useRealTimers());

describe('a mask sent once the page painted what it adds', () => {
  it('a shrinking or equal mask goes at once; a grown one waits for its paint', () => {
    const h = harness();
    h.push(mask(CAFE, DRAWER));
    h.push(mask(CAFE));
    expect(h.sent).toHaveLength(2);
    h.push(mask(CAFE, DRAWER));
    expect(h.sent).toHaveLength(2);
    h.paint();
    expect(h.sent.at(-1)!.shape).toEqual([CAFE, DRAWER]);
  });

  it('a mask grown again by a later layout round waits for its own frames, showing meanwhile only what was painted', () => {
    const h = harness();
    h.push(mask(CAFE));
    h.push(mask(CAFE, DRAWER)); // the drawer opens
    const first = h.frames.splice(0); // its frames are under way
    h.push(mask(CAFE, TALLER)); // a layout round on the next frame grows it
    first.forEach((done) => done());
    const shown = h.sent.at(-1)!;
    expect(shown.shape!.some((r) => r.y < DRAWER.y)).toBe(false);
    expect(shown.shape).toContainEqual(rect(12, 200, 384, 300));
    h.paint();
    expect(h.sent.at(-1)!.shape).toEqual([CAFE, TALLER]);
  });

  it('a mask that grows no further rides on the frames already counted; a shrink ends the wait', () => {
    const h = harness();
    h.push(mask(CAFE));
    h.push(mask(CAFE, TALLER));
    h.push(mask(CAFE, DRAWER));
    expect(h.frames).toHaveLength(1);
    h.paint();
    expect(h.sent.at(-1)!.shape).toEqual([CAFE, DRAWER]);

    h.push(mask(CAFE, DRAWER, rect(0, 0, 40, 40)));
    h.push(mask(CAFE));
    const count = h.sent.length;
    h.paint();
    expect(h.sent).toHaveLength(count);
    expect(h.sent.at(-1)!.shape).toEqual([CAFE]);
  });

  it('a page that paints nothing sends its latest mask after a while', () => {
    vi.useFakeTimers();
    const h = harness();
    h.push(mask(CAFE));
    h.push(mask(CAFE, DRAWER));
    vi.advanceTimersByTime(PAINT_WAIT_MS);
    expect(h.sent.at(-1)!.shape).toEqual([CAFE, DRAWER]);
  });
});
