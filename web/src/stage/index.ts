// The pixel stage and its cats, for pages and the game shell. The game rules
// must not import this file (it pulls in the renderer); they import the
// DOM-free modules directly: palette, pixelBuffer, random, catBehaviourTable,
// catBehaviour, catEvents, spriteSheet, scale.
export * from './palette';
export * from './pixelBuffer';
export * from './pixelCanvas';
export * from './random';
export * from '../game/content/catBehaviourTable';
export * from './catBehaviour';
export * from './catEvents';
export * from './spriteSheet';
export * from './catSheet';
export * from './catSheets';
export * from './scale';
export { Stage, MAX_FPS, type StageOptions } from './stage';
export * from './tooltip';
export * from './outfitLayer';
export * from './catActor';
