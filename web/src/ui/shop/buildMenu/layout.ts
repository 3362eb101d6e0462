// Sizes the build menu to the page: on the desktop, as large as the space
// above the room allows (lifted over the navigation bar when it must); as a
// bottom sheet, to its target height, with the card rows that fit, telling
// the page its height.
import { setClass } from '../../dom';
import { refitPixelArt } from '../../pixelArtFit';
import { isCoarsePointer } from '../../modalStack';
import { fieldForPlaceholder, growForWords } from '../../wordRoom';
import { besideNav } from '../../cafeDrop';
import { ownPixels } from '../../viewportRect';
import type { MovableDrawer } from './frame';
import { desktopSizing, PLAIN_DRAWER_H, sheetRows, sheetTargetHeight } from './frameRules';
import { isUtilityTab, type BuildTab } from '../rules';

export interface BuildMenuLayoutParts {
  win: Window & typeof globalThis;
  host: HTMLElement;
  wrap: HTMLElement;
  panel: HTMLElement;
  body: HTMLElement;
  tools: HTMLElement;
  grid: HTMLElement;
  /** The tab row, which scrolls sideways on a sheet too narrow for it. */
  tabRow: HTMLElement;
  sheet: boolean;
  /** The build menu's own state, read at each layout. */
  peek(): boolean;
  filterOpen(): boolean;
  /** Whether the footer's hint line shows the standing hint: no message, no placement. */
  standingHint(): boolean;
  /** Whether the footer holds more than the standing hint and Undo: a message, a placement or a selection. */
  footerInUse(): boolean;
  tab(): BuildTab;
  movable(): MovableDrawer | null;
  destroyed(): boolean;
  /** Runs after every layout. */
  afterLayout(): void;
  /** Told, on the desktop, whether the drawer is tight after each layout. */
  onTight(tight: boolean): void;
}

export class BuildMenuLayout {
  private overlap = 0;
  private lastSheetHeight = -1;
  private tabRowKey = '';
  private cardsAt = '';
  private frame = 0;
  private readonly offs: (() => void)[] = [];

  /** Lays out again when the window, (as a sheet) the panel or (as a drawer) its rows change size. */
  constructor(private readonly p: BuildMenuLayoutParts) {
    const { win } = p;
    const onResize = () => {
      if (!p.sheet && this.overlap) {
        this.overlap = 0;
        p.wrap.style.bottom = '';
      }
      this.now();
    };
    win.addEventListener('resize', onResize);
    this.offs.push(() => win.removeEventListener('resize', onResize));
    const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(() => this.soon()) : null;
    observer?.observe(p.host);
    if (p.sheet) observer?.observe(p.panel);
    // The body gets what the other rows leave: lay out again when one of them
    // changes height (a header that wraps, a footer that appears, a late font).
    else for (const part of p.panel.children) if (part !== p.body) observer?.observe(part);
    this.offs.push(() => observer?.disconnect());
  }

  soon(): void {
    if (this.frame || this.p.destroyed()) return;
    this.frame = this.p.win.requestAnimationFrame(() => {
      this.frame = 0;
      this.now();
    });
  }

  now(): void {
    if (this.p.destroyed()) return;
    if (this.p.sheet) this.layoutSheet();
    else this.layoutDesktop();
    this.wholeWords();
    if (this.p.sheet) fitSheetChips(this.p.grid);
    // Compact mode and Larger text change the tabs' widths, and a tight drawer folds the row away and back:
    // the current one is shown again, from a whole tab.
    const { tabRow } = this.p;
    const rowKey = `${tabRow.scrollWidth}x${tabRow.clientWidth}`;
    if (rowKey !== this.tabRowKey) {
      this.tabRowKey = rowKey;
      scrollTabIntoView(tabRow, tabRow.querySelector<HTMLElement>(`[data-tab="${this.p.tab()}"]`) ?? undefined);
    }
    this.updateHasMore();
    this.refitCards();
    this.p.afterLayout();
  }

  /**
   * The cards moved by a fraction of a pixel (a second row of search tools,
   * a header that wraps): their zoomed pixel numbers snap to the device grid again.
   */
  private refitCards(): void {
    const { grid, body } = this.p;
    const at = body.getBoundingClientRect();
    const key = `${at.left}x${at.top}`;
    if (key === this.cardsAt) return;
    this.cardsAt = key;
    refitPixelArt(grid);
  }

  /** The sheet's card rows, as last laid out. */
  sheetRowCount(): number {
    return Number(this.p.wrap.style.getPropertyValue('--sv-rows')) || 1;
  }

