// Where an interface element actually paints. A wrapper's box often holds
// clear gaps round the cards inside it (the peek bar's panel and its nav
// sit apart within one box); without a compositor the window is cut to what
// is painted, and a gap left in the cut shows black or a stale picture.
import { viewportRect } from './viewportRect';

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

function walk(el: Element, depth: number, out: DOMRect[]): void {
  const box = viewportRect(el);
  if (!(box.width > 0) || !(box.height > 0)) return;
  const style = getComputedStyle(el);
  if (style.display === 'none' || style.visibility === 'hidden') return;
  if (depth >= MAX_DEPTH || paintsItself(el, style)) {
    out.push(box);
    return;
  }
  for (const child of el.children) walk(child, depth + 1, out);
}

/**
 * The boxes an element paints: its own when it paints a background, a
 * border, a shadow, a picture or its own text, otherwise those of its
 * children, looked for a few levels deep. An element in which nothing paints
 * counts whole, so nothing it may draw is ever cut away.
 */
export function paintedBoxes(el: Element): DOMRect[] {
  const out: DOMRect[] = [];
  walk(el, 0, out);
  return out.length > 0 ? out : [viewportRect(el)];
}
