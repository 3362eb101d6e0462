// Page script for the real strip's reach checks: whether a control is
// wholly in sight, as a player sees it.

/**
 * Each element matching the selector that is not wholly in sight: outside
 * the window, cut by a box that clips it, or not what the page finds at its
 * centre. Larger text zooms the panels, and the strip's engine answers
 * getBoundingClientRect inside CSS zoom divided by it: a probe tells, and
 * each box is scaled back. With `scrollTo`, each is first scrolled into view
 * as a player scrolls a panel to it (a card below the fold is in reach, a
 * card taller than the box that scrolls it never is), and every box scrolled
 * is put back afterwards.
 */
export function sightFaults(selector: string, scrollTo = false): string[] {
  const probe = document.createElement('div');
  probe.style.cssText = 'position:absolute;left:0;top:0;zoom:2;visibility:hidden';
  probe.innerHTML = '<div style="width:10px;height:10px"></div>';
  document.body.append(probe);
  const divides = (probe.firstElementChild as HTMLElement).getBoundingClientRect().width < 15;
  probe.remove();
  const box = (e: Element) => {
    let zoom = 1;
    for (let a: Element | null = e; a && divides; a = a.parentElement) zoom *= Number.parseFloat(getComputedStyle(a).zoom) || 1;
    const r = e.getBoundingClientRect();
    return { left: r.left * zoom, top: r.top * zoom, right: r.right * zoom, bottom: r.bottom * zoom };
  };
  const found = [...document.querySelectorAll<HTMLElement>(selector)];
  if (found.length === 0) return [`nothing matches ${selector}`];
  const faults: string[] = [];
  const scrolled = new Map<Element, [number, number]>();
  for (const e of found) {
    // Each box that scrolls it, nearest first, brings it in from its start (a row that snaps to its cards' starts stops
    // there); the page itself is left where it is.
    for (let a = e.parentElement; scrollTo && a && a !== document.body; a = a.parentElement) {
      const style = getComputedStyle(a);
      if (!/auto|scroll/.test(style.overflowX + style.overflowY)) continue;
      if (!scrolled.has(a)) scrolled.set(a, [a.scrollLeft, a.scrollTop]);
      // The zoom's scale comes from a size rounded to whole pixels, off by a pixel or so over a long scroll: a second
      // step takes up what the first left.
      for (let step = 0; step < 2; step++) {
        const [c, r] = [box(a), box(e)];
        const [kx, ky] = [a.offsetWidth / (c.right - c.left || 1), a.offsetHeight / (c.bottom - c.top || 1)];
        if (r.left < c.left || r.right > c.right) a.scrollLeft += (r.left - c.left) * kx - a.clientLeft;
        if (r.top < c.top || r.bottom > c.bottom) a.scrollTop += (r.top - c.top) * ky - a.clientTop;
      }
    }
    const r = box(e);
    const name = `${selector} "${(e.getAttribute('aria-label') ?? e.textContent ?? '').trim().slice(0, 30)}"`;
    const span = (b: { left: number; top: number; right: number; bottom: number }) =>
      `${b.left.toFixed(1)},${b.top.toFixed(1)}–${b.right.toFixed(1)},${b.bottom.toFixed(1)}`;
    if (r.right - r.left < 1 || r.bottom - r.top < 1) {
      faults.push(`${name} not shown`);
      continue;
    }
    if (r.top < -0.5 || r.left < -0.5 || r.bottom > innerHeight + 0.5 || r.right > innerWidth + 0.5)
      faults.push(`${name} outside the window`);
    for (let a = e.parentElement; a && a !== document.body; a = a.parentElement) {
      const style = getComputedStyle(a);
      if (style.overflowX === 'visible' && style.overflowY === 'visible') continue;
      const c = box(a);
      // A pixel of slack: a row scrolled to its end may stop a zoomed fraction short of its last tab's edge.
      if (r.top < c.top - 1 || r.bottom > c.bottom + 1 || r.left < c.left - 1 || r.right > c.right + 1)
        faults.push(`${name} at ${span(r)} cut by .${a.classList[0] ?? a.tagName} at ${span(c)}`);
    }
    const hit = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    if (!hit || !(hit === e || e.contains(hit))) faults.push(`${name} covered by ${hit?.className ?? 'nothing'}`);
  }
  for (const [a, [left, top]] of scrolled) {
    a.scrollLeft = left;
    a.scrollTop = top;
  }
  return faults;
}
