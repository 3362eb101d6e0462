// Decodes a picture for the stage: a plain image element (WebKitGTK uploads
// decoded image bitmaps to WebGL as black squares), sampled nearest. The
// library's asset loader is not used: its first load first probes which image
// formats the browser decodes, and on a busy machine that probe alone held
// the strip's first picture back by seconds.
import { ImageSource, type TextureSource } from 'pixi.js';

export type ImageLoader = (url: string) => Promise<TextureSource>;

// Resolves on the load event, as the library's own loader does: the stage
// draws from this element on every render, and it is left to the browser to
// decode it when first drawn, as before.
export const loadImageSource: ImageLoader = (url) =>
  new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(new ImageSource({ resource: image, scaleMode: 'nearest' }));
    image.onerror = () => reject(new Error(`failed to load ${url.length > 60 ? `${url.slice(0, 60)}…` : url}`));
    image.src = url;
  });
