// Waits that run inside a page, for Chromium (Playwright) and the real strip
// (WebDriver) alike. Each is self-contained: it is sent to the page as source.

/**
 * Resolves once `ms` of the page's own timers have run and it has drawn a
 * frame after. A check that nothing happens over a span waits with this, not
 * with a sleep: every page timer due within the span has fired by then, and a
 * page stalled by a busy machine lengthens the wait instead of passing it unseen.
 */
export function livedThrough(ms: number): Promise<boolean> {
  return new Promise((ok) => setTimeout(() => requestAnimationFrame(() => ok(true)), ms));
}

/** Resolves once no animation with an end runs in the page and it has drawn two frames since: slide-ins are over. */
export async function animationsOver(): Promise<boolean> {
  const running = () =>
    document.getAnimations().filter((a) => a.playState === 'running' && Number.isFinite(a.effect?.getComputedTiming().endTime));
  for (let moving = running(); moving.length > 0; moving = running())
    await Promise.all(moving.map((a) => a.finished.catch(() => null)));
  await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
  return true;
}

/**
 * Resolves once no slide-in runs and the box of the element `selector` names
 * has kept still over two frames (looking for a second at most): a page that
 * places a panel over a few frames (its own fitting, then the page's placing)
 * has done so. Each look is taken once a frame is drawn: before it, size
 * observers still have to run and move what a change of size left where it
 * was. False when it was still moving after a second.
 */
export async function viewSettled(selector: string): Promise<boolean> {
  const box = () => JSON.stringify(document.querySelector(selector)?.getBoundingClientRect());
  const sliding = () =>
    document.getAnimations().some((a) => a.playState === 'running' && Number.isFinite(a.effect?.getComputedTiming().endTime));
  const drawn = () => new Promise((ok) => requestAnimationFrame(() => setTimeout(ok, 0)));
  await drawn();
  let last = box();
  let still = 0;
  for (let frame = 0; frame < 60 && still < 2; frame++) {
    await drawn();
    const now = box();
    still = now === last && !sliding() ? still + 1 : 0;
    last = now;
  }
  return still >= 2;
}
