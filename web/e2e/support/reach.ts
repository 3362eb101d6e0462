// What a player with a mouse can reach in an open panel, checked in the page:
// every button, input, select and link the panel draws is scrolled into view
// the way a player can (only scrollers the player can scroll, inside the
// panel), then must lie wholly inside the window, the panel and every box
// that clips it (in the strip, also inside the window's drawn and clickable
// mask), and be what the page finds under its centre. And whether a
// panel rebuilds parts of itself while nobody touches anything.

/**
 * Page script: arguments[0] is the panel's selector, arguments[1] an optional
 * selector of the part to check (the panel when absent). Answers
 * { count, faults } or { missing: true }.
 */
export const REACH_SCRIPT = `
const panel = document.querySelector(arguments[0]);
if (!panel) return { missing: true, count: 0, faults: [] };
const part = arguments[1] ? panel.querySelector(arguments[1]) : panel;
if (!part) return { missing: true, count: 0, faults: [] };
const name = (el) => {
  const text = (el.getAttribute('aria-label') || el.textContent || el.value || '').trim().replace(/\\s+/g, ' ').slice(0, 40);
  const cls = (el.getAttribute('class') || '').split(' ')[0];
  return el.tagName.toLowerCase() + (cls ? '.' + cls : '') + (text ? ' "' + text + '"' : '');
};
const rectText = (r) => '[' + [r.left, r.top, r.right, r.bottom].map((v) => Math.round(v)).join(',') + ']';
const scrolls = (style, axis) => /auto|scroll/.test(axis === 'y' ? style.overflowY : style.overflowX);
const clips = (style) => style.overflowX !== 'visible' || style.overflowY !== 'visible';
// The box a scroller shows its content in, in page pixels.
const inner = (el) => {
  const r = el.getBoundingClientRect();
  const left = r.left + el.clientLeft;
  const top = r.top + el.clientTop;
  return { left, top, right: left + el.clientWidth, bottom: top + el.clientHeight };
};
const ancestors = (el) => {
  const out = [];
  for (let a = el.parentElement; a && a !== panel.parentElement; a = a.parentElement) out.push(a);
  return out;
};
// Scrolls each scroller the player can scroll, innermost first, so the control shows in it.
const scrollIntoPanel = (el) => {
  for (const a of ancestors(el)) {
    const style = getComputedStyle(a);
    const box = inner(a);
    const r = el.getBoundingClientRect();
    if (scrolls(style, 'y') && a.scrollHeight > a.clientHeight) {
      if (r.top < box.top) a.scrollTop -= box.top - r.top;
      else if (r.bottom > box.bottom) a.scrollTop += Math.min(r.bottom - box.bottom, r.top - box.top);
    }
    if (scrolls(style, 'x') && a.scrollWidth > a.clientWidth) {
      if (r.left < box.left) a.scrollLeft -= box.left - r.left;
      else if (r.right > box.right) a.scrollLeft += Math.min(r.right - box.right, r.left - box.left);
    }
  }
};
const shown = (el) => {
  if (el.getClientRects().length === 0) return false;
  const style = getComputedStyle(el);
  return style.visibility !== 'hidden' && style.display !== 'none';
};
// A check box or radio drawn by its label stands in for it.
const target = (el) => {
  if (el.tagName === 'INPUT' && /checkbox|radio/.test(el.type)) {
    const r = el.getBoundingClientRect();
    const label = el.closest('label');
    if (label && (r.width < 4 || r.height < 4 || getComputedStyle(el).opacity === '0')) return label;
  }
  return el;
};
// In the strip, the window catches the mouse and draws only where the page's
// last mask says: a control outside it shows the desktop or lets clicks through.
const mask = window.__sorvaneStrip?.sender?.current ?? null;
const dpr = window.devicePixelRatio > 0 ? window.devicePixelRatio : 1;
const inRects = (rects, x, y) => rects.some((m) => x >= m.x && x <= m.x + m.w && y >= m.y && y <= m.y + m.h);
const maskFaults = (r) => {
  if (!mask) return [];
  const why = [];
  const inset = Math.min(2, r.width / 4, r.height / 4);
  const corners = [[r.left + inset, r.top + inset], [r.right - inset, r.top + inset], [r.left + inset, r.bottom - inset], [r.right - inset, r.bottom - inset]];
  const cut = corners.filter(([x, y]) => !inRects(mask.shape ?? mask.rects, x * dpr, y * dpr));
  if (cut.length) why.push('is cut from the drawn window at ' + cut.map(([x, y]) => Math.round(x) + ',' + Math.round(y)).join(' '));
  if (!inRects(mask.rects, (r.left + r.width / 2) * dpr, (r.top + r.height / 2) * dpr)) why.push('lets a click at its centre through to the desktop');
  return why;
};
const controls = [...part.querySelectorAll('button, input:not([type=hidden]), select, textarea, a[href]')].filter(shown);
const faults = [];
const pageBox = { left: 0, top: 0, right: innerWidth, bottom: innerHeight };
for (const control of controls) {
  const el = target(control);
  scrollIntoPanel(el);
  const r = el.getBoundingClientRect();
  const why = [];
  if (r.width < 1 || r.height < 1) why.push('has no size');
  const boxes = [['the window', pageBox], ['its panel', panel.getBoundingClientRect()]];
  for (const a of ancestors(el)) if (a !== panel && clips(getComputedStyle(a))) boxes.push(['a clipping box ' + name(a), inner(a)]);
  for (const [what, b] of boxes) {
    if (r.left < b.left - 1 || r.top < b.top - 1 || r.right > b.right + 1 || r.bottom > b.bottom + 1)
      why.push('lies outside ' + what + ' ' + rectText(b));
  }
  if (!why.length) why.push(...maskFaults(r));
  if (!why.length) {
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    if (!hit || (hit !== el && !el.contains(hit) && !(el !== control && control.contains(hit))))
      why.push('is covered by ' + (hit ? name(hit) : 'nothing'));
  }
  if (why.length) faults.push(name(control) + ' at ' + rectText(r) + ' ' + why.join('; '));
}
// Clear corners: a dialog that paints a scrim over the whole window darkens the desktop round the strip.
if (mask) {
  const w = innerWidth * dpr;
  const h = innerHeight * dpr;
  const corners = [[2, 2], [w - 3, 2], [2, h - 3], [w - 3, h - 3]];
  if (corners.every(([x, y]) => inRects(mask.shape ?? mask.rects, x, y))) faults.push('the window is drawn to all four corners, over the desktop');
}
return { missing: false, count: controls.length, faults };
`;

/** Page script: starts counting the element nodes removed under the panel arguments[0]. */
export const WATCH_SCRIPT = `
const panel = document.querySelector(arguments[0]);
if (!panel) return false;
window.__reachRemoved = [];
window.__reachWatch?.disconnect();
window.__reachWatch = new MutationObserver((records) => {
  for (const r of records)
    for (const n of r.removedNodes)
      if (n.nodeType === 1) window.__reachRemoved.push(n.tagName.toLowerCase() + '.' + (n.getAttribute('class') || '').split(' ')[0]);
});
window.__reachWatch.observe(panel, { childList: true, subtree: true });
return true;
`;

/** Page script: stops counting and answers the removed nodes' names. */
export const WATCHED_SCRIPT = `
window.__reachWatch?.disconnect();
window.__reachWatch = null;
return window.__reachRemoved || [];
`;
