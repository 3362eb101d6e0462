// The shop drawer: buy furniture with beans, take pieces out of storage and
// place them, sell bought pieces back, and reach the wardrobe and "More"
// tabs. While it is open the room is in edit mode; the drawer only talks to
// the room and the engine view it is given and never writes the layout.
import { formatNumber, translate } from '../../core/i18n';
import { currentLocale } from '../../core/i18n/locale';
import type { CatDef, FurnitureDef } from '../../game/content/catalog';
import { isCoarsePointer } from '../modalStack';
import type { PlacedItem } from '../../game/save';
import { itemFacing } from '../../game/rules/placement/geometry';
import { ensureStyle, focusQuietly, make, makeButton, setAttr, setClass, setHidden, setText } from '../dom';
import { buildCard } from './cards';
import { isSyntheticPointer, makeDrawerMovable, setChevron, wireSheetHandle, type MovableDrawer } from './frame';
import { turnIcon } from './icons';
import {
  escapeAction,
  facingText,
  filterPieces,
  furnitureName,
  gridKeyTarget,
  gridSignature,
  isCardTab,
  isUtilityTab,
  loadShopPrefs,
  lureTitle,
  mapBuildTab,
  placingHint,
  rejectText,
  saveShopPrefs,
  shopCardAction,
  shortfall,
  SORTS,
  tabRow,
  type BuildTab,
  type CardTab,
  type GrowthInfo,
  type PieceCounts,
  type Placement,
  type ShopPrefs,
} from './rules';
import { BUILD_CSS } from './shopStyle';
import { buildDrawerSkeleton, TAB_LABEL } from './drawerSkeleton';
import type { WardrobeOptions } from './wardrobe';
import { createUtilityArea } from './utilityArea';
import { DrawerLayout } from './drawerLayout';

export interface ShopEngineView {
  readonly save: {
    beans: number;
    cafe: { size: number };
    cats: Readonly<Record<string, { status?: string; name?: string } | undefined>>;
  };
  readonly content: { furniture: readonly FurnitureDef[]; cats: readonly CatDef[] };
  ownedCount(id: string): number;
  placedCount(id: string): number;
  canAfford(id: string): boolean;
  buy(id: string): boolean;
  sellBack(id: string): boolean;
  sellableCount(id: string): number;
  readonly nextGrowth: GrowthInfo | null;
}

export interface GhostInfo {
  x: number;
  y: number;
  bottom: number;
  valid: boolean;
}

/** The room's events the drawer listens to, with their arguments. */
export interface ShopRoomEvents {
  select: [item: PlacedItem | null];
  rejected: [reason: string, placement: Placement | null | undefined];
  turned: [item: PlacedItem, info?: { skipped?: boolean }];
  placed: [item: PlacedItem, info?: { shift?: boolean }];
  cancelled: [];
  putAway: [item: PlacedItem, riders?: readonly PlacedItem[]];
  history: [state: { canUndo?: boolean; canRedo?: boolean; action?: 'undo' | 'redo' }];
  ghost: [info: GhostInfo | null];
}

export interface ShopRoomView {
  setEditMode(on: boolean): void;
  beginPlacement(defId: string, opts?: { facing?: number }): void;
  confirmPlacement(): boolean | void;
  cancelPlacement(silent?: boolean): void;
  turnCurrent(dir: number): void;
  removeSelected(): void;
  undo(): boolean | void;
  readonly canUndo: boolean;
  clearSelection(): void;
  placementOf(defId: string): Placement | null | undefined;
  focusRoom(label?: string): void;
  thumbnail(defId: string): string | null;
  on<K extends keyof ShopRoomEvents>(event: K, fn: (...args: ShopRoomEvents[K]) => void): () => void;
}

/** What the settings panel (its own module) hands the "More" tab. */
export interface SettingsPanelHandle {
  el: HTMLElement;
  moveCard?: HTMLElement | null;
  refresh(): void;
  destroy(): void;
}

export interface BuildSettingsHooks {
  get(): { keepPlacing?: boolean };
  onChange(patch: { keepPlacing?: boolean } & Record<string, unknown>): void;
  /** Builds the settings panel shown on the "More" tab, when one is offered. */
  createPanel?: () => SettingsPanelHandle;
}