  /** Marks a sheet's grid and tab row that scroll on to the right. */
  updateHasMore(): void {
    const { sheet, grid, tabRow } = this.p;
    if (!sheet) return;
    for (const row of [grid, tabRow]) setClass(row, 'has-more', row.scrollWidth - row.scrollLeft - row.clientWidth > 2);
  }

  destroy(): void {
    if (this.frame) this.p.win.cancelAnimationFrame(this.frame);
    for (const off of this.offs.splice(0)) off();
  }

  /** The height of the panel around its body: padding, borders, gaps and the other visible rows. */
  private otherHeight(): number {
    const { win, panel, body, tools, sheet } = this.p;
    const style = win.getComputedStyle(panel);
    const pad =
      parseFloat(style.paddingTop) +
      parseFloat(style.paddingBottom) +
      parseFloat(style.borderTopWidth) +
      parseFloat(style.borderBottomWidth);
    const gap = parseFloat(style.rowGap) || 0;
    const visible = [...panel.children].filter(
      (c) => c !== body && !(c as HTMLElement).hidden && (c as HTMLElement).offsetParent !== null,
    ) as HTMLElement[];
    const poppedTools = sheet && this.p.filterOpen() ? tools : null;
    const parts = visible.filter((c) => c !== poppedTools);
    return pad + parts.reduce((s, c) => s + c.offsetHeight, 0) + gap * parts.length;
  }

  /**
   * The body's least height on the desktop: two rows of the tab's cards (the
   * wardrobe's under its slot bar), so a short drawer keeps a grid to choose
   * from; More scrolls as one column and keeps 64 px. Without the
   * preview column, which scrolls on its own.
   */
  private bodyFloor(): number {
    const { win, body } = this.p;
    const wardrobe = this.p.tab() === 'wardrobe';
    const card = body.querySelector<HTMLElement>(wardrobe ? '.sv-wd__card' : '.sv-store__card');
    if (!card?.parentElement || card.offsetParent === null) return 64;
    const gap = (e: Element) => parseFloat(win.getComputedStyle(e).rowGap) || 0;
    const rows = 2 * this.tallest(wardrobe ? '.sv-wd__card' : '.sv-store__card') + gap(card.parentElement);
    const bar = wardrobe ? body.querySelector<HTMLElement>('.sv-wd__bar') : null;
    const above = bar?.parentElement ? bar.offsetHeight + gap(bar.parentElement) : 0;
    return Math.max(64, Math.ceil(rows + above));
  }

  /** The wardrobe's preview column at its least, which the body also needs where it can grow. */
  private columnFloor(): number {
    const { win, body } = this.p;
    const gap = (e: Element) => parseFloat(win.getComputedStyle(e).rowGap) || 0;
    return this.p.tab() === 'wardrobe' ? wardrobeColumn(body, gap) : 0;
  }

  /**
   * Above the navigation the drawer cannot grow, so where the room there
   * holds less than the body needs (two rows of outfits and the preview's
   * column in the wardrobe, a whole row of its tallest cards elsewhere) it
   * packs tighter: closer rows, the search tools behind the filter button,
   * and on the wardrobe and More the tab row folded away.
   */
  private tightBelow(): number {
    if (this.p.tab() === 'wardrobe') return Math.max(this.bodyFloor(), this.columnFloor());
    return Math.max(64, this.tallest('.sv-store__card'));
  }

  /**
   * The tallest of the body's shown cards (0 without any): a card with a Sell
   * button, or a name on two lines, stands taller than the first one, and a
   * grid lower than it could never show it whole.
   */
  private tallest(selector: string): number {
    const cards = [...this.p.body.querySelectorAll<HTMLElement>(selector)].filter((c) => c.offsetParent !== null);
    return Math.max(0, ...cards.map((c) => c.offsetHeight));
  }

  /**
   * A tight drawer whose cards would still get less than a whole row folds
   * its footer away in steps, each only while it holds nothing in use: the
   * standing hint first (Undo stays), then, while the search pop-over is
   * open, the whole footer (a press outside the pop-over closes it, and the
   * footer comes back). A card taller than the grid could never be scrolled
   * whole into sight. Answers the room left for the body.
   */
  private foldFooter(maxH: number, row: number): number {
    const { wrap } = this.p;
    const folds: [string, boolean][] = [
      ['is-hintless', this.p.standingHint()],
      ['is-footless', this.p.filterOpen() && !this.p.footerInUse()],
    ];
    let room = maxH - this.otherHeight();
    for (const [name, may] of folds) {
      if (room >= row || !may) continue;
      setClass(wrap, name, true);
      room = maxH - this.otherHeight();
    }
    return room;
  }

