export { createBuildMenu, type BuildMenuHandle, type BuildMenuOptions, type BuildSettingsHooks, type SettingsPanelHandle, type ShopEngineView, type ShopRoomEvents, type ShopRoomView } from './buildMenu';
export { createCatPreview, type PreviewHandle } from './catPreview';
export { isSyntheticPointer, makeDrawerMovable, markSyntheticPointer } from './frame';
export { outfitSpriteKeys, type WornRecord } from './outfitKeys';
export { escapeAction, loadShopPrefs, normalizeBuildTab, shopCardAction } from './rules';
export { createStylePanel, type StylePanelHandle, type StylePanelOptions } from './stylePanel';
export { createWardrobe, type WardrobeOptions } from './wardrobe';
