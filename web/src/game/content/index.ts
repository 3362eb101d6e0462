// The content tables, each validated when this module loads.
export * from './text';
export * from './seasons';
export * from './catalog';
export * from './souvenirs';
export * from './coats';
export * from './ownCats';
export * from './outfits';
export * from './styles';
export * from './seasonCards';
