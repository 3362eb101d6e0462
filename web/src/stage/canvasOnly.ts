// On the Canvas 2D back end the library still builds its WebGL shader
// programs, and the first one asks a throwaway WebGL context for the best
// float precision. In a web view that context starts the whole GL stack, a
// software rasteriser included: tens of megabytes held for as long as the page
// runs, for a stage that never draws with it. Once the stage draws on Canvas
// 2D, the canvases the library makes answer no WebGL; the library then takes
// its default precision.
import { BrowserAdapter, DOMAdapter, type Adapter } from 'pixi.js';
import type { StageRenderer } from './rendererChoice';

const WEBGL = /webgl/i;

/** The browser's adapter, whose new canvases refuse WebGL contexts and give every other kind as before. */
const canvasOnlyAdapter: Adapter = {
  ...BrowserAdapter,
  createCanvas(width, height) {
    const canvas = BrowserAdapter.createCanvas(width, height) as HTMLCanvasElement;
    const own = canvas.getContext.bind(canvas) as (kind: string, options?: unknown) => RenderingContext | null;
    canvas.getContext = ((kind: string, options?: unknown) =>
      WEBGL.test(kind) ? null : own(kind, options)) as HTMLCanvasElement['getContext'];
    return canvas;
  },
};

/** The library's new canvases refuse WebGL for a stage on Canvas 2D, and give it again for one on WebGL. */
export function adaptLibraryCanvases(renderer: StageRenderer): void {
  DOMAdapter.set(renderer === 'canvas' ? canvasOnlyAdapter : BrowserAdapter);
}
