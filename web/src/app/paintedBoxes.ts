// Where an interface element actually paints. A wrapper's box often holds
// clear gaps round the cards inside it (the peek bar's panel and its nav
// sit apart within one box); without a compositor the window is cut to what
// is painted, and a gap left in the cut shows black or a stale picture.
import { effectiveZoom, ownZoom, rectsIncludeZoom, scaleRect, viewportRect } from '../ui/viewportRect';

/** Past this depth an element counts as painted whole: the walk stays cheap on big panels. */
const MAX_DEPTH = 4;

const clear = (colour: string): boolean => colour === '' || colour === 'transparent' || /^rgba\(.*,\s*0\)$/.test(colour);

function hasOwnText(el: Element): boolean {
  for (const node of el.childNodes) if (node.nodeType === 3 && node.textContent?.trim()) return true;
  return false;
}

function paintsItself(el: Element, style: CSSStyleDeclaration): boolean {
  if (!(el instanceof HTMLElement) || el.tagName === 'IMG' || el.tagName === 'CANVAS' || el.tagName === 'INPUT') return true;
  if (hasOwnText(el)) return true;
  if (!clear(style.backgroundColor) || (style.backgroundImage && style.backgroundImage !== 'none')) return true;
  if (style.boxShadow && style.boxShadow !== 'none') return true;
  for (const side of ['top', 'right', 'bottom', 'left'])
    if (Number.parseFloat(style.getPropertyValue(`border-${side}-width`)) > 0) return true;
  const win = el.ownerDocument.defaultView;
  for (const pseudo of ['::before', '::after']) {
    const content = win?.getComputedStyle(el, pseudo).content;
    if (content && content !== 'none' && content !== 'normal') return true;
  }
  return false;
}

/** The part of a that lies in b; an empty box when they do not meet. */
function intersect(a: DOMRect, b: DOMRect): DOMRect {
  const left = Math.max(a.left, b.left);
  const top = Math.max(a.top, b.top);
  const right = Math.max(left, Math.min(a.right, b.right));
  const bottom = Math.max(top, Math.min(a.bottom, b.bottom));
  return new DOMRect(left, top, right - left, bottom - top);
}

const clipsAxis = (overflow: string): boolean => overflow !== '' && overflow !== 'visible';
const clips = (style: CSSStyleDeclaration): boolean => clipsAxis(style.overflowX) || clipsAxis(style.overflowY);
const isStatic = (position: string): boolean => position === '' || position === 'static';
const placedApart = (position: string): boolean => position === 'absolute' || position === 'fixed';

/**
 * What the scrolling and clipping boxes round el let show of it, or null
 * where none clips it. A box placed apart escapes those below its containing
 * block; a fixed one escapes them all.
 */
function clipAround(el: Element, position: string): DOMRect | null {
  const doc = el.ownerDocument;
  let clip: DOMRect | null = null;
  for (let a = el.parentElement; a && a !== doc.body && a !== doc.documentElement; a = a.parentElement) {
    if (position === 'fixed') break;
    const style = getComputedStyle(a);
    if (position === 'absolute' && isStatic(style.position)) continue;
    if (clips(style)) clip = clip ? intersect(clip, viewportRect(a)) : viewportRect(a);
    position = style.position;
  }
  return clip;
}

/** What one walk collects, and whether its rectangles need the zoom put back. */
interface Walk {
  out: DOMRect[];
  scaled: boolean;
}

// A row scrolled out of a panel paints nothing: kept in the cut, it would
// show black or a stale picture beside the panel. `clip` is what the boxes
// round el let show, as its parent found it; `parentZoom` is the parent's
// effective zoom, carried down so no element asks its ancestors again.
function walk(el: Element, depth: number, w: Walk, clip: DOMRect | null, parentZoom: number): void {
  const raw = el.getBoundingClientRect();
  if (!(raw.width > 0) || !(raw.height > 0)) return;
  const style = getComputedStyle(el);
  if (style.display === 'none' || style.visibility === 'hidden') return;
  const zoom = w.scaled ? parentZoom * ownZoom(style) : 1;
  const box = scaleRect(raw, zoom);
  const around = depth === 0 || placedApart(style.position) ? clipAround(el, style.position) : clip;
  const shown = around ? intersect(box, around) : box;
  if (!(shown.width > 0) || !(shown.height > 0)) return;
  if (depth >= MAX_DEPTH || paintsItself(el, style)) {
    w.out.push(shown);
    return;
  }
  const inner = clips(style) ? shown : around;
  for (const child of el.children) walk(child, depth + 1, w, inner, zoom);
}

/**
 * The boxes an element paints: its own when it paints a background, a
 * border, a shadow, a picture or its own text, otherwise those of its
 * children, looked for a few levels deep, each cut to what the scrolling
 * boxes round it show. An element in which nothing paints counts whole, so
 * nothing it may draw is ever cut away; one scrolled out of sight counts not at all.
 */
export function paintedBoxes(el: Element): DOMRect[] {
  const scaled = !rectsIncludeZoom(el.ownerDocument);
  const w: Walk = { out: [], scaled };
  walk(el, 0, w, null, scaled && el.parentElement ? effectiveZoom(el.parentElement) : 1);
  if (w.out.length > 0) return w.out;
  const whole = viewportRect(el);
  const around = clipAround(el, getComputedStyle(el).position);
  const shown = around ? intersect(whole, around) : whole;
  return shown.width > 0 && shown.height > 0 ? [shown] : [];
}
