// The HUD and its panels: peek bar, navigation, toasts and moments, first
// run and tour, bean history, help, accessibility and the changelog.
export * from './hud';
export * from './peekBar';
export * from './nav';
export * from './toasts';
export * from './moments';
export * from './firstRun';
export * from './history';
export * from './changelog';
export * from './a11y';
export * from './announcer';
export * from './helpPanel';
export * from './shortcuts';
