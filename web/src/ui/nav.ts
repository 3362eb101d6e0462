// The café menu: five buttons with 12 × 12 pixel icons. It only reports the
// chosen entry and marks the active one; app/ opens and closes the panels.
import { translate } from '../core/i18n';
import { ensureStyle, make, makeButton, setAttr, setClass } from './dom';
import { pixelPath, pixelSvgRoot, type GridRect } from './pixelSvg';
import type { BuildTab } from './shop/rules';

export type NavPanel = 'build' | 'style' | 'codex' | 'wardrobe' | 'settings';
export type NavIcon = 'shop' | 'style' | 'cats' | 'wardrobe' | 'more';

export interface NavItem {
  readonly panel: NavPanel;
  readonly icon: NavIcon;
  readonly label: string;
  readonly aria: string;
}

function item(panel: NavPanel, icon: NavIcon, key: string): NavItem {
  return {
    panel,
    icon,
    get label() {
      return translate(`pocket.nav${key}`);
    },
    get aria() {
      return translate(`pocket.nav${key}Aria`);
    },
  };
}

export const navItems: readonly NavItem[] = [
  item('build', 'shop', 'Shop'),
  item('style', 'style', 'Style'),
  item('codex', 'cats', 'Cats'),
  item('wardrobe', 'wardrobe', 'Wardrobe'),
  item('settings', 'more', 'More'),
];

export const navIconPixels: Readonly<Record<NavIcon, { on: readonly GridRect[]; cut: readonly GridRect[] }>> = {
  shop: {
    on: [
      [2, 2, 8, 5],
      [0, 5, 2, 5],
      [10, 5, 2, 5],
      [2, 7, 8, 3],
      [1, 10, 1, 2],
      [10, 10, 1, 2],
    ],
    cut: [],
  },
  cats: {
    on: [
      [1, 1, 2, 2],
      [9, 1, 2, 2],
      [1, 3, 10, 7],
      [2, 10, 8, 1],
    ],
    cut: [
      [3, 5, 2, 2],
      [7, 5, 2, 2],
    ],
  },
  wardrobe: {
    on: [
      [0, 2, 12, 4],
      [2, 6, 8, 5],
      [3, 1, 6, 1],
    ],
    cut: [[5, 1, 2, 3]],
  },
  style: {
    on: [
      [0, 0, 10, 4],
      [10, 1, 2, 1],
      [11, 2, 1, 4],
      [6, 5, 6, 1],
      [6, 6, 1, 2],
      [5, 8, 3, 4],
    ],
    cut: [[1, 1, 8, 2]],
  },
  more: {
    on: [
      [5, 0, 2, 2],
      [5, 10, 2, 2],
      [0, 5, 2, 2],
      [10, 5, 2, 2],
      [2, 2, 8, 8],
      [1, 1, 2, 2],
      [9, 1, 2, 2],
      [1, 9, 2, 2],
      [9, 9, 2, 2],
    ],
    cut: [[5, 5, 2, 2]],
  },
};

// The icon built as elements (our own constant drawing, never outside text).
function iconElement(doc: Document, icon: NavIcon, size = 24): SVGSVGElement {
  const svg = pixelSvgRoot(doc, 12, 12, 'sv-nav__icon', [size, size]);
  const px = navIconPixels[icon];
  // The cut-outs are drawn over the ink, in the button's own colour.
  svg.append(pixelPath(doc, px.on, 'on'), pixelPath(doc, px.cut, 'cut'));
  return svg;
}

export interface NavBar {
  el: HTMLElement;
  button(panel: string): HTMLButtonElement | null;
  setActive(panel: string | null): void;
}

