// Where saves live: the storage back ends, the save scheduler, the hosted
// per-user copy, the transfer service client, the move operations, the
// backup a move keeps and the page storage every module goes through.
export * from './backends';
export * from './openBackend';
export * from './idbStore';
export * from './scheduler';
export * from './transfer';
export * from './moveOperations';
export * from './hostedStore';
export * from './pageStorage';
export * from './moveBackup';
