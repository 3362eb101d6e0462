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
