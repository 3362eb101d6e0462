// The build menu's keyboard and wheel: the search field and filters, arrow keys
// along the tab row and across the card grid, a wheel turned sideways on rows
// that scroll across.
import { focusQuietly } from '../../dom';
import { gridKeyTarget, SORTS, type ShopPrefs } from '../rules';
import { leavePeek, setFilterOpen } from './sheet';
import type { BuildMenu } from './state';
import { render, setAffordable, setSearch, storePrefs, switchTab } from './view';

export function wireFilters(d: BuildMenu): void {
  const { searchInput, sortSelect, affordBox, filterBtn, grid } = d.ui;
  searchInput.addEventListener('input', () => setSearch(d, searchInput.value));
  searchInput.addEventListener('keydown', (e) => {
    if (e.key === 'Escape' && searchInput.value) {
      e.preventDefault();
      e.stopPropagation();
      setSearch(d, '');
    } else if (e.key === 'Escape' && d.s.filterOpen) {
      e.preventDefault();
      e.stopPropagation();
      setFilterOpen(d, false);
      focusQuietly(filterBtn);
    } else if (e.key === 'ArrowDown' || e.key === 'Enter') {
      const first = grid.querySelector<HTMLButtonElement>('.sv-store__pick');
      if (first) {
        e.preventDefault();
        focusQuietly(first);
      }
    }
  });
  sortSelect.addEventListener('change', () => {
    d.prefs.sort = (SORTS as readonly string[]).includes(sortSelect.value)
      ? (sortSelect.value as ShopPrefs['sort'])
      : 'price-asc';
    storePrefs(d);
    render(d);
  });
  affordBox.addEventListener('change', () => setAffordable(d, affordBox.checked));
}

const TAB_KEYS: Record<string, (i: number, count: number) => number> = {
  ArrowRight: (i) => i + 1,
  ArrowLeft: (i) => i - 1,
  Home: () => 0,
  End: (_i, count) => count - 1,
};

export function wireTabRow(d: BuildMenu): void {
  const { tabRowEl, tabButtons } = d.ui;
  const { tabs } = d;
  tabRowEl.addEventListener('keydown', (e) => {
    const step = TAB_KEYS[e.key];
    if (!step) return;
    e.preventDefault();
    const to = step(tabs.indexOf(d.s.tab), tabs.length);
    const next = tabs[Math.max(0, Math.min(tabs.length - 1, to))]!;
    leavePeek(d);
    switchTab(d, next, true);
    focusQuietly(tabButtons.get(next)?.btn);
  });
  tabRowEl.addEventListener('wheel', sideways(tabRowEl), { passive: false });
}

const sideways = (el: HTMLElement) => (e: WheelEvent) => {
  if (Math.abs(e.deltaY) <= Math.abs(e.deltaX) || el.scrollWidth <= el.clientWidth) return;
  el.scrollLeft += e.deltaY;
  e.preventDefault();
};

export function wireGrid(d: BuildMenu): void {
  const { doc, sheet } = d;
  const { grid, tools, searchInput } = d.ui;
  if (sheet) grid.addEventListener('wheel', sideways(grid), { passive: false });
  grid.addEventListener('keydown', (e) => {
    const picks = [...grid.querySelectorAll<HTMLButtonElement>('.sv-store__pick')];
    const i = picks.indexOf(doc.activeElement as HTMLButtonElement);
    if (i < 0) return;
    const firstTop = picks[0]!.offsetTop;
    const cols = sheet ? d.layout.sheetRowCount() : Math.max(1, picks.filter((p) => p.offsetTop === firstTop).length);
    const to = gridKeyTarget(e.key, i, picks.length, cols, sheet);
    if (to === null) return;
    e.preventDefault();
    if (to === i && (sheet ? e.key === 'ArrowLeft' : e.key === 'ArrowUp')) {
      if (!tools.hidden) focusQuietly(searchInput);
      return;
    }
    picks[i]!.tabIndex = -1;
    picks[to]!.tabIndex = 0;
    focusQuietly(picks[to]);
    picks[to]!.scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
  });
  grid.addEventListener('scroll', () => d.layout.updateHasMore(), { passive: true });
  d.ui.tabRowEl.addEventListener('scroll', () => d.layout.updateHasMore(), { passive: true });
}
