// Page script for the real strip's reach checks: whether a control is
// wholly in sight, as a player sees it.

/**
 * Each element matching the selector that is not wholly in sight: outside
 * the window, cut by a box that clips it, or not what the page finds at its
 * centre. Larger text zooms the panels, and the strip's engine answers
 * getBoundingClientRect inside CSS zoom divided by it: a probe tells, and
 * each box is scaled back.
 */
export function sightFaults(selector: string): string[] {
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
  for (const e of found) {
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
  return faults;
}