  /**
   * A drawer whose anchor lies at or above the page's top (a café taller than
   * the window) has no room above the host to be sized to: it keeps its plain
   * height, grown to hold its other rows and a whole row of its tallest
   * cards, and the page's width; the frame clamps it into the page.
   */
  private unanchored(other: number, k: number): void {
    const { win, wrap, body } = this.p;
    const pageH = Math.floor(win.innerHeight / k) - 8;
    const need = Math.ceil(other + this.tightBelow());
    wrap.style.setProperty('--sv-build-max-h', `${Math.max(PLAIN_DRAWER_H, Math.min(need, pageH))}px`);
    wrap.style.maxWidth = `${Math.max(280, Math.floor(win.innerWidth / k - 16))}px`;
    body.style.maxHeight = '';
    this.p.movable()?.clamp();
  }

  private layoutDesktop(): void {
    const { win, host, wrap, body } = this.p;
    const movable = this.p.movable();
    // Sizes are the drawer's own pixels, which Larger text zooms.
    const k = ownPixels(wrap);
    const r = wrap.getBoundingClientRect();
    const off = movable?.offset() ?? { x: 0, y: 0 };
    const hostH = win.getComputedStyle(wrap).position === 'absolute' ? host.getBoundingClientRect().height : 0;
    const nav = parseFloat(win.getComputedStyle(host).getPropertyValue('--sv-nav-h')) || 0;
    // Measured in the drawer's plain layout: the tight one is chosen from it.
    for (const name of ['is-tight', 'is-bare', 'is-hintless', 'is-footless']) setClass(wrap, name, false);
    const other = this.otherHeight();
    const floor = this.bodyFloor();
    const size = desktopSizing({
      bottom: r.bottom / k - off.y,
      right: r.right / k - off.x,
      overlap: this.overlap,
      hasNav: nav > 0,
      hostH: hostH / k,
      pageW: win.innerWidth / k,
      least: other + Math.max(floor, this.columnFloor()),
    });
    if (!size) return this.unanchored(other, k);
    if (size.overlap !== this.overlap) {
      this.overlap = size.overlap;
      wrap.style.bottom = this.overlap
        ? `calc(100% + 4px + var(--sv-nav-h, 0px) / var(--sv-text-scale, 1) - ${this.overlap}px)`
        : '';
    }
    wrap.style.setProperty('--sv-build-max-h', `${size.maxH}px`);
    wrap.style.maxWidth = `${size.maxW}px`;
    setClass(wrap, 'is-compact', size.compact);
    const row = this.tightBelow();
    const tight = nav > 0 && size.maxH - other < row;
    setClass(wrap, 'is-tight', tight);
    // Long words (French, German) wrap the header onto a second row: a tight drawer keeps one row and its title, and
    // folds its Style and Cats links away (the menu below reaches both).
    setClass(wrap, 'is-bare', tight && headWraps(this.p.panel));
    this.p.onTight(tight);
    const room = tight ? this.foldFooter(size.maxH, row) : size.maxH - this.otherHeight();
    // The search pop-over of a tight drawer may need a second row (its placeholder whole): beside a footer in use the
    // cards give it the room, one scroll away, rather than the footer being pushed out of the drawer.
    const least = tight && this.p.filterOpen() && !wrap.classList.contains('is-footless') ? 0 : 64;
    body.style.maxHeight = `${Math.max(least, room)}px`;
    // A drawer that slides down over the café would cover the menu above it.
    if (this.overlap) besideNav(wrap);
    else wrap.style.marginRight = '';
    movable?.clamp();
  }

  /** Card columns grow until every card's name holds its words whole, and the search field its placeholder. */
  private wholeWords(): void {
    growForWords(this.p.grid, '.sv-store__name', '.sv-store__card', '--sv-word-col');
    const outfits = this.p.panel.querySelector<HTMLElement>('.sv-wd__grid');
    if (outfits) growForWords(outfits, '.sv-wd__cardName', '.sv-wd__card', '--sv-word-col');
    const search = this.p.tools.querySelector<HTMLInputElement>('.sv-build__search');
    if (search) fieldForPlaceholder(search);
  }

