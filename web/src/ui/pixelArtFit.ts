// Pixel art sized in font pixels (the pixel digits and letters, the bean
// mark) keeps each of its pixels on a whole number of device pixels, under
// whatever zoom shows it: Larger text zooms the panels by 1.15, and a font
// pixel 2.3 device pixels wide drops or doubles columns (an 8 reads as an E,
// a slashed 0 as €). Each piece is sized when it joins the page, and again
// when the page's zoom or its screen's pixel ratio changes.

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
  svg.style.removeProperty('translate');
  if (!zoomed) {
    svg.style.removeProperty('zoom');
    return;
  }
  svg.style.setProperty('zoom', String(1 / zoom));
  // Its corner on the device grid too, or every block smears across two pixels.
  const box = svg.getBoundingClientRect();
  const nudge = (v: number) => Math.round(v * dpr) / dpr - v;
  const [dx, dy] = [nudge(box.left), nudge(box.top)];
  if (Math.abs(dx) > 1e-3 || Math.abs(dy) > 1e-3) svg.style.setProperty('translate', `${dx.toFixed(3)}px ${dy.toFixed(3)}px`);
}

function fitAll(root: ParentNode): void {
  if (root instanceof SVGSVGElement && root.matches(ART)) fitPixelArt(root);
  for (const svg of root.querySelectorAll<SVGSVGElement>(ART)) fitPixelArt(svg);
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
  // What joins the page is fitted at once and again over the next frames,
  // while the panel round it finds its place (panels lay out on a frame).
  const fitSoon = (roots: ParentNode[], frames = 3): void => {
    for (const root of roots) fitAll(root);
    if (frames > 0) win.requestAnimationFrame(() => fitSoon(roots, frames - 1));
  };
  const observer = new win.MutationObserver((records) => {
    if (records.some((r) => r.type === 'attributes')) return fitSoon([doc]);
    const added = records.flatMap((r) => [...r.addedNodes]).filter((n): n is Element => n instanceof win.Element);
    if (added.length) fitSoon(added);
  });
  win.addEventListener('resize', () => fitSoon([doc]));
  observer.observe(doc.documentElement, { attributes: true, attributeFilter: ['class', 'style'] });
  observer.observe(doc, { childList: true, subtree: true });
  const onRatio = (): void => {
    fitAll(doc);
    win.matchMedia?.(`(resolution: ${win.devicePixelRatio}dppx)`).addEventListener('change', onRatio, { once: true });
  };
  win.matchMedia?.(`(resolution: ${win.devicePixelRatio}dppx)`).addEventListener('change', onRatio, { once: true });
}
