// Sends the strip's mask so that the window's cut never takes in a part of
// the window before the page has painted it. Without a compositor the web
// view paints directly and keeps what it drew before under whatever turned
// clear since: a cut grown before a new panel is painted shows that old
// picture (a collected receipt) or black there until the panel arrives.
import { masksEqual, shapeGrew, shapeOverlap } from './hitMask';
import type { HitMask } from './hostBridge';

/** The longest a grown mask waits for the page's frames. */
export const PAINT_WAIT_MS = 5000;

/**
 * Calls back once what the page holds now is on screen: two frames, the
 * first paints it and the next begins after it is drawn. Counted from a task
 * of its own: a mask built while a frame sends its animation events would
 * count that frame, not yet drawn, as the first.
 */
function afterNextPaint(done: () => void): void {
  setTimeout(() => requestAnimationFrame(() => requestAnimationFrame(done)), 0);
}

/**
 * Wraps `send` so that a mask whose drawn shape only shrinks or keeps goes at
 * once, and one that grows goes once the page has painted what grows it.
 * Each growth counts its own frames: the drawer's layout rounds run on the
 * frames after it opens, and a mask grown again by one of them must not ride
 * on the frames an earlier mask waited for. Meanwhile the part of the newest
 * mask that an earlier, painted one covers goes ahead, so a panel that moves
 * on every frame still shows. The latest mask always wins, and a page that
 * draws no frames (hidden) sends after a while anyway.
 */
export function sendOncePainted(
  send: (mask: HitMask) => void,
  afterPaint: (done: () => void) => void = afterNextPaint,
): (mask: HitMask) => void {
  let sent: HitMask | null = null;
  let latest: HitMask | null = null; // the newest mask, not yet sent whole
  let round = 0; // a mask sent whole ends the waits begun before it
  let cap: ReturnType<typeof setTimeout> | undefined;
  const go = (mask: HitMask) => {
    clearTimeout(cap);
    cap = undefined;
    round += 1;
    latest = null;
    sent = mask;
    send(mask);
  };
  const painted = (shown: HitMask, begun: number) => {
    if (begun !== round || !latest) return;
    if (!shapeGrew(shown, latest)) return go(latest);
    // What the screen shows already or the frames just painted can show now.
    const part = shapeOverlap(latest, [...(shown.shape ?? []), ...(sent?.shape ?? [])]);
    if (!masksEqual(part, sent)) {
      sent = part;
      send(part);
    }
  };
  return (mask) => {
    if (!sent || !shapeGrew(sent, mask)) return go(mask);
    const grewAgain = !latest || shapeGrew(latest, mask);
    latest = mask;
    if (!grewAgain) return;
    cap ??= setTimeout(() => latest && go(latest), PAINT_WAIT_MS);
    const begun = round;
    afterPaint(() => painted(mask, begun));
  };
}
