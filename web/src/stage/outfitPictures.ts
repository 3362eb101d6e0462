// The outfit pictures travel inside the client as data, as the cat sheets do:
// the desktop serves nothing but its own bundle, and one decode per picture
// is all a page ever does with them.
import { OUTFIT_IMAGE_DIR, registerOutfitImages } from './outfitLayer';

const files = import.meta.glob<string>('../../../assets/outfits/*.png', { eager: true, query: '?inline', import: 'default' });

/** Every bundled outfit picture by the path the outfit layer looks it up under. */
export const bundledOutfitImages: Readonly<Record<string, string>> = Object.fromEntries(
  Object.entries(files).map(([path, url]) => [OUTFIT_IMAGE_DIR + path.slice(path.lastIndexOf('/') + 1), url]),
);

/** Hands the bundled pictures to the outfit layer; calling it again changes nothing. */
export function registerBundledOutfitImages(): void {
  registerOutfitImages(bundledOutfitImages);
}