const NAV_CSS = `
.sv-nav { display: flex; justify-content: flex-end; margin-top: 4px; pointer-events: auto; }
/* One column per button, all as wide as the widest label needs (at least 60 px); a narrow row narrows them alike
   where their words allow, and a longer word ("Garde-robe" in a 408 px strip) keeps its whole width. */
.sv-nav__row { display: grid; grid-auto-flow: column; grid-auto-columns: minmax(min-content, 1fr); gap: 2px; padding: 2px; background: var(--surface); border: 2px solid var(--outline);
  max-width: calc(100vw - 16px); box-sizing: border-box;
  clip-path: polygon(0 2px, 2px 2px, 2px 0, calc(100% - 2px) 0, calc(100% - 2px) 2px, 100% 2px, 100% calc(100% - 2px), calc(100% - 2px) calc(100% - 2px), calc(100% - 2px) 100%, 2px 100%, 2px calc(100% - 2px), 0 calc(100% - 2px)); }
.sv-nav__btn { --sv-nav-bg: var(--surface); min-width: 60px; min-height: 42px; display: flex; flex-direction: column;
  align-items: center; justify-content: center; gap: 1px; padding: 2px; border: 2px solid transparent; border-radius: 0;
  background: var(--sv-nav-bg); color: var(--on-surface); font: 500 13px/14px var(--font-pixel); cursor: pointer; }
.sv-nav__label { white-space: nowrap; }
.sv-nav__icon { width: 24px; height: 24px; display: block; }
.sv-nav__icon .on { fill: currentColor; }
.sv-nav__icon .cut { fill: var(--sv-nav-bg); }
.sv-nav__btn[data-panel="build"] .sv-nav__icon .on { fill: var(--primary); }
.sv-nav__btn:hover { --sv-nav-bg: var(--surface-alt); }
.sv-nav__btn.is-active { --sv-nav-bg: var(--surface-sunk); border-color: var(--outline); box-shadow: inset 0 -2px 0 var(--primary); }
.sv-nav__btn:focus-visible { outline: 2px solid var(--primary); outline-offset: -4px; }
.sv-nav__btn:active { transform: translateY(1px); }
:root.sv-calm .sv-nav__btn:active { transform: none; }
@media (prefers-reduced-motion: reduce) { .sv-nav__btn:active { transform: none; } }
:root.sv-large-text .sv-nav__row { zoom: var(--sv-text-scale, 1); max-width: calc((100vw - 16px) / var(--sv-text-scale, 1)); }
/* Zoomed, five buttons at their plain 60 px would run past the row (and a narrow window's edge): only the words hold them. */
:root.sv-large-text .sv-nav__btn { min-width: 0; }
`;

export function createNavBar(onSelect: (panel: NavPanel) => void, doc: Document = document): NavBar {
  ensureStyle(doc, 'sv-nav-style', NAV_CSS);
  const el = make(doc, 'nav', 'sv-nav');
  el.setAttribute('aria-label', translate('pocket.navAria'));
  const row = make(doc, 'div', 'sv-nav__row');
  el.appendChild(row);
  const buttons = new Map<string, HTMLButtonElement>();
  for (const entry of navItems) {
    const b = makeButton(doc, 'sv-nav__btn');
    b.dataset.panel = entry.panel;
    b.setAttribute('aria-label', entry.aria);
    b.title = entry.aria;
    b.setAttribute('aria-pressed', 'false');
    b.appendChild(iconElement(doc, entry.icon));
    b.appendChild(make(doc, 'span', 'sv-nav__label', entry.label));
    b.addEventListener('click', (event) => {
      event.stopPropagation();
      onSelect(entry.panel);
    });
    buttons.set(entry.panel, b);
    row.appendChild(b);
  }
  return {
    el,
    button: (panel) => buttons.get(panel) ?? null,
    setActive(panel) {
      for (const [id, b] of buttons) {
        const on = id === panel;
        setAttr(b, 'aria-pressed', on ? 'true' : 'false');
        setClass(b, 'is-active', on);
      }
    },
  };
}

/** Which menu entry shows as active for the open panels; the build menu's wardrobe and More tabs have entries of their own. */
export function activeNavPanel(open: { style: boolean; codex: boolean; build: boolean }, buildTab: BuildTab): NavPanel | null {
  if (open.codex) return 'codex';
  if (open.style) return 'style';
  if (open.build) return buildTab === 'wardrobe' ? 'wardrobe' : buildTab === 'more' ? 'settings' : 'build';
  return null;
}
