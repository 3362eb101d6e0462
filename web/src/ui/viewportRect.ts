// Where an element sits in the viewport, in page pixels, under CSS zoom
// ("Larger text" zooms the panels). Engines differ here: some answer
// getBoundingClientRect in viewport pixels, others (the strip's web view)
// divide the whole box by the element's own zoom. Which one this engine
// does is measured once per document.

const engineScales = new WeakMap<Document, boolean>();

/** Whether this document's rectangles already include CSS zoom. */
export function rectsIncludeZoom(doc: Document): boolean {
  const known = engineScales.get(doc);
  if (known !== undefined) return known;
  const probe = doc.createElement('div');
  probe.style.cssText = 'position:absolute;left:0;top:0;zoom:2;visibility:hidden;pointer-events:none';
  const inner = doc.createElement('div');
  inner.style.cssText = 'width:10px;height:10px';
  probe.appendChild(inner);
  (doc.body ?? doc.documentElement).appendChild(probe);
  const width = inner.getBoundingClientRect().width;
  probe.remove();
  // Before layout (no width at all) nothing is known yet: ask again later.
  if (!(width > 0)) return true;
  const includes = width > 15;
  engineScales.set(doc, includes);
  return includes;
}

/** An element's own CSS zoom, from its computed style (1 where it has none). */
export function ownZoom(style: CSSStyleDeclaration): number {
  const z = Number.parseFloat(style.zoom);
  return Number.isFinite(z) && z > 0 ? z : 1;
}

/** The product of the CSS zoom of an element and its ancestors. */
export function effectiveZoom(el: Element): number {
  const win = el.ownerDocument.defaultView;
  if (!win) return 1;
  let zoom = 1;
  for (let at: Element | null = el; at; at = at.parentElement) zoom *= ownZoom(win.getComputedStyle(at));
  return zoom;
}

/** A getBoundingClientRect answer scaled by an element's effective zoom. */
export function scaleRect(r: DOMRect, zoom: number): DOMRect {
  return zoom === 1 ? r : new DOMRect(r.x * zoom, r.y * zoom, r.width * zoom, r.height * zoom);
}

/** getBoundingClientRect in viewport pixels, whatever the engine does with zoom. */
export function viewportRect(el: Element): DOMRect {
  const r = el.getBoundingClientRect();
  return rectsIncludeZoom(el.ownerDocument) ? r : scaleRect(r, effectiveZoom(el));
}

/**
 * How many of getBoundingClientRect's pixels one of the element's own CSS
 * pixels takes: its effective zoom where rectangles include zoom, else 1.
 * A zoomed panel sizes and moves itself in its own pixels.
 */
export function ownPixels(el: Element): number {
  return rectsIncludeZoom(el.ownerDocument) ? effectiveZoom(el) : 1;
}
