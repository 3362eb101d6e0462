// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { BrowserAdapter, DOMAdapter } from 'pixi.js';
import { adaptLibraryCanvases } from '../../src/stage/canvasOnly';

describe('the library canvases on each back end', () => {
  afterEach(() => {
    DOMAdapter.set(BrowserAdapter);
    vi.restoreAllMocks();
  });

  it('on Canvas 2D refuse every WebGL kind without asking the canvas, and pass other kinds through; on WebGL they are the browser’s again', () => {
    const asked = vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
    adaptLibraryCanvases('canvas');
    const canvas = DOMAdapter.get().createCanvas(3, 2) as HTMLCanvasElement;
    expect([canvas.width, canvas.height]).toEqual([3, 2]);
    for (const kind of ['webgl', 'webgl2', 'experimental-webgl']) expect(canvas.getContext(kind as 'webgl')).toBeNull();
    expect(asked).not.toHaveBeenCalled();
    canvas.getContext('2d', { willReadFrequently: true });
    expect(asked).toHaveBeenCalledWith('2d', { willReadFrequently: true });

    adaptLibraryCanvases('webgl');
    expect(DOMAdapter.get()).toBe(BrowserAdapter);
  });
});
