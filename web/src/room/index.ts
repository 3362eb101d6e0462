// The isometric room's public face for the game shell, the shop and the pages.
export { createRoom, IsoRoom, type RoomEvent, type RoomOptions } from './room';
export { editKeyAction, type KeyAction } from './keys';
export * from '../game/rules/placement/geometry';
export { buildWalkGrid, findPath, nearestOpenTile, reachableTiles, windowSeat, octileDistance, type Tile, type WalkGrid } from '../game/rules/placement/walk';
export { buildRoomTexture, buildFloorGrid, silhouetteRows, hash01 } from './shell';
export { buildRoomTextures, type RoomTextures } from './shellTextures';
export { buildSpriteLibrary, repaintSprite, souvenirShelfId, souvenirShelfSprite, souvenirIconBuffer, type SpriteLibrary, type SpriteEntry } from './sprites';
export { souvenirIcon, bufferDataUrl } from './textures';
export { validateFurnitureManifest, furnitureManifest } from './manifest';
export type { FurnitureSpriteDef, DefLookup, Placement } from '../game/content/footprints';
export { BrewFx, RewardFx } from './effects';
export { CatDriver } from './catDriver';
