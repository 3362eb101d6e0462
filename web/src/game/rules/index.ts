// The game rules and the engine that applies them.
export * from './types';
export * from './random';
export * from './time';
export * from './economy';
export * from './streak';
export * from './discovery';
export * from './errands';
export * from './regular';
export * from './achievements';
export * from './catalogues';
export * from './engine';
export * from './devGrant';
