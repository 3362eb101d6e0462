// The small dark name plate above a hovered cat, shared by every actor of a
// page. A page element outside the canvas, shown after a short delay and kept
// inside the page.

export interface PagePoint {
  x: number;
  y: number;
}
export type TooltipAnchor = () => PagePoint;

const STYLE_ID = 'sv-tooltip-style';
export const TOOLTIP_DELAY_MS = 400;

// Hard 2 × 2 corner notches so the plate reads as pixel art. It stays in
// front of the café but behind panels (14 and up) and their dim layer (13).
const CSS = `.sv-tooltip{position:fixed;left:0;top:0;transform:translate(0,0);z-index:12;pointer-events:none;box-sizing:border-box;
padding:var(--space-xs,4px) calc(var(--space-xs,4px) + 2px);background:#2A2024;color:#FBF1D3;
font-family:var(--font-body,Nunito, system-ui, sans-serif);font-size:calc(12px * var(--sv-text-scale,1));font-weight:700;line-height:1.35;white-space:nowrap;
clip-path:polygon(0 2px,2px 2px,2px 0,calc(100% - 2px) 0,calc(100% - 2px) 2px,100% 2px,100% calc(100% - 2px),calc(100% - 2px) calc(100% - 2px),calc(100% - 2px) 100%,2px 100%,2px calc(100% - 2px),0 calc(100% - 2px));
visibility:hidden}
.sv-tooltip.is-visible{visibility:visible}`;

function installStyle(doc: Document): void {
  if (doc.getElementById(STYLE_ID)) return;
  const style = doc.createElement('style');
  style.id = STYLE_ID;
  style.textContent = CSS;
  doc.head.appendChild(style);
}

export class Tooltip {
  readonly element: HTMLDivElement;
  private readonly delay: number;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private visible = false;
  private anchor: TooltipAnchor | null = null;

  constructor(host?: HTMLElement, delay = TOOLTIP_DELAY_MS) {
    const parent = host ?? document.body;
    const doc = parent.ownerDocument;
    installStyle(doc);
    this.delay = delay;
    this.element = doc.createElement('div');
    this.element.className = 'sv-tooltip';
    this.element.setAttribute('role', 'tooltip');
    parent.appendChild(this.element);
  }

  get isVisible(): boolean {
    return this.visible;
  }
  get isPending(): boolean {
    return this.timer !== null;
  }

  showSoon(text: string, anchor: TooltipAnchor): void {
    if (this.element.textContent !== text) this.element.textContent = text;
    this.anchor = anchor;
    if (this.visible) {
      this.reposition();
      return;
    }
    if (this.timer !== null) return;
    this.timer = setTimeout(() => {
      this.timer = null;
      this.visible = true;
      this.element.classList.add('is-visible');
      this.reposition();
    }, this.delay);
  }

  hide(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    this.visible = false;
    this.element.classList.remove('is-visible');
  }

  reposition(): void {
    if (!this.visible || !this.anchor) return;
    const p = this.anchor();
    const rect = this.element.getBoundingClientRect();
    const w = rect.width;
    const h = rect.height;
    const doc = this.element.ownerDocument;
    const W = doc.documentElement.clientWidth || doc.defaultView?.innerWidth || 0;
    const left = Math.round(Math.min(Math.max(0, p.x - w / 2), Math.max(0, W - w)));
    const top = Math.round(Math.max(0, p.y - h - 2));
    this.element.style.transform = `translate(${left}px, ${top}px)`;
  }

  destroy(): void {
    this.hide();
    this.element.remove();
  }
}
