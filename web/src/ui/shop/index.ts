export {
  createBuildMenu,
  type BuildSettingsHooks,
  type BuildMenuHandle,
  type ShopEngineView,
  type ShopRoomView,
} from './buildMenu';
export { createCatPreview } from './catPreview';
export { loadShopPrefs, normalizeBuildTab, type BuildTab } from './rules';
export { createStylePanel } from './stylePanel';
export { createWardrobe, type WardrobeOptions } from './wardrobe';
