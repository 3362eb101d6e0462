// The drawer frame's arithmetic: desktop and sheet sizing, keeping a dragged
// drawer on the page, the stored offset, and the sheet handle's gestures.
import { PAGE_KEYS, readPageText, writePageText } from '../../../core/pageStorage';

const MARGIN = 4;

/** The desktop drawer's height where nothing sizes it. */
export const PLAIN_DRAWER_H = 252;

export interface Offset {
  x: number;
  y: number;
}

export interface DesktopSizing {
  overlap: number;
  maxH: number;
  maxW: number;
  compact: boolean;
}

/**
 * Sizes the desktop drawer to the room above the host, letting it overlap the
 * host when that room is short. Every tab asks the same: a tab that asked for
 * more would slide the drawer down over the navigation bar under it, and the
 * utility tabs scroll as one column instead. Where no navigation lies under
 * it, a drawer whose rows need more than that (`least`: its header, tabs and
 * footer with two rows of cards) reaches further over the host; above the
 * navigation it never does, and fits its rows to the room instead.
 * `bottom` and `right` are the drawer's edges without its drag offset; null
 * means nothing needs doing.
 */
export function desktopSizing(o: {
  bottom: number;
  right: number;
  overlap: number;
  hasNav: boolean;
  hostH: number;
  pageW: number;
  least?: number;
}): DesktopSizing | null {
  const available = o.bottom - o.overlap;
  if (available - 8 <= 0 && o.overlap === 0) return null;
  const a = Math.floor(available - 8);
  const want = o.hasNav ? 160 : Math.min(420, Math.max(300, Math.ceil(o.least ?? 0)));
  const overlap = Math.max(0, Math.min(want - a, Math.floor(o.hostH * 0.45)));
  const maxH = Math.min(420, Math.max(160, a + overlap));
  const maxW = Math.max(280, Math.floor(Math.min(o.pageW - 16, o.right - 8)));
  return { overlap, maxH, maxW, compact: maxH < 340 };
}

/** The phone sheet's target height; utility tabs take more of the page. */
export function sheetTargetHeight(pageH: number, utility: boolean): number {
  const cards = Math.max(220, Math.min(320, Math.floor(pageH * 0.4)));
  return utility ? Math.max(cards, Math.floor(pageH * 0.62)) : cards;
}

/**
 * Card rows of the sheet: two when the card area holds two cards of their
 * least height (64 px, 72 px under a finger) and the 4 px gap. A squeezed
 * card has no room left for its Sell button, which then covers the card.
 */
export const sheetRows = (cardAreaH: number, coarse: boolean): 1 | 2 => (cardAreaH >= 2 * (coarse ? 72 : 64) + 4 ? 2 : 1);

/** Keeps the drawer 4 px inside the page; on a page too small the top-left margin wins. */
export function clampOffset(
  offset: Offset,
  box: { left: number; top: number; width: number; height: number },
  page: { width: number; height: number },
): Offset {
  const clamp1 = (v: number, lo: number, hi: number) => Math.round(hi < lo ? lo : Math.max(lo, Math.min(hi, v)));
  return {
    x: clamp1(offset.x, MARGIN - box.left, page.width - MARGIN - box.width - box.left),
    y: clamp1(offset.y, MARGIN - box.top, page.height - MARGIN - box.height - box.top),
  };
}

export function parseDrawerPos(text: string | null | undefined): Offset {
  try {
    const v = text ? (JSON.parse(text) as unknown) : null;
    if (v && typeof v === 'object') {
      const { x, y } = v as Record<string, unknown>;
      if (typeof x === 'number' && typeof y === 'number' && Number.isFinite(x) && Number.isFinite(y)) return { x, y };
    }
  } catch {
    // Unreadable: back on the anchor.
  }
  return { x: 0, y: 0 };
}

export const loadDrawerPos = (): Offset => parseDrawerPos(readPageText(PAGE_KEYS.shopDrawerPos));

/** A full or missing storage leaves the drawer where it is for this session only. */
export function saveDrawerPos(offset: Offset): void {
  writePageText(PAGE_KEYS.shopDrawerPos, JSON.stringify(offset));
}

export type HandleOutcome = 'close' | 'peek' | 'open' | 'toggle' | null;

/**
 * The sheet handle: a move beyond 24 px decides at once (down on a peeked sheet
 * closes, otherwise down peeks and up opens); on release a shorter drag toggles.
 */
export function handleGesture(dy: number, peeked: boolean, phase: 'move' | 'up'): HandleOutcome {
  if (Math.abs(dy) > 24) {
    if (dy > 0) return peeked ? 'close' : 'peek';
    return 'open';
  }
  return phase === 'up' ? 'toggle' : null;
}
