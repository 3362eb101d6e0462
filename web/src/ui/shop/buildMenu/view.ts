// Drawing the build menu from its state: the tabs with their counts, the card
// grid (or what to do when it is empty), the titles; and the moves that change
// what is shown: another tab, a search, the affordable filter, a card's pick.
import { formatNumber, translate } from '../../../core/i18n';
import type { FurnitureDef } from '../../../game/content/catalog';
import { focusQuietly, make, makeButton, setAttr, setClass, setHidden, setText } from '../../dom';
import { setPixelText } from '../../pixelText';
import { buildCard } from '../cards';
import { TAB_LABEL } from './skeleton';
import {
  filterPieces,
  furnitureName,
  gridSignature,
  isCardTab,
  isUtilityTab,
  lureTitle,
  saveShopPrefs,
  shopCardAction,
  shortfall,
  type BuildTab,
  type CardTab,
} from '../rules';
import { updateFooter } from './footer';
import { scrollTabIntoView } from './layout';
import { showMessage } from './hint';
import { beginPlacing, buyAndPlace, countsOf } from './placing';
import { setFilterOpen } from './sheet';
import type { BuildMenu } from './state';

const filterFor = (d: BuildMenu, t: CardTab) => ({
  tab: t,
  search: d.s.search,
  sort: d.prefs.sort,
  affordableOnly: d.prefs.affordableOnly,
});

/** Stores the build menu's choices; on the wardrobe or More the remembered shelf stays the last shelf shown. */
export function storePrefs(d: BuildMenu): void {
  if (!isUtilityTab(d.s.tab)) d.prefs.tab = d.s.tab;
  saveShopPrefs({ ...d.prefs });
}

export function render(d: BuildMenu): void {
  const { s, sheet, prefs } = d;
  const { wrap, grid, utility, tools, foot, filterBtn, beansNum } = d.ui;
  if (s.destroyed) return;
  setPixelText(beansNum, formatNumber(d.engine.save.beans), 1);
  renderTabs(d);
  const util = isUtilityTab(s.tab);
  setClass(wrap, 'is-utility', util);
  setHidden(grid, util);
  setHidden(utility, !util);
  setHidden(tools, util || (sheet && !s.filterOpen));
  setHidden(foot, util);
  setHidden(filterBtn, util);
  setClass(filterBtn, 'is-active', s.search.trim() !== '' || prefs.affordableOnly || prefs.sort !== 'price-asc');
  setAttr(filterBtn, 'aria-expanded', String(s.filterOpen));
  if (isCardTab(s.tab)) renderGrid(d, s.tab);
  d.utilityArea.render(s.tab);
  renderTitle(d);
  updateFooter(d);
  d.layout.soon();
}

/**
 * The header's title and the Done button's name: the tab's own where the
 * tab row folds away on the wardrobe and More (the sheet, a tight drawer).
 */
export function renderTitle(d: BuildMenu): void {
  const { title, panel, done, wrap } = d.ui;
  const folded = isUtilityTab(d.s.tab) && (d.sheet || wrap.classList.contains('is-tight'));
  const tabName = folded ? TAB_LABEL(d.s.tab) : translate('buildMenu.title');
  setText(title, tabName);
  setAttr(panel, 'aria-label', tabName);
  setAttr(done, 'aria-label', folded ? translate('buildMenu.closeTab', { tab: d.s.tab }) : translate('buildMenu.close'));
}

function renderTabs(d: BuildMenu): void {
  for (const [t, { btn, count }] of d.ui.tabButtons) {
    const on = t === d.s.tab;
    setAttr(btn, 'aria-selected', String(on));
    btn.tabIndex = on ? 0 : -1;
    if (isCardTab(t)) {
      const n = filterPieces(d.engine.content.furniture, (id) => countsOf(d, id), filterFor(d, t)).length;
      // In the app's pixel font: the outline face's 8 and 9 read as E and S at badge size.
      setPixelText(count, formatNumber(n), 1);
      setClass(count, 'is-zero', n === 0);
      setAttr(btn, 'aria-label', translate('buildMenu.tab.count', { tab: TAB_LABEL(t), n }));
    }
  }
}

function emptyState(d: BuildMenu, t: CardTab): HTMLElement {
  const { doc } = d;
  const query = d.s.search.trim();
  const box = make(doc, 'div', 'sv-store__empty');
  const action = (key: string, fn: () => void) => {
    const b = makeButton(doc, 'sv-build__btn', translate(key));
    b.addEventListener('click', fn);
    box.appendChild(b);
  };
  if (query) {
    if (t === 'all') {
      box.appendChild(make(doc, 'p', undefined, translate('buildMenu.empty.queryAll', { query })));
      action('buildMenu.empty.clear', () => setSearch(d, ''));
    } else {
      box.appendChild(make(doc, 'p', undefined, translate('buildMenu.empty.queryTab', { query, tab: TAB_LABEL(t) })));
      action('buildMenu.empty.searchAll', () => switchTab(d, 'all', true));
    }
  } else if (d.prefs.affordableOnly) {
    box.appendChild(make(doc, 'p', undefined, translate('buildMenu.empty.afford')));
    action('buildMenu.empty.showAll', () => setAffordable(d, false));
  } else {
    box.appendChild(make(doc, 'p', undefined, translate(t === 'stored' ? 'buildMenu.empty.stored' : 'buildMenu.empty.shelf')));
  }
  return box;
}

