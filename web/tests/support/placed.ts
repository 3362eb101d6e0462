/** An element with a fixed page rectangle (happy-dom lays nothing out). */
export function placed(
  html: string,
  rect: { x: number; y: number; w: number; h: number },
  parent: Element = document.body,
): HTMLElement {
  const wrap = document.createElement('div');
  wrap.innerHTML = html;
  const el = wrap.firstElementChild as HTMLElement;
  parent.append(el);
  el.getBoundingClientRect = () => new DOMRect(rect.x, rect.y, rect.w, rect.h);
  return el;
}
