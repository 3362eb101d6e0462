// Loads a picture for the stage through the library's asset loader, sampled
// nearest (the stage sets the loader to plain image elements: WebKitGTK
// uploads decoded image bitmaps to WebGL as black squares). The loader starts
// without probing which image formats the browser decodes: every picture here
// is a PNG, and on a busy machine that probe alone held the strip's first
// picture back by seconds.
import { Assets, type Texture, type TextureSource } from 'pixi.js';

export type ImageLoader = (url: string) => Promise<TextureSource>;

let loaderReady: Promise<void> | null = null;

export const loadImageSource: ImageLoader = async (url) => {
  loaderReady ??= Assets.init({ skipDetections: true });
  await loaderReady;
  const texture = await Assets.load<Texture>({ src: url, parser: 'texture', data: { scaleMode: 'nearest' } });
  return texture.source;
};
