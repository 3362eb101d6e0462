// Pixel art sized in font pixels (the pixel digits and letters, the bean
// mark) keeps each of its pixels on a whole number of device pixels, under
// whatever zoom shows it: Larger text zooms the panels by 1.15, and a font
// pixel 2.3 device pixels wide drops or doubles columns (an 8 reads as an E,
// a slashed 0 as €). Each piece is sized as it is drawn (pixelText) or on the
// frame after it joins the page, and again when the page's zoom or its
// screen's pixel ratio changes.

const ART = 'svg[data-px-unit]';
const watched = new WeakSet<Document>();

/** The zoom an element is drawn at: the product of its own and its ancestors' CSS zoom. */
function zoomOf(el: Element, win: Window): number {
  const told = (el as Element & { currentCSSZoom?: number }).currentCSSZoom;
  if (typeof told === 'number' && told > 0) return told;
  let zoom = 1;
  for (let a: Element | null = el; a; a = a.parentElement) {
    const z = parseFloat(win.getComputedStyle(a).zoom);
    if (z > 0) zoom *= z;
  }
  return zoom;
}

/**
 * Sizes one piece: `unit` page pixels per pixel, rounded to whole device
 * pixels (at least one). The piece undoes the zoom round it and takes the
 * rounded size itself: an engine draws zoomed pixel art a hair off the grid.
 */
export function fitPixelArt(svg: SVGSVGElement): void {
  const win = svg.ownerDocument.defaultView;
  const unit = Number(svg.dataset.pxUnit);
  const cols = Number(svg.dataset.pxCols);
  const rows = Number(svg.dataset.pxRows);
  const parent = svg.parentElement;
  if (!win || !parent || !svg.isConnected || !(unit > 0 && cols > 0 && rows > 0)) return;
  const zoom = zoomOf(parent, win);
  const dpr = win.devicePixelRatio > 0 ? win.devicePixelRatio : 1;
  const px = Math.max(1, Math.round(unit * zoom * dpr)) / dpr;
  const set = (name: string, value: string) => {
    if (svg.getAttribute(name) !== value) svg.setAttribute(name, value);
  };
  // A hair over, in layout units (1/64 px): the zooms are floats, 1.15 times
  // its undoing a hair under 1, and a size a hair short loses its last column.
  const zoomed = Math.abs(zoom - 1) > 1e-3;
  const size = (n: number) => String(zoomed ? Math.ceil(n * px * 64 + 0.5) / 64 : n * px);
  set('width', size(cols));
  set('height', size(rows));
  // Unzoomed, the size holds wherever the piece sits: what joins the page
  // already fitted at this ratio needs no second pass.
  if (zoomed) delete svg.dataset.pxFit;
  else svg.dataset.pxFit = String(dpr);
  if (!zoomed) {
    svg.style.removeProperty('zoom');
    // Only its own nudge goes: a snap the piece's owner made (the pill's) stays.
    if (svg.dataset.pxNudged) svg.style.removeProperty('translate');
    delete svg.dataset.pxNudged;
    return;
  }
  svg.style.setProperty('zoom', String(1 / zoom));
  // Its corner on the device grid too, or every block smears across two pixels.
  snapToDevicePixels(svg);
  svg.dataset.pxNudged = '1';
}

/**
 * Nudges an element by less than a device pixel so its top-left corner lands
 * on the device grid (boxes sized by text end at fractions of a pixel), and
 * its pixel art stays whole blocks. Measures, so call it after layout changes.
 * Moves made by its ancestors' translations (a pulse, a slide-in) are left
 * out of the measure: they pass, and the nudge must fit the box at rest.
 */
export function snapToDevicePixels(el: HTMLElement | SVGElement): void {
  const win = el.ownerDocument.defaultView;
  if (!win) return;
  el.style.removeProperty('translate');
  const box = el.getBoundingClientRect();
  const moved = ancestorTranslation(el, win as Window & typeof globalThis);
  const left = box.left - moved.x;
  const top = box.top - moved.y;
  const dpr = win.devicePixelRatio > 0 ? win.devicePixelRatio : 1;
  const dx = Math.round(left * dpr) / dpr - left;
  const dy = Math.round(top * dpr) / dpr - top;
  if (![dx, dy].every(Number.isFinite) || (Math.abs(dx) < 1e-3 && Math.abs(dy) < 1e-3)) return;
  el.style.setProperty('translate', `${dx.toFixed(3)}px ${dy.toFixed(3)}px`);
}

