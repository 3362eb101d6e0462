// Where saves live: the storage back ends, the save scheduler, the hosted
// per-user copy, the transfer service client, the move operations and the
// backup a move keeps. The page's own storage is core/pageStorage.ts.
export * from './backends';
export * from './openBackend';
export * from './idbStore';
export * from './scheduler';
export * from './transfer';
export * from './moveOperations';
export * from './hostedStore';
export * from './moveBackup';
