// The move, new-café and new-home dialogs over the shared dialog frame.
export * from './dialogFrame';
export * from './moveDialog';
export * from './newCafeDialog';
export * from './newHomeNotice';
