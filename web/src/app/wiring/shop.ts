// The build menu and the café style panel as the mount builds them: the
// season-filtered engine view, the wardrobe's hooks over the engine's outfit
// operations, the room view, and the shelf the Shop entry goes back to.
import { catDisplayName, contentCatalog, isSeasonallyAvailable } from '../../game/content';
import { cafeSizePrices } from '../../game/content/souvenirs';
import { outfitById, outfitCatalog, type OutfitSlotName } from '../../game/content/outfits';
import type { GameEngine } from '../../game/rules/engine';
import type { IsoRoom } from '../../room/room';
import type { CatSheet } from '../../stage/catSheet';
import { outfitImageUrl } from '../../stage/outfitLayer';
import {
  createBuildMenu,
  createCatPreview,
  createStylePanel,
  loadShopPrefs,
  normalizeBuildTab,
  type BuildSettingsHooks,
  type ShopEngineView,
  type ShopRoomView,
  type WardrobeOptions,
} from '../../ui/shop';
import type { BuildMenuPanel } from './navigation';
import type { Panels } from './panels';

export interface ShopWiringOptions {
  host: HTMLElement;
  engine: GameEngine;
  room: IsoRoom;
  sheetFor: (catId: string) => CatSheet | undefined;
  /** The build menu's "Style" button. */
  openStyle?: () => void;
  /** The build menu's "Bean history" button. */
  openHistory?: () => void;
  /** The build menu's "Cats" button, only when a codex exists. */
  openCodex?: () => void;
  /** The build menu's settings hooks with the "More" tab's settings panel (its own module); by default only the keep-placing setting. */
  settings?: () => BuildSettingsHooks | undefined;
  sheet?: boolean;
}

/** The shelf the player last stood on, where the Shop entry goes back to. */
const lastShelf = (): string => normalizeBuildTab(loadShopPrefs().tab);

/** The engine as the build menu sees it: only the pieces on offer now. */
export function shopEngine(engine: GameEngine): ShopEngineView {
  return {
    get save() {
      return engine.save;
    },
    get content() {
      const now = engine.now();
      return {
        furniture: contentCatalog.furniture.filter((f) => isSeasonallyAvailable(f, engine.save, now)),
        cats: contentCatalog.cats,
      };
    },
    ownedCount: (id) => engine.ownedCount(id),
    placedCount: (id) => engine.placedCount(id),
    canAfford: (id) => engine.canAfford(id),
    buy: (id) => engine.buy(id),
    sellBack: (id) => engine.sellBack(id),
    sellableCount: (id) => engine.sellableCount(id),
    get nextGrowth() {
      return engine.nextGrowth;
    },
  };
}

export function shopRoom(room: IsoRoom): ShopRoomView {
  return {
    setEditMode: (on) => room.setEditMode(on),
    beginPlacement: (id, opts) => room.beginPlacement(id, opts),
    confirmPlacement: () => room.confirmPlacement(),
    cancelPlacement: (silent) => room.cancelPlacement(silent),
    turnCurrent: (dir) => room.turnCurrent(dir),
    removeSelected: () => room.removeSelected(),
    undo: () => room.undo(),
    get canUndo() {
      return room.canUndo;
    },
    clearSelection: () => room.clearSelection(),
    placementOf: (id) => room.placementOf(id),
    frontOf: (id) => room.frontOf(id),
    focusRoom: (label) => room.focusRoom(label),
    thumbnail: (id) => room.thumbnail(id),
    on: (event, fn) => room.on(event, fn as (...args: unknown[]) => void),
  };
}

export function wardrobeOptions(
  engine: GameEngine,
  sheetFor: (catId: string) => CatSheet | undefined,
  initialCat: () => string | null,
): WardrobeOptions {
  const save = () => engine.save;
  const now = () => engine.now();
  return {
    outfits: outfitCatalog.filter((d) => (!d.grant || engine.ownsOutfit(d.id)) && isSeasonallyAvailable(d, save(), now())),
    cats: () =>
      Object.entries(save().cats)
        .filter(([, c]) => c.status === 'resident')
        .map(([id, c]) => ({ id, name: c.name || catDisplayName(id) || id })),
    initialCat,
    owned: (id) => engine.ownsOutfit(id),
    current: (catId) => save().cats[catId]?.outfit ?? {},
    beans: () => save().beans,
    buy: (id) => engine.buyOutfit(id),
    equip: (catId, slot: OutfitSlotName, id) => engine.setOutfit(catId, slot, id),
    color: (catId, id) => engine.outfitColor(catId, id),
    setColor: (catId, id, variant) => engine.setOutfitColor(catId, id, variant),
    thumbnail: (id, variant) => {
      const def = outfitById(id);
      return def ? outfitImageUrl(def, variant) : '';
    },
    makePreview: (el, catId) => {
      const sheet = sheetFor(catId);
      const cat = save().cats[catId];
      return sheet ? createCatPreview(el, sheet, catId, cat?.outfit ?? {}, cat?.outfitColors ?? {}) : null;
    },
  };
}

/** Hands the panels the build menu and the style panel. */
export function provideShopPanels(panels: Panels, o: ShopWiringOptions): void {
  const { engine, room } = o;
  panels.provide('build', ({ tab, cat, onClose }): BuildMenuPanel => {
    // The wardrobe opens on the cat asked for once; later visits start as usual.
    let dressCat = cat ?? null;
    const takeDressCat = (): string | null => {
      const id = dressCat;
      dressCat = null;
      return id;
    };
    const menu = createBuildMenu({
      host: o.host,
      engine: shopEngine(engine),
      room: shopRoom(room),
      settings: o.settings?.() ?? { get: () => engine.save.settings, onChange: (patch) => void engine.updateSettings(patch) },
      wardrobe: wardrobeOptions(engine, o.sheetFor, takeDressCat),
      sizes: cafeSizePrices.map((size) => ({ size })),
      initialTab: tab ?? lastShelf(),
      sheet: o.sheet,
      onClose: () => {
        menu.destroy();
        onClose();
      },
      onStyle: o.openStyle,
      onCodex: o.openCodex,
      onHistory: o.openHistory,
    });
    return {
      close: () => menu.destroy(),
      refresh: () => menu.refresh(),
      back: () => menu.back(),
      tab: () => menu.tab(),
      setTab: (t) => menu.showTab(t ?? lastShelf()),
    };
  });
  panels.provide('style', ({ onClose }) => {
    const panel = createStylePanel({
      host: o.host,
      theme: () => engine.theme,
      beans: () => engine.save.beans,
      owns: (id) => engine.ownsTheme(id),
      buy: (id) => engine.buyTheme(id),
      apply: (partial) => engine.applyTheme(partial),
      preview: (style) => room.setTheme(style),
      onClose: () => {
        off();
        onClose();
      },
    });
    const off = engine.on('change', () => panel.refresh());
    return { close: () => panel.close(), refresh: () => panel.refresh() };
  });
}
