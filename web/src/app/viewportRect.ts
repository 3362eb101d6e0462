// Where an element sits in the viewport, in page pixels, under CSS zoom
// ("Larger text" zooms the panels). Engines differ here: some answer
// getBoundingClientRect in viewport pixels, others (the strip's web view)
// divide the whole box by the element's own zoom. Which one this engine
// does is measured once per document.

const engineScales = new WeakMap<Document, boolean>();

/** Whether this document's rectangles already include CSS zoom. */
function rectsIncludeZoom(doc: Document): boolean {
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

/** The product of the CSS zoom of an element and its ancestors. */
export function effectiveZoom(el: Element): number {
  const win = el.ownerDocument.defaultView;
  let zoom = 1;
  for (let at: Element | null = el; at; at = at.parentElement) {
    const z = Number.parseFloat(win ? win.getComputedStyle(at).zoom : '');
    if (Number.isFinite(z) && z > 0) zoom *= z;
  }
  return zoom;
}

/** getBoundingClientRect in viewport pixels, whatever the engine does with zoom. */
export function viewportRect(el: Element): DOMRect {
  const r = el.getBoundingClientRect();
  if (rectsIncludeZoom(el.ownerDocument)) return r;
  const z = effectiveZoom(el);
  return z === 1 ? r : new DOMRect(r.x * z, r.y * z, r.width * z, r.height * z);
}
