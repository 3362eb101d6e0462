// A sprite sheet as the client loads it: frames stitched in a row, and the
// sheet document (frame times, clip tags, anchor slices) beside the picture.
import { PixelBuffer } from '../../web/src/stage/pixelBuffer';
import type { Anchors } from './catsPaint';

export interface RenderedSheet {
  name: string;
  png: Buffer;
  doc: object;
  pixels: PixelBuffer;
}

export function sheetDoc(
  name: string,
  cell: number,
  durations: number[],
  tags: Array<[string, number, number]>,
  anchors: Anchors[] | null,
  layer: string,
): object {
  const frames = durations.map((duration, i) => ({
    filename: `${name} ${i}`,
    frame: { x: i * cell, y: 0, w: cell, h: cell },
    rotated: false,
    trimmed: false,
    spriteSourceSize: { x: 0, y: 0, w: cell, h: cell },
    sourceSize: { w: cell, h: cell },
    duration,
  }));
  const slice = (sliceName: 'head' | 'neck', color: string) => ({
    name: sliceName,
    color,
    keys: anchors!.map((a, frame) => {
      const p = a[sliceName]!;
      return { frame, bounds: { x: p[0], y: p[1], w: 1, h: 1 } };
    }),
  });
  return {
    frames,
    meta: {
      app: 'sorvane-pipeline',
      version: '1',
      image: `${name}.png`,
      format: 'RGBA8888',
      size: { w: cell * durations.length, h: cell },
      scale: '1',
      frameTags: tags.map(([tag, from, to]) => ({ name: tag, from, to, direction: 'forward' })),
      layers: [{ name: layer, opacity: 255, blendMode: 'normal' }],
      slices: anchors ? [slice('head', '#0000ffff'), slice('neck', '#ff0000ff')] : [],
    },
  };
}

export function stitch(frames: PixelBuffer[], cell: number): PixelBuffer {
  const out = new PixelBuffer(cell * frames.length, cell);
  frames.forEach((f, i) => {
    for (let y = 0; y < cell; y++) {
      for (let x = 0; x < cell; x++) if (f.alpha(x, y) > 0) out.set(i * cell + x, y, f.rgb(x, y), f.alpha(x, y));
    }
  });
  return out;
}