  private layoutSheet(): void {
    const { win, host, wrap, panel, body } = this.p;
    const target = sheetTargetHeight(win.innerHeight, isUtilityTab(this.p.tab()));
    wrap.style.setProperty('--sv-build-max-h', `${target}px`);
    if (!this.p.peek()) {
      const area = Math.max(64, target - this.otherHeight());
      body.style.height = `${area}px`;
      wrap.style.setProperty('--sv-rows', String(sheetRows(area, isCoarsePointer(win))));
    } else body.style.height = '';
    const height = Math.ceil(panel.getBoundingClientRect().height);
    if (height !== this.lastSheetHeight) {
      this.lastSheetHeight = height;
      host.dispatchEvent(new win.CustomEvent('sv-build-sheet', { bubbles: true, detail: { height } }));
    }
  }
}

/**
 * A sheet card is as tall as its row: its meta row keeps the placed count and
 * as many lure chips as fit whole inside the card, and drops the rest from the
 * end (the card's label and long-press info still name every lure), so no chip
 * shows cut. With no room even for the first, the row goes.
 */
export function fitSheetChips(grid: HTMLElement): void {
  for (const meta of grid.querySelectorAll<HTMLElement>('.sv-store__meta')) {
    const card = meta.closest<HTMLElement>('.sv-store__pick');
    if (!card) continue;
    const chips = [...meta.children] as HTMLElement[];
    meta.hidden = false;
    for (const chip of chips) chip.hidden = false;
    const box = card.getBoundingClientRect();
    const style = card.ownerDocument.defaultView!.getComputedStyle(card);
    const right = box.right - parseFloat(style.borderRightWidth) - parseFloat(style.paddingRight);
    const bottom = box.bottom - parseFloat(style.borderBottomWidth) - parseFloat(style.paddingBottom);
    const fits = (chip: HTMLElement) => {
      const r = chip.getBoundingClientRect();
      return r.right <= right + 0.5 && r.bottom <= bottom + 0.5;
    };
    for (let i = chips.length - 1; i >= 0 && !fits(chips[i]!); i--) chips[i]!.hidden = true;
    meta.hidden = chips.every((c) => c.hidden);
  }
}

/** The width of the fade the overflow cue draws at a side of the tab row that hides more. */
const TAB_CUE = 24;

/**
 * Scrolls the tab row, and only the row, until the tab shows whole and clear
 * of the fades at its sides. The row stops where a tab starts just past the
 * left fade, with the end of the tab before it in the fade: scrolled just far
 * enough, it would open on the last letters of a word ("r cats").
 */
export function scrollTabIntoView(row: HTMLElement, tab: HTMLElement | undefined): void {
  const tabs = [...row.children] as HTMLElement[];
  const max = row.scrollWidth - row.clientWidth;
  if (!tab || tabs.length === 0 || max <= 0) return;
  const origin = tabs[0]!.offsetLeft;
  const start = tab.offsetLeft - origin;
  const end = start + tab.offsetWidth;
  const stopAt = (t: HTMLElement) => Math.max(0, Math.min(max, t.offsetLeft - origin - TAB_CUE));
  const clear = (s: number) => s + (s > 0 ? TAB_CUE : 0) <= start && end <= s + row.clientWidth - (s < max ? TAB_CUE : 0);
  const stops = tabs.map(stopAt).filter(clear);
  const nearest = (a: number, b: number) => (Math.abs(a - row.scrollLeft) <= Math.abs(b - row.scrollLeft) ? a : b);
  row.scrollLeft = stops.length > 0 ? stops.reduce(nearest) : stopAt(tab);
}

/** The wardrobe's left column without its blurb and swatches: the preview, the cat, the pick's name and its action. */
function wardrobeColumn(body: HTMLElement, gap: (e: Element) => number): number {
  const part = (name: string) => body.querySelector<HTMLElement>(`.sv-wd__${name}`);
  const [top, detail] = [part('top'), part('detail')];
  if (!top || !detail) return 0;
  const parts = ['cat', 'pickRow', 'action'].map(part);
  const inDetail = parts.reduce((sum, p) => sum + (p?.offsetHeight ?? 0), 0) + gap(detail) * (parts.length - 1);
  return Math.ceil((part('preview')?.offsetHeight ?? 0) + gap(top) + inDetail);
}

/** Whether the header's buttons run onto a second row below its title. */
function headWraps(panel: HTMLElement): boolean {
  const head = panel.querySelector<HTMLElement>('.sv-build__head');
  const [first, done] = [head?.firstElementChild, head?.querySelector('.sv-done')] as (HTMLElement | null | undefined)[];
  return !!first && !!done && done.offsetTop >= first.offsetTop + first.offsetHeight;
}
