// Decodes a picture for the stage: a plain image element (WebKitGTK uploads
// decoded image bitmaps to WebGL as black squares), sampled nearest. The
// library's asset loader is not used: its first load first probes which image
// formats the browser decodes, and on a busy machine that probe alone held
// the strip's first picture back by seconds.
import { ImageSource, type TextureSource } from 'pixi.js';

export type ImageLoader = (url: string) => Promise<TextureSource>;

export const loadImageSource: ImageLoader = async (url) => {
  const image = new Image();
  image.src = url;
  try {
    await image.decode();
  } catch {
    throw new Error(`failed to load ${url.length > 60 ? `${url.slice(0, 60)}…` : url}`);
  }
  return new ImageSource({ resource: image, scaleMode: 'nearest' });
};