/**
 * The sum of the translations the element's ancestors apply right now, in
 * screen pixels (the HUD only ever translates). Styles tell them unzoomed:
 * a card rising by 4px inside a panel zoomed for Larger text moves 4.6.
 */
function ancestorTranslation(el: Element, win: Window & typeof globalThis): { x: number; y: number } {
  let x = 0;
  let y = 0;
  for (let a = el.parentElement; a; a = a.parentElement) {
    const style = win.getComputedStyle(a);
    let [dx, dy] = [0, 0];
    if (style.transform && style.transform !== 'none' && win.DOMMatrixReadOnly) {
      const m = new win.DOMMatrixReadOnly(style.transform);
      [dx, dy] = [m.m41, m.m42];
    }
    if (style.translate && style.translate !== 'none') {
      const [tx = '0', ty = '0'] = style.translate.split(/\s+/);
      dx += parseFloat(tx) || 0;
      dy += parseFloat(ty) || 0;
    }
    if ((!dx && !dy) || !a.parentElement) continue;
    // Measured against the element's own zoom: only the zoom round it scales it.
    const zoom = zoomOf(a.parentElement, win);
    x += dx * zoom;
    y += dy * zoom;
  }
  return { x, y };
}

/**
 * Fits the pieces in `root` again where they now sit: a zoomed piece's snap
 * to the device grid holds only until the layout round it moves.
 */
export function refitPixelArt(root: ParentNode): void {
  fitAll(root);
}

/** Fits the pieces in `root`; `added`: only those not yet fitted where they now are. */
function fitAll(root: ParentNode, added = false): void {
  const pieces = [...root.querySelectorAll<SVGSVGElement>(ART)];
  if (root instanceof SVGSVGElement && root.matches(ART)) pieces.push(root);
  for (const svg of pieces) if (!(added && fittedHere(svg))) fitPixelArt(svg);
}

function fittedHere(svg: SVGSVGElement): boolean {
  const win = svg.ownerDocument.defaultView;
  const dpr = win && win.devicePixelRatio > 0 ? win.devicePixelRatio : 1;
  return svg.dataset.pxFit === String(dpr) && !!win && !!svg.parentElement && zoomOf(svg.parentElement, win) === 1;
}

/**
 * Keeps the document's pixel art fitted: pieces that join the page, every
 * piece when the root's classes or style change (Larger text), and when the
 * device pixel ratio changes. Once per document.
 */
export function watchPixelArt(doc: Document): void {
  const win = doc.defaultView;
  if (watched.has(doc) || !win || typeof win.MutationObserver !== 'function') return;
  watched.add(doc);
  // One pass, on the next frame, once the panel round what joined the page
  // has found its place (panels lay out on a frame). Fitting measures, a
  // forced layout per zoomed piece: pieces pixelText fitted as it drew them
  // are skipped, and everything asked for before the frame waits for it.
  let added: Element[] = [];
  let everything = false;
  let frame = 0;
  const fitSoon = (roots: Element[] | 'all'): void => {
    if (roots === 'all') everything = true;
    else added.push(...roots);
    if (frame) return;
    frame = win.requestAnimationFrame(() => {
      frame = 0;
      const [all, roots] = [everything, added];
      [everything, added] = [false, []];
      if (all) fitAll(doc);
      else for (const root of roots) if (root.isConnected) fitAll(root, true);
    });
  };
  const observer = new win.MutationObserver((records) => {
    if (records.some((r) => r.type === 'attributes')) return fitSoon('all');
    const joined = records.flatMap((r) => [...r.addedNodes]).filter((n): n is Element => n instanceof win.Element);
    if (joined.length) fitSoon(joined);
  });
  win.addEventListener('resize', () => fitSoon('all'));
  observer.observe(doc.documentElement, { attributes: true, attributeFilter: ['class', 'style'] });
  observer.observe(doc, { childList: true, subtree: true });
  const onRatio = (): void => {
    fitAll(doc);
    win.matchMedia?.(`(resolution: ${win.devicePixelRatio}dppx)`).addEventListener('change', onRatio, { once: true });
  };
  win.matchMedia?.(`(resolution: ${win.devicePixelRatio}dppx)`).addEventListener('change', onRatio, { once: true });
}