export interface BuildMenuOptions {
  host: HTMLElement;
  engine: ShopEngineView;
  room: ShopRoomView;
  settings?: BuildSettingsHooks;
  wardrobe?: WardrobeOptions;
  sizes?: ReadonlyArray<{ size: number; price?: number }>;
  growth?: () => GrowthInfo | null | undefined;
  initialTab?: string;
  sheet?: boolean;
  onClose: () => void;
  onStyle?: () => void;
  onCodex?: () => void;
  onHistory?: () => void;
}

export interface BuildMenuHandle {
  el: HTMLElement;
  refresh(): void;
  back(): boolean;
  showTab(tab: string): void;
  isShowing(tab: string): boolean;
  /** The tab on show. */
  tab(): BuildTab;
  destroy(): void;
}

// The pointer type of the last press anywhere; before any, whether the page loaded on a coarse pointer.
let lastPointerTouch: boolean | null = null;
function touchNow(): boolean {
  return lastPointerTouch ?? isCoarsePointer();
}
function trackPointer(doc: Document): () => void {
  const fn = (e: PointerEvent) => {
    lastPointerTouch = e.pointerType === 'touch' || e.pointerType === 'pen';
  };
  doc.addEventListener('pointerdown', fn, true);
  return () => doc.removeEventListener('pointerdown', fn, true);
}