const luresOf = (d: BuildMenu, def: FurnitureDef): string[] =>
  def.lureTags.map((tag) => lureTitle(tag, d.engine.content.cats, d.engine.save.cats));

function renderGrid(d: BuildMenu, t: CardTab): void {
  const { doc, engine, s } = d;
  const { grid } = d.ui;
  const counts = (id: string) => countsOf(d, id);
  const list = filterPieces(engine.content.furniture, counts, filterFor(d, t));
  const sig = gridSignature(filterFor(d, t), engine.save.beans, list, counts);
  if (sig === s.signature) return;
  s.signature = sig;
  const hadFocus = grid.contains(doc.activeElement);
  const scroll = { top: grid.scrollTop, left: grid.scrollLeft };
  grid.replaceChildren();
  if (!list.length) {
    grid.appendChild(emptyState(d, t));
    return;
  }
  let first: HTMLButtonElement | null = null;
  let remembered: HTMLButtonElement | null = null;
  for (const def of list) {
    const card = buildCard(doc, {
      def,
      counts: counts(def.id),
      beans: engine.save.beans,
      thumbnail: safeThumb(d, def.id),
      lureTitles: luresOf(d, def),
    });
    card.el.setAttribute('role', 'listitem');
    card.pick.addEventListener('click', () => cardClicked(d, def, card.el));
    card.pick.addEventListener('focus', () => {
      s.focusId = def.id;
    });
    card.sell?.addEventListener('click', () => sellClicked(d, def));
    if (d.sheet) card.pick.addEventListener('contextmenu', (e) => showInfo(d, e, def));
    grid.appendChild(card.el);
    first ??= card.pick;
    if (def.id === s.focusId) remembered = card.pick;
  }
  const focusPick = remembered ?? first;
  if (focusPick) {
    focusPick.tabIndex = 0;
    if (hadFocus) focusQuietly(focusPick);
  }
  grid.scrollTop = scroll.top;
  grid.scrollLeft = scroll.left;
}

function safeThumb(d: BuildMenu, id: string): string | null {
  try {
    return d.room.thumbnail(id);
  } catch {
    return null;
  }
}

/** A long press on a sheet's card: its name, how many stand in the room, and who it draws. */
function showInfo(d: BuildMenu, e: Event, def: FurnitureDef): void {
  e.preventDefault();
  const placed = d.engine.placedCount(def.id);
  const titles = luresOf(d, def);
  const lures = titles.length ? titles.join(' ') : translate('buildMenu.card.noLures');
  const name = furnitureName(def);
  showMessage(
    d,
    placed > 0
      ? translate('buildMenu.card.infoPlaced', { name, n: formatNumber(placed), lures })
      : translate('buildMenu.card.info', { name, lures }),
    6000,
  );
  d.s.infoUntil = Date.now() + 700;
}

function cardClicked(d: BuildMenu, def: FurnitureDef, card: HTMLElement): void {
  const { s, engine } = d;
  // A long press just showed the card's info, or this piece is already being placed.
  if (Date.now() < s.infoUntil || (s.placing && s.placingId === def.id)) return;
  // Decided from the engine's counts now, not from the card as drawn: a double click never buys twice.
  const action = shopCardAction({ stored: engine.ownedCount(def.id), canAfford: engine.canAfford(def.id) });
  s.focusId = def.id;
  if (action === 'storage') beginPlacing(d, def.id, false);
  else if (action === 'buy') buyAndPlace(d, def);
  else if (action === 'short') {
    showMessage(d, translate('buildMenu.shortBrewing', { n: shortfall(def.price, engine.save.beans) }), 3500);
    card.classList.remove('is-nudge');
    void card.offsetWidth;
    card.classList.add('is-nudge');
  }
  render(d);
}

function sellClicked(d: BuildMenu, def: FurnitureDef): void {
  if (d.engine.sellableCount(def.id) <= 0) return;
  if (d.engine.sellBack(def.id)) showMessage(d, translate('buildMenu.sold', { n: formatNumber(def.price) }), 3500);
  d.s.focusId = def.id;
  render(d);
}

export function switchTab(d: BuildMenu, t: BuildTab, byPlayer: boolean): void {
  const { s } = d;
  const { grid, tabButtons } = d.ui;
  if (byPlayer) s.autoPeek = false;
  const changed = t !== s.tab;
  s.tab = t;
  s.focusId = null;
  s.signature = '';
  if (isUtilityTab(t)) setFilterOpen(d, false);
  storePrefs(d);
  render(d);
  grid.scrollTop = 0;
  grid.scrollLeft = 0;
  if (changed || byPlayer) scrollTabIntoView(d.ui.tabRowEl, tabButtons.get(t)?.btn);
}

export function setSearch(d: BuildMenu, text: string): void {
  const { grid, searchInput } = d.ui;
  d.s.search = text;
  if (searchInput.value !== text) searchInput.value = text;
  render(d);
  grid.scrollTop = 0;
  grid.scrollLeft = 0;
}

export function setAffordable(d: BuildMenu, on: boolean): void {
  d.prefs.affordableOnly = on;
  d.ui.affordBox.checked = on;
  storePrefs(d);
  render(d);
}
