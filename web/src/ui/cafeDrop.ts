// Panels that open above the café when the room there is short: a grown café
// fills the strip window, leaving little over the navigation row. Such a
// panel comes down over the top of the café beside the row, where the window
// has room to the row's left; a narrow window keeps it above the row.
import { effectiveZoom, viewportRect } from './viewportRect';

/** How much of the café a lowered panel may cover, from its top. */
const MOST_OF_CAFE = 0.45;
const NAV_GAP = 8;
const PAGE_MARGIN = 4;

/**
 * Moves a panel standing over the navigation row to the row's left, when it
 * lies on the row and the page has room for it there. Answers whether the
 * panel now stands clear of the row.
 */
export function besideNav(wrap: HTMLElement): boolean {
  wrap.style.removeProperty('margin-right');
  const nav = wrap.ownerDocument.querySelector<HTMLElement>('.sv-nav');
  if (!nav) return true;
  const [r, n] = [viewportRect(wrap), viewportRect(nav)];
  if (!(n.width > 0) || r.right <= n.left || r.left >= n.right || r.bottom <= n.top || r.top >= n.bottom) return true;
  const shift = r.right - n.left + NAV_GAP;
  if (r.left - shift < PAGE_MARGIN) return false;
  wrap.style.marginRight = `${shift / effectiveZoom(wrap)}px`;
  return true;
}

const LOWERED = ['bottom', 'max-height', 'margin-right'];

/**
 * When the room above the navigation (the height the page holds the wrap to,
 * and the page's top) holds less than `leastPx` (the wrap's own pixels: what
 * the panel must show), the wrap comes down over the café by what is
 * missing, at most 45 % of the café's height, beside the navigation. Where
 * the page has no room beside it, the panel stays above the row and scrolls,
 * so the menu stays free; a page that holds the wrap to no height places its
 * panels itself. With `always`, the panel comes down in both cases, over the
 * menu if it must. Anchored above the host's top like the strip's panels.
 */
export function lowerIntoCafe(wrap: HTMLElement, host: HTMLElement, leastPx: number, always = false): void {
  const win = wrap.ownerDocument.defaultView;
  for (const prop of LOWERED) wrap.style.removeProperty(prop);
  if (!win || win.getComputedStyle(wrap).position !== 'absolute') return;
  const limit = Number.parseFloat(win.getComputedStyle(wrap).maxHeight);
  if (!Number.isFinite(limit) && !always) return;
  const zoom = effectiveZoom(wrap);
  const aboveTop = viewportRect(wrap).bottom / zoom - PAGE_MARGIN;
  const room = Math.floor(Math.min(Number.isFinite(limit) ? limit : Infinity, aboveTop));
  const cafe = viewportRect(host).height / zoom;
  const drop = Math.max(0, Math.min(Math.ceil(leastPx) - room, Math.floor(cafe * MOST_OF_CAFE)));
  if (drop === 0) return;
  wrap.style.bottom = `calc(100% + 4px + var(--sv-nav-h, 0px) / var(--sv-text-scale, 1) - ${drop}px)`;
  wrap.style.maxHeight = `${room + drop}px`;
  if (besideNav(wrap) || always) return;
  for (const prop of LOWERED) wrap.style.removeProperty(prop);
}
