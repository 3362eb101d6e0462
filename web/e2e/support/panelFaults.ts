// Page script for the browser pages' reach checks: what keeps a player from
// an open panel's controls, and from the navigation bar beside it.

/** What is wrong with the open panel: parts outside the window, and controls another element covers. */
export function panelFaults(wrapSelector: string): string[] {
  const faults: string[] = [];
  const wrap = document.querySelector<HTMLElement>(wrapSelector);
  if (!wrap) return [`${wrapSelector} is not open`];
  const inside = (r: DOMRect) => r.left >= -0.5 && r.top >= -0.5 && r.right <= innerWidth + 0.5 && r.bottom <= innerHeight + 0.5;
  const describe = (e: Element) =>
    `${e.tagName.toLowerCase()}.${[...e.classList].join('.')} "${(e.getAttribute('aria-label') ?? e.textContent ?? '').trim().slice(0, 24)}"`;
  const panelBox = wrap.getBoundingClientRect();
  if (!inside(panelBox)) faults.push(`panel at ${JSON.stringify(panelBox.toJSON())}`);
  const controls = wrap.querySelectorAll<HTMLElement>('button, input, select, textarea, [role="tab"], a[href]');
  for (const control of controls) {
    if (!control.checkVisibility({ visibilityProperty: true, opacityProperty: true })) continue;
    control.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    const r = control.getBoundingClientRect();
    if (r.width === 0 || r.height === 0) continue;
    if (!inside(r)) {
      faults.push(`${describe(control)} outside the window at ${Math.round(r.left)},${Math.round(r.top)}`);
      continue;
    }
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    if (!hit || !(control === hit || control.contains(hit) || hit.contains(control)))
      faults.push(`${describe(control)} covered by ${hit ? describe(hit) : 'nothing'}`);
  }
  return faults;
}

/**
 * Navigation buttons that are hidden, not wholly inside the window, or that
 * another element covers at their centre. Larger text zooms the bar, and
 * some engines answer getBoundingClientRect inside CSS zoom divided by it: a
 * probe tells, and each box is scaled back.
 */
export function navFaults(): string[] {
  const probe = document.createElement('div');
  probe.style.cssText = 'position:absolute;left:0;top:0;zoom:2;visibility:hidden';
  probe.innerHTML = '<div style="width:10px;height:10px"></div>';
  document.body.append(probe);
  const divides = (probe.firstElementChild as HTMLElement).getBoundingClientRect().width < 15;
  probe.remove();
  const faults: string[] = [];
  const buttons = [...document.querySelectorAll<HTMLElement>('.sv-nav button')];
  if (buttons.length === 0) return ['no navigation bar'];
  for (const b of buttons) {
    let zoom = 1;
    for (let a: HTMLElement | null = b; a && divides; a = a.parentElement)
      zoom *= Number.parseFloat(getComputedStyle(a).zoom) || 1;
    const raw = b.getBoundingClientRect();
    const r = { left: raw.left * zoom, top: raw.top * zoom, width: raw.width * zoom, height: raw.height * zoom };
    const label = (b.getAttribute('aria-label') ?? b.textContent ?? '').trim();
    if (r.width === 0 || r.top + r.height > innerHeight || r.top < 0) {
      faults.push(`${label} off screen`);
      continue;
    }
    if (r.left < -0.5 || r.left + r.width > innerWidth + 0.5) {
      faults.push(`${label} from ${Math.round(r.left)} to ${Math.round(r.left + r.width)} across a window ${innerWidth} wide`);
      continue;
    }
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    const what = hit ? `${hit.tagName.toLowerCase()}${hit.id ? `#${hit.id}` : ''}.${[...hit.classList].join('.')}` : 'nothing';
    if (!hit || !(hit === b || b.contains(hit))) faults.push(`${label} covered by ${what}`);
  }
  return faults;
}
