// Where saves live: the storage back ends, the save scheduler, the hosted
// per-user copy, the transfer service client and the move operations.
export * from './backends';
export * from './openBackend';
export * from './idbStore';
export * from './scheduler';
export * from './transfer';
export * from './moveOperations';
export * from './hostedStore';
