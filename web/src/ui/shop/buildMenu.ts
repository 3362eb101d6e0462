// The build menu: buy furniture with beans, take pieces out of storage and
// place them, sell bought pieces back, and reach the wardrobe and "More"
// tabs. While it is open the room is in edit mode; the build menu only talks to
// the room and the engine view it is given and never writes the layout.
import type { CatDef, FurnitureDef } from '../../game/content/catalog';
import type { PlacedItem } from '../../game/save';
import { ensureStyle, focusQuietly } from '../dom';
import { makeDrawerMovable } from './buildMenu/frame';
import {
  escapeAction,
  loadShopPrefs,
  mapBuildTab,
  tabRow,
  type BuildTab,
  type GrowthInfo,
  type Placement,
  type ShopPrefs,
} from './rules';
import { BUILD_CSS } from './shopStyle';
import { buildMenuSkeleton, type BuildMenuActions } from './buildMenu/skeleton';
import type { WardrobeOptions } from './wardrobe';
import { createUtilityArea } from './utilityArea';
import { BuildMenuLayout } from './buildMenu/layout';
import { placeGhostBar, updateFooter } from './buildMenu/footer';
import { restoreHint } from './buildMenu/hint';
import { wireFilters, wireGrid, wireTabRow } from './buildMenu/input';
import { listenToRoom } from './buildMenu/roomEvents';
import { leavePeek, setFilterOpen, wireFilterOutside, wireSheet } from './buildMenu/sheet';
import { initialState, trackPointer, type BuildMenu } from './buildMenu/state';
import { render, renderTitle, switchTab } from './buildMenu/view';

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

/** The room's events the build menu listens to, with their arguments. */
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
  /** Which way the piece's drawn front looks on screen; left when not given. */
  frontOf?(defId: string): 'left' | 'right';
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

export function createBuildMenu(o: BuildMenuOptions): BuildMenuHandle {
  const { host, engine, room } = o;
  const doc = host.ownerDocument;
  const win = doc.defaultView!;
  ensureStyle(doc, 'sv-build-style', BUILD_CSS);
  const sheet = o.sheet ?? host.closest('.pk') !== null;
  const prefs: ShopPrefs = loadShopPrefs();
  const tabs = tabRow(engine.content.furniture, !!o.wardrobe);
  const initial = mapBuildTab(o.initialTab ?? prefs.tab);
  const s = initialState(tabs.includes(initial) ? initial : 'all');
  const offs: Array<() => void> = [trackPointer(doc)];
  const ui = buildMenuSkeleton(
    doc,
    { sheet, tabs, prefs },
    menuActions(o, () => d),
  );
  const utilityArea = createUtilityArea({ ...o, doc, utility: ui.utility });
  const layout = new BuildMenuLayout({
    win,
    host,
    wrap: ui.wrap,
    panel: ui.panel,
    body: ui.body,
    tools: ui.tools,
    grid: ui.grid,
    tabRow: ui.tabRowEl,
    sheet,
    peek: () => s.peek,
    filterOpen: () => s.filterOpen,
    standingHint: () => !s.placing && !s.messageUp,
    footerInUse: () => s.placing || s.messageUp || s.selected !== null,
    tab: () => s.tab,
    movable: () => s.movable,
    destroyed: () => s.destroyed,
    afterLayout: () => placeGhostBar(d),
    // A drawer with room again shows its tools in their row: no pop-over is left open over them.
    onTight: (tight) => {
      if (!tight) setFilterOpen(d, false);
      renderTitle(d);
    },
  });
  const d: BuildMenu = { o, engine, room, doc, win, sheet, prefs, tabs, ui, layout, utilityArea, offs, s };

  listenToRoom(d);
  wireFilters(d);
  wireTabRow(d);
  wireGrid(d);
  wireFilterOutside(d);
  if (sheet) wireSheet(d);
  start(d);
  return handleOf(d);
}

/** What the build menu's own buttons do. */
function menuActions(o: BuildMenuOptions, menu: () => BuildMenu): BuildMenuActions {
  return {
    close: () => o.onClose(),
    style: o.onStyle,
    codex: o.onCodex,
    tab: (t) => {
      leavePeek(menu());
      switchTab(menu(), t, true);
    },
    toggleFilter: () => setFilterOpen(menu(), !menu().s.filterOpen),
    turn: () => o.room.turnCurrent(1),
    putAway: () => o.room.removeSelected(),
    toggleKeep: () => {
      o.settings?.onChange({ keepPlacing: !o.settings.get().keepPlacing });
      updateFooter(menu());
    },
    undo: () => o.room.undo(),
    place: () => o.room.confirmPlacement(),
    cancel: () => o.room.cancelPlacement(),
  };
}

function start(d: BuildMenu): void {
  const { win, room, s } = d;
  const { wrap, panel, head, done } = d.ui;
  d.o.host.appendChild(wrap);
  room.setEditMode(true);
  restoreHint(d);
  // The render queues the first sizing; the movable frame's first clamp is
  // queued after it, so it sees the build menu at its real size, not the unsized
  // one that still sticks out above the page.
  render(d);
  if (!d.sheet)
    s.movable = makeDrawerMovable({
      wrap,
      panel,
      head,
      before: done,
      onChange: () => win.dispatchEvent(new win.Event('resize')),
    });
  win.requestAnimationFrame(() => {
    if (s.destroyed) return;
    // The first layout also shows the current tab in its row.
    d.layout.now();
  });
  focusQuietly(done);
}

function handleOf(d: BuildMenu): BuildMenuHandle {
  const { s, room, win } = d;
  return {
    el: d.ui.wrap,
    refresh: () => render(d),
    back() {
      const action = escapeAction({ placing: s.placing, filterOpen: s.filterOpen, selected: s.selected !== null });
      if (action === 'cancel') room.cancelPlacement();
      else if (action === 'filter') setFilterOpen(d, false);
      else if (action === 'deselect') room.clearSelection();
      return action !== null;
    },
    showTab(requested: string) {
      const t = mapBuildTab(requested);
      if (!d.tabs.includes(t)) return;
      leavePeek(d);
      switchTab(d, t, true);
    },
    isShowing: (requested: string) => s.tab === mapBuildTab(requested),
    tab: () => s.tab,
    destroy() {
      if (s.destroyed) return;
      s.destroyed = true;
      win.clearTimeout(s.hintTimer);
      d.layout.destroy();
      for (const off of d.offs.splice(0)) off();
      s.movable?.destroy();
      if (d.sheet) d.o.host.dispatchEvent(new win.CustomEvent('sv-build-sheet', { bubbles: true, detail: { height: 0 } }));
      d.ui.ghostBar.remove();
      if (s.placing) room.cancelPlacement(true);
      s.placing = false;
      room.setEditMode(false);
      d.utilityArea.destroy();
      d.ui.wrap.remove();
    },
  };
}
