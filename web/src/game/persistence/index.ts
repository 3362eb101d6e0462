// Pure café-code codecs and the bookkeeping of moves and new cafés: no DOM,
// no storage. Storage adapters live in `storage/`, the dialogs in `ui/dialogs/`.
export * from './crc32';
export * from './binary';
export * from './inflate';
export * from './compactSave';
export * from './cafeCode';
export * from './moving';
export * from './newCafe';