export function createBuildMenu(o: BuildMenuOptions): BuildMenuHandle {
  const { host, engine, room } = o;
  const doc = host.ownerDocument;
  const win = doc.defaultView!;
  ensureStyle(doc, 'sv-build-style', BUILD_CSS);
  const sheet = o.sheet ?? host.closest('.pk') !== null;
  const prefs: ShopPrefs = loadShopPrefs();
  const tabs = tabRow(engine.content.furniture, !!o.wardrobe);
  const initial = mapBuildTab(o.initialTab ?? prefs.tab);
  let tab: BuildTab = tabs.includes(initial) ? initial : 'all';
  let search = '';
  let selected: PlacedItem | null = null;
  let placing = false;
  let placingSeq = 0;
  let placingId: string | null = null;
  let placingText = '';
  let peek = false;
  let autoPeek = false;
  let filterOpen = false;
  let signature = '';
  let focusId: string | null = null;
  let destroyed = false;
  let hintTimer = 0;
  let messageUp = false;
  let infoUntil = 0;
  let ghost: GhostInfo | null = null;
  let movable: MovableDrawer | null = null;
  const offs: Array<() => void> = [trackPointer(doc)];

  const {
    wrap,
    panel,
    handle,
    head,
    title,
    beansPill,
    beansNum,
    expand,
    done,
    tabRowEl,
    tabButtons,
    filterBtn,
    tools,
    searchInput,
    sortSelect,
    affordBox,
    body,
    grid,
    utility,
    foot,
    hint,
    turnBtn,
    putAwayBtn,
    keepBtn,
    undoBtn,
    placeBtn,
    cancelBtn,
    ghostBar,
    ghostPlace,
  } = buildDrawerSkeleton(
    doc,
    { sheet, tabs, prefs },
    {
      close: () => o.onClose(),
      style: o.onStyle,
      codex: o.onCodex,
      tab: (t) => {
        if (sheet && peek) setPeek(false, true);
        switchTab(t, true);
      },
      toggleFilter: () => setFilterOpen(!filterOpen),
      turn: () => room.turnCurrent(1),
      putAway: () => room.removeSelected(),
      toggleKeep: () => {
        o.settings?.onChange({ keepPlacing: !o.settings.get().keepPlacing });
        updateFooter();
      },
      undo: () => room.undo(),
      place: () => room.confirmPlacement(),
      cancel: () => room.cancelPlacement(),
    },
  );

  const utilityArea = createUtilityArea({ ...o, doc, utility });
  const drawerLayout = new DrawerLayout({
    win,
    host,
    wrap,
    panel,
    body,
    tools,
    grid,
    sheet,
    peek: () => peek,
    filterOpen: () => filterOpen,
    tab: () => tab,
    movable: () => movable,
    destroyed: () => destroyed,
    afterLayout: () => placeGhostBar(),
  });
  const layoutSoon = () => drawerLayout.soon();

  // ---- data ----
  const defById = (id: string) => engine.content.furniture.find((f) => f.id === id);
  const countsOf = (id: string): PieceCounts => ({
    stored: engine.ownedCount(id),
    placed: engine.placedCount(id),
    sellable: engine.sellableCount(id),
    affordable: engine.canAfford(id),
  });
  const filterFor = (t: CardTab) => ({ tab: t, search, sort: prefs.sort, affordableOnly: prefs.affordableOnly });
  const tapKind = () => (touchNow() ? 'touch' : 'mouse') as 'touch' | 'mouse';
  const storePrefs = () => saveShopPrefs({ ...prefs, tab });

  // ---- hint line ----
  function defaultHint(): string {
    const touch = touchNow();
    if (sheet) return translate(touch ? 'buildMenu.sheetHint' : 'buildMenu.sheetHintMouse');
    return translate(touch ? 'buildMenu.editHintTouch' : 'buildMenu.editHint');
  }
  function setHint(text: string): void {
    setText(hint, text);
    setAttr(hint, 'title', text);
    layoutSoon();
  }
  function restoreHint(): void {
    messageUp = false;
    setHint(placing ? placingText : defaultHint());
  }
  function showMessage(text: string, ms: number): void {
    win.clearTimeout(hintTimer);
    messageUp = true;
    setHint(text);
    hintTimer = win.setTimeout(restoreHint, ms);
  }

  // ---- placing ----
  function beginPlacing(id: string, bought: boolean, facing?: number): void {
    const def = defById(id);
    placing = true;
    placingId = id;
    placingSeq += 1;
    if (sheet && !peek) {
      autoPeek = true;
      setPeek(true, false);
    }
    placingText = placingHint({
      name: def ? furnitureName(def) : translate('buildMenu.thisPiece'),
      placement: room.placementOf(id),
      bought,
      tap: tapKind(),
      sheet,
    });
    win.clearTimeout(hintTimer);
    messageUp = false;
    setHint(placingText);
    room.beginPlacement(id, facing === undefined ? {} : { facing });
    if (!touchNow()) room.focusRoom(translate('buildMenu.roomAria'));
    updateFooter();
  }
  function endPlacing(cancelled: boolean): void {
    placing = false;
    if (cancelled && autoPeek && !selected && sheet) setPeek(false, false);
    autoPeek = false;
    if (!messageUp) restoreHint();
    updateFooter();
  }
  function spend(amount: number): void {
    if (!(amount > 0)) return;
    beansPill.classList.remove('is-dip');
    void beansPill.offsetWidth;
    beansPill.classList.add('is-dip');
    head.querySelector('.sv-build__spend')?.remove();
    const float = make(doc, 'span', 'sv-build__spend', `\u2212${formatNumber(amount)}`);
    float.addEventListener('animationend', () => float.remove());
    win.setTimeout(() => float.remove(), 1200);
    beansPill.after(float);
  }
  function buyAndPlace(def: FurnitureDef, facing?: number): boolean {
    if (!engine.buy(def.id)) return false;
    spend(def.price);
    beginPlacing(def.id, true, facing);
    return true;
  }
  function cardClicked(def: FurnitureDef, card: HTMLElement): void {
    // A long press just showed the card's info, or this piece is already being placed.
    if (Date.now() < infoUntil || (placing && placingId === def.id)) return;
    // Decided from the engine's counts now, not from the card as drawn: a double click never buys twice.
    const action = shopCardAction({ stored: engine.ownedCount(def.id), canAfford: engine.canAfford(def.id) });
    focusId = def.id;
    if (action === 'storage') beginPlacing(def.id, false);
    else if (action === 'buy') buyAndPlace(def);
    else if (action === 'short') {
      showMessage(translate('buildMenu.shortBrewing', { n: shortfall(def.price, engine.save.beans) }), 3500);
      card.classList.remove('is-nudge');
      void card.offsetWidth;
      card.classList.add('is-nudge');
    }
    render();
  }
  function sellClicked(def: FurnitureDef): void {
    if (engine.sellableCount(def.id) <= 0) return;
    if (engine.sellBack(def.id)) showMessage(translate('buildMenu.sold', { n: formatNumber(def.price) }), 3500);
    focusId = def.id;
    render();
  }
  function takeAnother(item: PlacedItem): boolean {
    const def = defById(item.defId);
    if (!def) return false;
    const facing = itemFacing(item);
    const action = shopCardAction({ another: true, stored: engine.ownedCount(def.id), canAfford: engine.canAfford(def.id) });
    if (action === 'storage') {
      beginPlacing(def.id, false, facing);
      return true;
    }
    if (action === 'buy' && buyAndPlace(def, facing)) return true;
    if (action !== 'stop') showMessage(translate('buildMenu.anotherShort'), 3500);
    return false;
  }

  // ---- room events ----
  const nameOfDef = (defId: string) => {
    const def = defById(defId);
    return def ? furnitureName(def) : translate('buildMenu.thisPiece');
  };
  const placementFor = (item: PlacedItem): Placement => room.placementOf(item.defId) ?? (item.wall ? 'wall' : 'floor');
  const lowerIfEnglish = (s: string) => (currentLocale() === 'en' ? s.toLowerCase() : s);
  offs.push(
    room.on('select', (item) => {
      selected = item;
      if (item && !placing) showMessage(translate('buildMenu.selected', { name: nameOfDef(item.defId) }), 5000);
      updateFooter();
    }),
    room.on('rejected', (reason, placement) => showMessage(rejectText(reason, placement, tapKind()), 3500)),
    room.on('turned', (item, info = {}) => {
      const facing = facingText(itemFacing(item), placementFor(item));
      showMessage(info.skipped ? translate('buildMenu.turnedSkipped', { facing }) : facing, 2500);
    }),
    room.on('placed', (item, info = {}) => {
      if (!placing) return;
      if (info.shift || o.settings?.get().keepPlacing) {
        placing = false;
        const seq = placingSeq;
        queueMicrotask(() => {
          if (destroyed || placingSeq !== seq) return;
          if (!takeAnother(item)) endPlacing(false);
        });
        return;
      }
      showMessage(translate('buildMenu.placed'), 2500);
      endPlacing(false);
    }),
    room.on('cancelled', () => {
      if (!placing) return;
      showMessage(translate('buildMenu.backInStorage'), 2500);
      endPlacing(true);
    }),
    room.on('putAway', (item, riders = []) => {
      showMessage(
        translate('buildMenu.putAwayNamed', { riders: riders.length, name: lowerIfEnglish(nameOfDef(item.defId)) }),
        3500,
      );
      render();
      win.requestAnimationFrame(() => {
        if (destroyed || peek) return;
        const card = grid.querySelector<HTMLElement>(`.sv-store__card[data-id="${CSS.escape(item.defId)}"]`);
        if (!card) return;
        card.scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
        card.classList.remove('is-pulse');
        void card.offsetWidth;
        card.classList.add('is-pulse');
      });
    }),
    room.on('history', (h) => {
      if (h.action === 'undo') showMessage(translate('buildMenu.undone'), 3500);
      else if (h.action === 'redo') showMessage(translate('buildMenu.redone'), 3500);
      updateFooter();
    }),
    room.on('ghost', (info) => {
      ghost = info;
      placeGhostBar();
    }),
  );

  function placeGhostBar(): void {
    const show = placing && touchNow() && ghost !== null;
    setHidden(ghostBar, !show);
    if (!show || !ghost) return;
    setClass(ghostPlace, 'is-invalid', !ghost.valid);
    setAttr(ghostPlace, 'aria-disabled', ghost.valid ? null : 'true');
    const w = ghostBar.offsetWidth;
    const h = ghostBar.offsetHeight;
    const left = Math.max(8, Math.min(win.innerWidth - 8 - w, ghost.x - w / 2));
    let top = ghost.y - 8 - h;
    if (top < 8) top = ghost.bottom + 8;
    ghostBar.style.left = `${Math.round(left)}px`;
    ghostBar.style.top = `${Math.round(top)}px`;
  }

  // Outside hint: a press outside the drawer and ghost bar, not on a canvas, while placing.
  const onOutside = (e: PointerEvent) => {
    if (!placing || isSyntheticPointer(e)) return;
    const t = e.target as Element | null;
    if (!t || wrap.contains(t) || ghostBar.contains(t) || t.closest?.('canvas')) return;
    showMessage(translate('buildMenu.outsideHint', { tap: tapKind() }), 3000);
  };
  doc.addEventListener('pointerdown', onOutside, true);
  offs.push(() => doc.removeEventListener('pointerdown', onOutside, true));

  // ---- rendering ----
  function renderTabs(): void {
    for (const [t, { btn, count }] of tabButtons) {
      const on = t === tab;
      setAttr(btn, 'aria-selected', String(on));
      btn.tabIndex = on ? 0 : -1;
      if (isCardTab(t)) {
        const n = filterPieces(engine.content.furniture, countsOf, filterFor(t)).length;
        setText(count, formatNumber(n));
        setClass(count, 'is-zero', n === 0);
        setAttr(btn, 'aria-label', translate('buildMenu.tab.count', { tab: TAB_LABEL(t), n }));
      }
    }
  }

  function emptyState(t: CardTab): HTMLElement {
    const box = make(doc, 'div', 'sv-store__empty');
    const action = (key: string, fn: () => void) => {
      const b = makeButton(doc, 'sv-build__btn', translate(key));
      b.addEventListener('click', fn);
      box.appendChild(b);
    };
    if (search.trim()) {
      if (t === 'all') {
        box.appendChild(make(doc, 'p', undefined, translate('buildMenu.empty.queryAll', { query: search.trim() })));
        action('buildMenu.empty.clear', () => setSearch(''));
      } else {
        box.appendChild(
          make(doc, 'p', undefined, translate('buildMenu.empty.queryTab', { query: search.trim(), tab: TAB_LABEL(t) })),
        );
        action('buildMenu.empty.searchAll', () => switchTab('all', true));
      }
    } else if (prefs.affordableOnly) {
      box.appendChild(make(doc, 'p', undefined, translate('buildMenu.empty.afford')));
      action('buildMenu.empty.showAll', () => setAffordable(false));
    } else {
      box.appendChild(make(doc, 'p', undefined, translate(t === 'stored' ? 'buildMenu.empty.stored' : 'buildMenu.empty.shelf')));
    }
    return box;
  }

  function renderGrid(t: CardTab): void {
    const list = filterPieces(engine.content.furniture, countsOf, filterFor(t));
    const sig = gridSignature(filterFor(t), engine.save.beans, list, countsOf);
    if (sig === signature) return;
    signature = sig;
    const hadFocus = grid.contains(doc.activeElement);
    const scroll = { top: grid.scrollTop, left: grid.scrollLeft };
    grid.replaceChildren();
    if (!list.length) {
      grid.appendChild(emptyState(t));
      return;
    }
    const lures = (def: FurnitureDef) => def.lureTags.map((tag) => lureTitle(tag, engine.content.cats, engine.save.cats));
    let first: HTMLButtonElement | null = null;
    let remembered: HTMLButtonElement | null = null;
    for (const def of list) {
      const card = buildCard(doc, {
        def,
        counts: countsOf(def.id),
        beans: engine.save.beans,
        thumbnail: safeThumb(def.id),
        lureTitles: lures(def),
      });
      card.el.setAttribute('role', 'listitem');
      card.pick.addEventListener('click', () => cardClicked(def, card.el));
      card.pick.addEventListener('focus', () => {
        focusId = def.id;
      });
      card.sell?.addEventListener('click', () => sellClicked(def));
      if (sheet) card.pick.addEventListener('contextmenu', (e) => showInfo(e, def));
      grid.appendChild(card.el);
      first ??= card.pick;
      if (def.id === focusId) remembered = card.pick;
    }
    const focusPick = remembered ?? first;
    if (focusPick) {
      focusPick.tabIndex = 0;
      if (hadFocus) focusQuietly(focusPick);
    }
    grid.scrollTop = scroll.top;
    grid.scrollLeft = scroll.left;
  }

  function safeThumb(id: string): string | null {
    try {
      return room.thumbnail(id);
    } catch {
      return null;
    }
  }

  function showInfo(e: Event, def: FurnitureDef): void {
    e.preventDefault();
    const placed = engine.placedCount(def.id);
    const titles = def.lureTags.map((tag) => lureTitle(tag, engine.content.cats, engine.save.cats));
    const lures = titles.length ? titles.join(' ') : translate('buildMenu.card.noLures');
    const name = furnitureName(def);
    showMessage(
      placed > 0
        ? translate('buildMenu.card.infoPlaced', { name, n: formatNumber(placed), lures })
        : translate('buildMenu.card.info', { name, lures }),
      6000,
    );
    infoUntil = Date.now() + 700;
  }

  function render(): void {
    if (destroyed) return;
    setText(beansNum, formatNumber(engine.save.beans));
    renderTabs();
    const util = isUtilityTab(tab);
    setClass(wrap, 'is-utility', util);
    setHidden(grid, util);
    setHidden(utility, !util);
    setHidden(tools, util || (sheet && !filterOpen));
    setHidden(foot, util);
    if (filterBtn) {
      setHidden(filterBtn, util);
      setClass(filterBtn, 'is-active', search.trim() !== '' || prefs.affordableOnly || prefs.sort !== 'price-asc');
      setAttr(filterBtn, 'aria-expanded', String(filterOpen));
    }
    if (isCardTab(tab)) renderGrid(tab);
    utilityArea.render(tab);
    const tabName = sheet && util ? TAB_LABEL(tab) : translate('buildMenu.title');
    setText(title, tabName);
    setAttr(panel, 'aria-label', tabName);
    setAttr(done, 'aria-label', sheet && util ? translate('buildMenu.closeTab', { tab }) : translate('buildMenu.close'));
    updateFooter();
    layoutSoon();
  }

  function updateFooter(): void {
    const touch = touchNow();
    const hasSel = selected !== null;
    setClass(wrap, 'is-placing', placing);
    setClass(wrap, 'has-selection', hasSel && !placing);
    turnBtn.replaceChildren(
      turnIcon(doc),
      make(doc, 'span', undefined, translate(touch ? 'buildMenu.turn' : 'buildMenu.turnKey')),
    );
    setHidden(turnBtn, (!hasSel && !placing) || (placing && touch && sheet));
    setHidden(putAwayBtn, !hasSel || placing);
    setHidden(keepBtn, !placing || !o.settings);
    const keepOn = !!o.settings?.get().keepPlacing;
    setAttr(keepBtn, 'aria-pressed', String(keepOn));
    setHidden(undoBtn, placing && sheet);
    setAttr(undoBtn, 'aria-disabled', room.canUndo ? null : 'true');
    setClass(undoBtn, 'is-dim', !room.canUndo);
    if (placeBtn) setHidden(placeBtn, !placing);
    if (cancelBtn) setHidden(cancelBtn, !placing);
    placeGhostBar();
  }

  // ---- tabs, search, filters ----
  function switchTab(t: BuildTab, byPlayer: boolean): void {
    if (byPlayer) autoPeek = false;
    const changed = t !== tab;
    tab = t;
    focusId = null;
    signature = '';
    if (isUtilityTab(t)) setFilterOpen(false);
    storePrefs();
    render();
    grid.scrollTop = 0;
    grid.scrollLeft = 0;
    if (changed || byPlayer) tabButtons.get(t)?.btn.scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
  }
  function setSearch(text: string): void {
    search = text;
    if (searchInput.value !== text) searchInput.value = text;
    render();
    grid.scrollTop = 0;
    grid.scrollLeft = 0;
  }
  function setAffordable(on: boolean): void {
    prefs.affordableOnly = on;
    affordBox.checked = on;
    storePrefs();
    render();
  }
  searchInput.addEventListener('input', () => setSearch(searchInput.value));
  searchInput.addEventListener('keydown', (e) => {
    if (e.key === 'Escape' && searchInput.value) {
      e.preventDefault();
      e.stopPropagation();
      setSearch('');
    } else if (e.key === 'Escape' && filterOpen) {
      e.preventDefault();
      e.stopPropagation();
      setFilterOpen(false);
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
    prefs.sort = (SORTS as readonly string[]).includes(sortSelect.value) ? (sortSelect.value as ShopPrefs['sort']) : 'price-asc';
    storePrefs();
    render();
  });
  affordBox.addEventListener('change', () => setAffordable(affordBox.checked));

  tabRowEl.addEventListener('keydown', (e) => {
    const i = tabs.indexOf(tab);
    const to =
      e.key === 'ArrowRight'
        ? i + 1
        : e.key === 'ArrowLeft'
          ? i - 1
          : e.key === 'Home'
            ? 0
            : e.key === 'End'
              ? tabs.length - 1
              : -2;
    if (to === -2) return;
    e.preventDefault();
    const next = tabs[Math.max(0, Math.min(tabs.length - 1, to))]!;
    if (sheet && peek) setPeek(false, true);
    switchTab(next, true);
    focusQuietly(tabButtons.get(next)?.btn);
  });
  const sideways = (el: HTMLElement) => (e: WheelEvent) => {
    if (Math.abs(e.deltaY) <= Math.abs(e.deltaX) || el.scrollWidth <= el.clientWidth) return;
    el.scrollLeft += e.deltaY;
    e.preventDefault();
  };
  tabRowEl.addEventListener('wheel', sideways(tabRowEl), { passive: false });
  if (sheet) grid.addEventListener('wheel', sideways(grid), { passive: false });

  grid.addEventListener('keydown', (e) => {
    const picks = [...grid.querySelectorAll<HTMLButtonElement>('.sv-store__pick')];
    const i = picks.indexOf(doc.activeElement as HTMLButtonElement);
    if (i < 0) return;
    const firstTop = picks[0]!.offsetTop;
    const cols = sheet ? drawerLayout.sheetRowCount() : Math.max(1, picks.filter((p) => p.offsetTop === firstTop).length);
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
  grid.addEventListener('scroll', () => drawerLayout.updateHasMore(), { passive: true });

  // ---- sheet: peek, filter pop-over ----
  function setPeek(on: boolean, byPlayer: boolean): void {
    if (byPlayer) autoPeek = false;
    peek = on;
    if (on) setFilterOpen(false);
    setClass(wrap, 'is-peek', on);
    if (expand) {
      setHidden(expand, !on);
      setChevron(expand, 'up', 'drawerMove.expand', false, true);
    }
    if (handle) {
      const label = translate(on ? 'drawerMove.expand' : 'drawerMove.collapse');
      setAttr(handle, 'aria-label', label);
      setAttr(handle, 'title', label);
      setAttr(handle, 'aria-expanded', String(!on));
    }
    layoutSoon();
  }
  function setFilterOpen(on: boolean): void {
    if (!sheet || filterOpen === on) return;
    filterOpen = on;
    setClass(wrap, 'is-filter', on);
    setHidden(tools, !on || isUtilityTab(tab));
    if (filterBtn) setAttr(filterBtn, 'aria-expanded', String(on));
    if (on && !isCoarsePointer()) focusQuietly(searchInput);
    layoutSoon();
  }
  if (sheet) {
    const onFilterOutside = (e: PointerEvent) => {
      if (!filterOpen || isSyntheticPointer(e)) return;
      const t = e.target as Node;
      if (tools.contains(t) || filterBtn?.contains(t)) return;
      setFilterOpen(false);
    };
    doc.addEventListener('pointerdown', onFilterOutside, true);
    offs.push(() => doc.removeEventListener('pointerdown', onFilterOutside, true));
    offs.push(
      wireSheetHandle(
        handle!,
        () => peek,
        (outcome) => {
          if (outcome === 'close') o.onClose();
          else setPeek(outcome === 'toggle' ? !peek : outcome === 'peek', true);
        },
      ),
    );
    expand!.addEventListener('click', () => {
      setPeek(false, true);
      focusQuietly(handle);
    });
    setPeek(false, false);
  }

  // ---- start ----
  host.appendChild(wrap);
  if (!sheet)
    movable = makeDrawerMovable({ wrap, panel, head, before: done, onChange: () => win.dispatchEvent(new win.Event('resize')) });
  room.setEditMode(true);
  restoreHint();
  render();
  win.requestAnimationFrame(() => {
    if (destroyed) return;
    drawerLayout.now();
    tabButtons.get(tab)?.btn.scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
  });
  focusQuietly(done);

  return {
    el: wrap,
    refresh: render,
    back() {
      const action = escapeAction({ placing, filterOpen, selected: selected !== null });
      if (action === 'cancel') room.cancelPlacement();
      else if (action === 'filter') setFilterOpen(false);
      else if (action === 'deselect') room.clearSelection();
      return action !== null;
    },
    showTab(requested: string) {
      const t = mapBuildTab(requested);
      if (!tabs.includes(t)) return;
      if (sheet && peek) setPeek(false, true);
      switchTab(t, true);
    },
    isShowing: (requested: string) => tab === mapBuildTab(requested),
    tab: () => tab,
    destroy() {
      if (destroyed) return;
      destroyed = true;
      win.clearTimeout(hintTimer);
      drawerLayout.destroy();
      for (const off of offs.splice(0)) off();
      movable?.destroy();
      if (sheet) host.dispatchEvent(new win.CustomEvent('sv-build-sheet', { bubbles: true, detail: { height: 0 } }));
      ghostBar.remove();
      if (placing) room.cancelPlacement(true);
      placing = false;
      room.setEditMode(false);
      utilityArea.destroy();
      wrap.remove();
    },
  };
}
