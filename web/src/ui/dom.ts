// Small element helpers the HUD and its panels share. Texts always go in as
// plain text; the writers touch the page only when a value really changes,
// because the peek bar redraws up to once per animation frame.

/** Adds a style sheet under a fixed id, once per document. */
export function ensureStyle(doc: Document, id: string, css: string): void {
  if (doc.getElementById(id)) return;
  const style = doc.createElement('style');
  style.id = id;
  style.textContent = css;
  (doc.head ?? doc.documentElement).appendChild(style);
}

export interface ElementProps {
  className?: string;
  text?: string;
  attrs?: Record<string, string>;
}

/** The client's one element builder: tag, class name, plain text, attributes. */
export function el<K extends keyof HTMLElementTagNameMap>(
  doc: Document,
  tag: K,
  props: ElementProps = {},
): HTMLElementTagNameMap[K] {
  const node = doc.createElement(tag);
  if (props.className) node.className = props.className;
  if (props.text !== undefined) node.textContent = props.text;
  for (const [k, v] of Object.entries(props.attrs ?? {})) node.setAttribute(k, v);
  return node;
}

/** Shorthand of `el` for the common class-and-text case. */
export function make<K extends keyof HTMLElementTagNameMap>(
  doc: Document,
  tag: K,
  className?: string,
  text?: string,
): HTMLElementTagNameMap[K] {
  return el(doc, tag, { className: className ?? '', ...(text !== undefined ? { text } : {}) });
}

/**
 * A panel's outer wrap holding its labelled dialog box (focusable, so focus
 * can rest on the panel itself); the caller fills the box and places the wrap.
 */
export function dialogPanel(
  doc: Document,
  o: { wrap: string; panel: string; label: string; tag?: 'div' | 'section' },
): { wrap: HTMLDivElement; panel: HTMLElement } {
  const wrap = make(doc, 'div', o.wrap);
  wrap.setAttribute('data-hit-solid', '');
  const panel = make(doc, o.tag ?? 'section', o.panel);
  panel.setAttribute('role', 'dialog');
  panel.setAttribute('aria-label', o.label);
  panel.tabIndex = -1;
  wrap.appendChild(panel);
  return { wrap, panel };
}

/** A plain button (never a form submit). */
export function makeButton(doc: Document, className: string, text?: string): HTMLButtonElement {
  return el(doc, 'button', { className, ...(text !== undefined ? { text } : {}), attrs: { type: 'button' } });
}

/** A dialog button; the primary one carries "sv-primary". */
export function button(doc: Document, text: string, primary = false): HTMLButtonElement {
  return makeButton(doc, primary ? 'sv-primary' : '', text);
}

export function setText(node: Element, text: string): void {
  if (node.textContent !== text) node.textContent = text;
}

export function setAttr(node: Element, name: string, value: string | null): void {
  if (value === null) {
    if (node.hasAttribute(name)) node.removeAttribute(name);
  } else if (node.getAttribute(name) !== value) {
    node.setAttribute(name, value);
  }
}

export function setHidden(node: HTMLElement, hidden: boolean): void {
  if (node.hidden !== hidden) node.hidden = hidden;
}

export function setClass(node: Element, name: string, on: boolean): void {
  if (node.classList.contains(name) !== on) node.classList.toggle(name, on);
}

/** Focus without scrolling the strip page. */
export function focusQuietly(node: HTMLElement | null | undefined): void {
  try {
    node?.focus({ preventScroll: true });
  } catch {
    node?.focus();
  }
}

/** Scrolls `box` by the least that shows `part` whole in it (or from its top when it is the taller). */
export function scrollToShow(box: HTMLElement, part: HTMLElement): void {
  const [b, a] = [box, part].map((e) => e.getBoundingClientRect()) as [DOMRect, DOMRect];
  const by = Math.min(a.bottom + 2 - b.bottom, a.top - b.top);
  // The boxes may be in zoomed page pixels (Larger text); the scroll is in the box's own.
  if (by > 0 && b.height > 0) box.scrollTop += (by * box.offsetHeight) / b.height;
}

/** Whether the device has no hover ability (a touch screen). */
export function noHover(win: Window | null | undefined = globalThis.window): boolean {
  try {
    return !!win && typeof win.matchMedia === 'function' && win.matchMedia('(hover: none)').matches;
  } catch {
    return false;
  }
}

export function prefersReducedMotion(win: Window | null | undefined = globalThis.window): boolean {
  try {
    return !!win && typeof win.matchMedia === 'function' && win.matchMedia('(prefers-reduced-motion: reduce)').matches;
  } catch {
    return false;
  }
}

/** The notched 2-px corners the pixel panels share. */
export const NOTCH_2 =
  'polygon(0 2px, 2px 2px, 2px 0, calc(100% - 2px) 0, calc(100% - 2px) 2px, 100% 2px, 100% calc(100% - 2px), calc(100% - 2px) calc(100% - 2px), calc(100% - 2px) 100%, 2px 100%, 2px calc(100% - 2px), 0 calc(100% - 2px))';
