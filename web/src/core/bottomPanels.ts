// Keeps a floating prompt at the bottom of the page clear of the panels
// that open there (navigation, dialogs, drawers).

export const BOTTOM_PANELS =
  '.pk-nav, .sv-firstrun-wrap, .sv-coach-wrap, .sv-receipt-wrap, .sv-build-wrap, .sv-codex-wrap, .sv-hist-wrap';

const MIN_BOTTOM = 12;
const GAP = 8;

/** The bottom offset in pixels for panels whose tops are given, in a viewport h high. */
export function bottomOffset(panelTops: readonly number[], viewportHeight: number): number {
  const h = viewportHeight;
  const low = panelTops.filter((t) => t > 0.35 * h && t < h);
  if (low.length === 0) return MIN_BOTTOM;
  return Math.max(MIN_BOTTOM, Math.ceil(h - Math.min(...low) + GAP));
}

export function keepAboveBottomPanels(element: HTMLElement): void {
  const doc = element.ownerDocument;
  const win = doc.defaultView;
  if (!win) return;
  let frame: number | null = null;
  let observer: MutationObserver | null = null;

  const update = (): void => {
    if (!element.isConnected) return;
    const tops: number[] = [];
    for (const panel of doc.querySelectorAll<HTMLElement>(BOTTOM_PANELS)) {
      if (win.getComputedStyle(panel).visibility === 'hidden') continue;
      const box = panel.getBoundingClientRect();
      if (box.width > 0 && box.height > 0) tops.push(box.top);
    }
    const bottom = `${bottomOffset(tops, win.innerHeight)}px`;
    if (element.style.bottom !== bottom) element.style.bottom = bottom;
  };

  const stop = (): void => {
    observer?.disconnect();
    observer = null;
    win.removeEventListener('resize', schedule);
  };

  function schedule(): void {
    if (!element.isConnected) {
      stop();
      return;
    }
    if (frame !== null) return;
    frame = win!.requestAnimationFrame(() => {
      frame = null;
      update();
    });
  }

  win.addEventListener('resize', schedule);
  if (doc.body) {
    observer = new win.MutationObserver(schedule);
    observer.observe(doc.body, {
      childList: true,
      subtree: true,
      attributes: true,
      attributeFilter: ['class', 'hidden', 'style'],
    });
  }
  update();
}
