// The stage's back end: WebGL on real graphics hardware, Canvas 2D where the
// page has no WebGL or its WebGL is a software rasteriser.
import { describe, expect, it } from 'vitest';
import { chooseRenderer } from '../../src/stage/rendererChoice';

const UNMASKED = 0x9246;

/** A document whose canvases offer a WebGL context naming `renderer` (null: no WebGL). */
function docWith(renderer: string | null, debugInfo = true): { doc: Document; lost: () => boolean } {
  let lost = false;
  const gl = {
    RENDERER: 0x1f01,
    getExtension: (name: string) =>
      name === 'WEBGL_debug_renderer_info'
        ? debugInfo
          ? { UNMASKED_RENDERER_WEBGL: UNMASKED }
          : null
        : name === 'WEBGL_lose_context'
          ? { loseContext: () => (lost = true) }
          : null,
    getParameter: (p: number) => (p === UNMASKED ? renderer : 'WebKit WebGL'),
  };
  const doc = { createElement: () => ({ getContext: () => (renderer === null ? null : gl) }) } as unknown as Document;
  return { doc, lost: () => lost };
}

describe('chooseRenderer', () => {
  it.each([
    ['llvmpipe (LLVM 15.0.6, 256 bits)', 'canvas'],
    ['ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)', 'canvas'],
    ['softpipe', 'canvas'],
    ['Microsoft Basic Render Driver', 'canvas'],
    ['Mesa Intel(R) UHD Graphics 620 (KBL GT2)', 'webgl'],
    ['AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)', 'webgl'],
    [null, 'canvas'],
  ])('%s → %s', (name, want) => {
    const { doc, lost } = docWith(name);
    expect(chooseRenderer(doc)).toBe(want);
    if (name !== null) expect(lost()).toBe(true); // the probe context is given back at once
  });

  it('keeps WebGL when the page hides the renderer name', () => {
    expect(chooseRenderer(docWith('llvmpipe', false).doc)).toBe('webgl');
  });

  it.each([
    [{ softwareGl: true }, 'Apple GPU', 'canvas'],
    [{ softwareGl: false }, 'Apple GPU', 'webgl'],
    [{ softwareGl: true, renderer: 'webgl' }, 'Apple GPU', 'webgl'],
    [{ renderer: 'canvas' }, 'Mesa Intel(R) UHD Graphics 620', 'canvas'],
    [{ renderer: 'vulkan' }, 'llvmpipe', 'canvas'],
    ['software', 'Mesa Intel(R) UHD Graphics 620', 'webgl'],
  ])('the host hint %j over a page that names %s → %s', (hint, name, want) => {
    expect(chooseRenderer(docWith(name).doc, hint)).toBe(want);
  });
});
