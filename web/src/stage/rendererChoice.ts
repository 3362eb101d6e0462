// Which 2D back end draws the stage. WebGL is preferred; where the page's
// WebGL is a software rasteriser every frame is shaded on the CPU, and the
// library's Canvas 2D back end draws the same nearest-sampled sprites for a
// fraction of the cost, so it takes over there.
export type StageRenderer = 'webgl' | 'canvas';

const SOFTWARE_GL = /llvmpipe|softpipe|swiftshader|swrast|lavapipe|software|basic render/i;

/** The WebGL renderer's name as the page sees it, or null without WebGL. */
function webGlRendererName(doc: Document): string | null {
  const probe = doc.createElement('canvas');
  const gl = (probe.getContext('webgl2') ?? probe.getContext('webgl')) as WebGLRenderingContext | null;
  if (!gl) return null;
  const info = gl.getExtension('WEBGL_debug_renderer_info');
  const name: unknown = gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER);
  gl.getExtension('WEBGL_lose_context')?.loseContext();
  return typeof name === 'string' ? name : '';
}

function isSoftwareRenderer(name: string): boolean {
  return SOFTWARE_GL.test(name);
}

/**
 * What the desktop host knows of the machine's graphics (it injects this
 * before the page runs): web views may mask the WebGL renderer's real name.
 */
interface GraphicsHint {
  softwareGl?: boolean;
  renderer?: string;
}

const pageHint = (): unknown => (globalThis as { __SORVANE_GRAPHICS__?: unknown }).__SORVANE_GRAPHICS__;

/** WebGL unless the page's WebGL is missing or rendered in software; the host's hint decides first. */
export function chooseRenderer(doc: Document = document, hint: unknown = pageHint()): StageRenderer {
  const told = hint !== null && typeof hint === 'object' ? (hint as GraphicsHint) : {};
  if (told.renderer === 'webgl' || told.renderer === 'canvas') return told.renderer;
  if (told.softwareGl === true) return 'canvas';
  const name = webGlRendererName(doc);
  return name === null || isSoftwareRenderer(name) ? 'canvas' : 'webgl';
}
