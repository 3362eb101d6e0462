// The panel frame the codex, the coat designer and the souvenir shelf share:
// a 360 px panel anchored above the host's bottom-right corner, notched
// corners, a head with title, and a fit that shrinks one scrolling part
// when the panel would rise above the top of the page.
import { dialogPanel, ensureStyle, make, NOTCH_2 } from './dom';

export const CODEX_FRAME_CSS = `
.sv-codex-wrap { position: absolute; right: 0; bottom: calc(100% + 4px + var(--sv-nav-h, 0px) / var(--sv-text-scale, 1)); z-index: 21;
  width: 360px; max-width: 100vw; }
:root.sv-large-text .sv-codex-wrap { zoom: var(--sv-text-scale, 1); max-width: calc(100vw / var(--sv-text-scale, 1)); }
.sv-codex { box-sizing: border-box; width: 100%; padding: 8px; background: var(--surface); color: var(--on-surface); border: 2px solid var(--outline);
  clip-path: ${NOTCH_2}; font: 600 12px/1.35 var(--font-body); display: flex; flex-direction: column; gap: 6px; outline: none; }
.sv-codex__head { display: flex; align-items: center; gap: 6px; }
.sv-codex__title { margin: 0; font: 600 18px/1.1 var(--font-pixel); }
.sv-codex__count { font: 500 14px/1 var(--font-pixel); color: var(--on-surface-muted); margin-right: auto; }
.sv-codex button { font-family: inherit; }
.sv-codex__btn { min-height: 26px; padding: 2px 8px; border: 2px solid var(--outline); background: var(--surface-alt); color: var(--on-surface);
  font: 500 13px/1.1 var(--font-pixel); cursor: pointer; }
.sv-codex__btn:disabled { opacity: 0.6; cursor: default; }
.sv-codex__btn:focus-visible, .sv-codex :focus-visible { outline: 2px solid var(--focus-ring); outline-offset: 1px; }
.sv-codex__btn--primary { background: var(--primary); color: var(--on-primary); }
.sv-codex img, .sv-codex canvas { image-rendering: pixelated; }
@media (pointer: coarse) { .sv-codex__btn { min-height: 44px; } }
`;

export interface CodexFrame {
  wrap: HTMLElement;
  panel: HTMLElement;
  head: HTMLElement;
}

/** The wrap, the dialog panel and its head with the title; the caller appends the wrap. */
export function codexFrame(doc: Document, o: { kind: string; title: string; aria: string }): CodexFrame {
  ensureStyle(doc, 'sv-codex-frame-style', CODEX_FRAME_CSS);
  const own = o.kind === 'codex' ? '' : ` sv-${o.kind}`;
  const { wrap, panel } = dialogPanel(doc, {
    wrap: `sv-codex-wrap${own ? `${own}-wrap` : ''}`,
    panel: `sv-codex${own}`,
    label: o.aria,
  });
  const head = make(doc, 'div', 'sv-codex__head');
  head.appendChild(make(doc, 'h2', 'sv-codex__title', o.title));
  panel.appendChild(head);
  return { wrap, panel, head };
}

/** Replaces (not just adds) a style element under a fixed id, so a newer copy of the rules wins. */
export function replaceStyle(doc: Document, id: string, css: string): void {
  doc.getElementById(id)?.remove();
  ensureStyle(doc, id, css);
}

/**
 * Keeps the whole panel in view by shrinking its scrolling part: when its top
 * lies above 4 px from the page top, or the wrap (held to the window's
 * headroom on the strip) is shorter than the panel, the scroller loses the
 * overflow, down to `floorPx`; again on every resize. With `rows`, a shrunk
 * scroller ends on the bottom of the last row that still fits whole, so no
 * row shows cut in half at its lower edge.
 */
export function fitScroller(
  panel: HTMLElement,
  scroller: HTMLElement,
  fullPx: number | (() => number),
  floorPx: number | (() => number),
  rows?: () => Iterable<Element>,
): { refit(): void; stop(): void } {
  const win = panel.ownerDocument.defaultView;
  const refit = (): void => {
    const full = typeof fullPx === 'number' ? fullPx : fullPx();
    scroller.style.maxHeight = `${full}px`;
    const top = panel.getBoundingClientRect().top;
    const wrap = panel.parentElement;
    const clipped = wrap ? panel.offsetHeight - wrap.clientHeight : 0;
    const over = Math.max(Number.isFinite(top) ? Math.ceil(4 - top) : 0, clipped);
    if (over <= 0) return;
    const floor = typeof floorPx === 'number' ? floorPx : floorPx();
    const room = Math.max(floor, Math.min(full, scroller.offsetHeight) - over);
    scroller.style.maxHeight = `${rows ? lastWholeRow(scroller, rows(), room) : room}px`;
  };
  win?.addEventListener('resize', refit);
  return { refit, stop: () => win?.removeEventListener('resize', refit) };
}

/** The largest row bottom (from the scroller's content top) within `room`; `room` itself when not even the first row fits. */
function lastWholeRow(scroller: HTMLElement, rows: Iterable<Element>, room: number): number {
  const origin = scroller.getBoundingClientRect().top - scroller.scrollTop;
  let best = 0;
  for (const row of rows) {
    const bottom = Math.ceil(row.getBoundingClientRect().bottom - origin);
    if (bottom <= room && bottom > best) best = bottom;
  }
  return best > 0 ? best : room;
}
