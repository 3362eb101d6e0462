// The pixel stage: the canvas whose picture is made of base pixels, each an
// integer square of device pixels. It owns the renderer, runs a ticker capped
// at 12 frames a second only while its owner asks, catches everything up on
// the time it slept when woken, and otherwise draws only on request. A tick
// that changed nothing on screen draws nothing: the picture is redrawn only
// when the scene graph holds a change or an owner asked for a render.
// The ticker is stepped from a timer at its own rate, never from an animation
// frame loop: a web view asked for animation frames runs its whole rendering
// update at the display's rate, which costs more than the stage's drawing.
// On the Canvas 2D back end the library draws on a canvas off the page, only
// within the damaged tiles (the rest of its picture is still right), and only
// those tiles are copied to the canvas the page shows (ScreenCopy).
import 'pixi.js/unsafe-eval';
import { Application, Container, loadTextures, Ticker, TextureSource } from 'pixi.js';
import { chooseRenderer, type StageRenderer } from './rendererChoice';
import { adaptLibraryCanvases } from './canvasOnly';
import { tilesCovering, type PixelRect } from './damageTiles';
import { DEFAULT_TILES, layoutSize, sameStageSize, type ScaleLimit, type StageSize } from './scale';
import { scenePending } from './sceneChanges';
import { ALL, SceneDamage } from './sceneDamage';
import { ScreenCopy } from './screenCopy';

export { defaultStageScale, type StageSize, type ScaleLimit } from './scale';

// Pixel art samples nearest everywhere, set before any texture exists.
TextureSource.defaultOptions.scaleMode = 'nearest';

export const MAX_FPS = 12;

export interface StageOptions {
  parent: HTMLElement;
  baseWidth?: number;
  baseHeight?: number;
  tiles?: number;
  scaleOverride?: number | null;
  maxDpr?: number | null;
  /** The 2D back end; by default WebGL unless the page's WebGL is software. */
  renderer?: StageRenderer;
}

type TickFn = (elapsedMs: number) => void;
type ResizeFn = (size: StageSize) => void;

const pageDpr = () => (typeof window !== 'undefined' && window.devicePixelRatio > 0 ? window.devicePixelRatio : 1);
const now = () => performance.now();

/** The canvas the library draws on, off the page; parts of it are copied each render, so it stays in memory rather than on a graphics card. */
function offPageCanvas(): { canvas: HTMLCanvasElement; ctx: CanvasRenderingContext2D | null } {
  const canvas = document.createElement('canvas');
  return { canvas, ctx: canvas.getContext('2d', { alpha: true, willReadFrequently: true }) };
}

export class Stage {
  readonly app: Application;
  readonly world: Container;
  private _size: StageSize;
  private base: { w: number; h: number } | undefined;
  private tiles: number;
  private override: number | null;
  private maxDprCap: number;
  private limit: ScaleLimit | null = null;
  private readonly ticks: TickFn[] = [];
  private readonly resizes: ResizeFn[] = [];
  private stoppedAt: number | null = null;
  private animating = false;
  private frameTimer: ReturnType<typeof setTimeout> | null = null;
  private frames = 0;
  private windowStart = now();
  private fps = 0;
  private renderQueued = false;
  /** True while a tick's owners run: the tick itself then draws whatever they changed. */
  private ticking = false;
  /** True while a wake catches up on the slept span; `verdict` is the owners' last word meanwhile. */
  private catchingUp = false;
  private verdict: 'run' | 'stop' | null = null;
  private renderDue = false;
  private mediaQuery: MediaQueryList | null = null;
  private readonly onMediaChange = () => this.layout();
  private readonly onWindowResize = () => this.layout();
  /** The device pixel ratio of the last layout; 0 before the first. */
  private laidOutDpr = 0;
  private destroyed = false;
  /** With the Canvas 2D back end the library draws off the page and this shows the changes. */
  private readonly screen: ScreenCopy | null;
  /** The library's own context on the off-page canvas, clipped to the damage while it draws. */
  private readonly offPage: CanvasRenderingContext2D | null;
  private readonly damage = new SceneDamage();

  private constructor(
    app: Application,
    opts: StageOptions,
    first: StageSize,
    screen: ScreenCopy | null,
    offPage: CanvasRenderingContext2D | null,
  ) {
    this.app = app;
    this.screen = screen;
    this.offPage = offPage;
    this.world = new Container({ label: 'world' });
    this._size = first;
    this.base =
      opts.baseWidth !== undefined && opts.baseHeight !== undefined ? { w: opts.baseWidth, h: opts.baseHeight } : undefined;
    this.tiles = opts.tiles ?? DEFAULT_TILES;
    this.override = opts.scaleOverride ?? null;
    this.maxDprCap = opts.maxDpr && opts.maxDpr > 0 ? opts.maxDpr : 0;
  }

  static async create(opts: StageOptions): Promise<Stage> {
    const hasBase = opts.baseWidth !== undefined && opts.baseHeight !== undefined;
    const first = layoutSize(pageDpr(), {
      base: hasBase ? { w: opts.baseWidth!, h: opts.baseHeight! } : undefined,
      tiles: opts.tiles ?? DEFAULT_TILES,
      override: opts.scaleOverride ?? null,
      maxDpr: opts.maxDpr ?? null,
    });
    // WebKitGTK uploads decoded image bitmaps to WebGL as black squares;
    // plain image elements upload correctly everywhere. Set before any
    // picture of any page is loaded through the stage's renderer.
    if (loadTextures.config) loadTextures.config.preferCreateImageBitmap = false;
    const renderer = opts.renderer ?? chooseRenderer();
    adaptLibraryCanvases(renderer);
    const offPage = renderer === 'canvas' ? offPageCanvas() : undefined;
    const app = new Application();
    await app.init({
      canvas: offPage?.canvas,
      width: first.physicalWidth,
      height: first.physicalHeight,
      backgroundAlpha: 0,
      antialias: false,
      roundPixels: true,
      resolution: 1,
      autoDensity: false,
      autoStart: false,
      sharedTicker: false,
      preference: renderer,
      // Off the page the stage clears only the tiles it redraws.
      clearBeforeRender: !offPage,
    });
    const screen = offPage ? new ScreenCopy() : null;
    const stage = new Stage(app, opts, first, screen, offPage?.ctx ?? null);
    app.stage.addChild(stage.world);
    app.ticker.maxFPS = MAX_FPS;
    app.ticker.minFPS = 1;
    // The stage renders from its own tick, and only when something changed.
    // Neither ticker runs its own frame loop: the stage's timer steps both.
    app.ticker.remove(app.render, app);
    app.ticker.add(stage.tick, stage);
    app.ticker.stop();
    Ticker.system.autoStart = false;
    Ticker.system.stop();
    if (screen) app.renderer.events.setTargetElement(screen.canvas);
    const canvas = stage.canvas;
    canvas.style.imageRendering = 'pixelated';
    canvas.style.display = 'block';
    opts.parent.appendChild(canvas);
    window.addEventListener('resize', stage.onWindowResize);
    stage.layout();
    return stage;
  }

  /** The canvas on the page: pointer events, size and pixels are read from it. */
  get canvas(): HTMLCanvasElement {
    return this.screen?.canvas ?? this.app.canvas;
  }
  get size(): StageSize {
    return this._size;
  }
  /** The scale the page asked for, or null for the default. */
  get scaleOverride(): number | null {
    return this.override;
  }
  get baseWidth(): number {
    return this._size.baseWidth;
  }
  get baseHeight(): number {
    return this._size.baseHeight;
  }
  get dpr(): number {
    return this.laidOutDpr > 0 ? this._size.physicalWidth / this._size.cssWidth : pageDpr();
  }
  get running(): boolean {
    return this.animating;
  }
  get maxFps(): number {
    return this.app.ticker.maxFPS;
  }
  get measuredFps(): number {
    return this.fps;
  }

  onTick(fn: TickFn): () => void {
    this.ticks.push(fn);
    return () => {
      const i = this.ticks.indexOf(fn);
      if (i >= 0) this.ticks.splice(i, 1);
    };
  }

  onResize(fn: ResizeFn): () => void {
    this.resizes.push(fn);
    return () => {
      const i = this.resizes.indexOf(fn);
      if (i >= 0) this.resizes.splice(i, 1);
    };
  }

  setScaleOverride(value: number | null | undefined): void {
    this.override = value ?? null;
    this.layout();
  }
  setScaleLimit(fn: ScaleLimit | null | undefined): void {
    this.limit = fn ?? null;
    this.layout();
  }
  setBaseSize(width: number, height: number): void {
    this.base = { w: width, h: height };
    this.layout();
  }
  setTiles(count: number): void {
    this.tiles = count;
    this.base = undefined;
    this.layout();
  }
  setMaxDpr(value: number | null | undefined): void {
    const cap = value && value > 0 ? value : 0;
    if (cap === this.maxDprCap) return;
    this.maxDprCap = cap;
    this.layout();
  }
  /** The cap can be lowered, never raised above 12. */
  setMaxFps(value: number): void {
    const fps = Math.min(MAX_FPS, Math.max(1, Math.round(value)));
    if (fps !== this.app.ticker.maxFPS) this.app.ticker.maxFPS = fps;
  }

  setAnimating(on: boolean): void {
    if (this.catchingUp) {
      // Asked while catching up: the last word decides whether the ticker starts.
      this.verdict = on ? 'run' : 'stop';
      return;
    }
    if (on && !this.running) {
      if (this.stoppedAt !== null && this.catchUp() === 'stop') return;
      this.animating = true;
      this.app.ticker.lastTime = now();
      this.queueFrame();
    } else if (!on && this.running) {
      this.animating = false;
      this.cancelFrame();
      this.stoppedAt = now();
      // Stopped by an owner inside a tick, the tick draws right after; an
      // animation frame asked for here would only keep the web view's display
      // clock ticking, and the view keeps it going a while after each one.
      if (!this.ticking) this.queueRender();
    }
  }

  /**
   * The whole slept span in one tick, uncapped, so everything catches up.
   * When an owner then says nothing moves (a clip only turned a frame), the
   * stage draws that change at once and sleeps on without starting a ticker.
   */
  private catchUp(): 'run' | 'stop' {
    const slept = now() - this.stoppedAt!;
    this.stoppedAt = null;
    this.catchingUp = true;
    this.verdict = null;
    try {
      this.callTicks(slept);
    } finally {
      this.catchingUp = false;
    }
    if (this.destroyed) return 'stop';
    if (this.verdict !== 'stop') return 'run';
    this.stoppedAt = now();
    if (this.renderPending()) {
      this.render();
      this.frames++;
    }
    return 'stop';
  }

  /**
   * The next step of the tickers: one frame interval after the capped
   * ticker's last frame slot (it keeps its frames on a fixed grid), plus a
   * millisecond so its whole-millisecond check never skips the step.
   */
  private queueFrame(): void {
    if (this.frameTimer !== null || !this.animating || this.destroyed) return;
    const ticker = this.app.ticker as unknown as { _lastFrame?: number; maxFPS: number };
    const interval = 1000 / ticker.maxFPS;
    const due = (ticker._lastFrame ?? now()) + interval;
    const wait = Number.isFinite(due) ? Math.max(0, Math.ceil(due - now())) : Math.ceil(interval);
    this.frameTimer = setTimeout(this.stepFrame, wait + 1);
  }

  private readonly stepFrame = (): void => {
    this.frameTimer = null;
    if (!this.animating || this.destroyed) return;
    const t = now();
    Ticker.system.update(t);
    this.app.ticker.update(t);
    this.queueFrame();
  };

  private cancelFrame(): void {
    if (this.frameTimer === null) return;
    clearTimeout(this.frameTimer);
    this.frameTimer = null;
  }

  /** One render: at the next animation frame while stopped, with the next tick while running. */
  requestRender(): void {
    this.renderDue = true;
    this.queueRender();
  }

  /** While stopped, one animation frame that draws whatever is pending. */
  private queueRender(): void {
    if (this.running || this.renderQueued || this.destroyed) return;
    this.renderQueued = true;
    requestAnimationFrame(() => {
      this.renderQueued = false;
      if (this.running || this.destroyed || !this.renderPending()) return;
      this.render();
      this.frames++;
    });
  }

  private renderPending(): boolean {
    return this.renderDue || scenePending(this.app.stage);
  }

  snapshot(factor = 1): HTMLCanvasElement | null {
    const k = Math.max(1, Math.floor(factor));
    const { baseWidth: bw, baseHeight: bh, scale } = this._size;
    const out = document.createElement('canvas');
    out.width = bw * k;
    out.height = bh * k;
    const ctx = out.getContext('2d');
    if (!ctx) return null;
    ctx.imageSmoothingEnabled = false;
    this.render();
    ctx.drawImage(this.canvas, 0, 0, bw * scale, bh * scale, 0, 0, bw * k, bh * k);
    return out;
  }

  sampleFps(): number {
    const t = now();
    const elapsed = t - this.windowStart;
    if (elapsed >= 1000) {
      this.fps = Math.round((this.frames * 1000) / elapsed);
      this.frames = 0;
      this.windowStart = t;
    }
    return this.fps;
  }

  destroy(): void {
    if (this.destroyed) return;
    this.destroyed = true;
    this.animating = false;
    this.cancelFrame();
    window.removeEventListener('resize', this.onWindowResize);
    this.mediaQuery?.removeEventListener('change', this.onMediaChange);
    this.mediaQuery = null;
    this.app.destroy({ removeView: true }, { children: true });
    this.screen?.canvas.remove();
  }

  private tick(ticker: Ticker): void {
    this.ticking = true;
    try {
      this.callTicks(ticker.deltaMS);
    } finally {
      this.ticking = false;
    }
    this.frames++;
    if (this.destroyed) return;
    if (this.renderPending()) this.render();
  }

  private render(): void {
    this.renderDue = false;
    if (!this.screen) {
      this.app.render();
      return;
    }
    const tiles = this.damagedTiles();
    this.drawWithin(tiles);
    this.screen.present(this.app.canvas, tiles);
  }

  /** Whole tiles of the off-page canvas that the changes since the last render touch. */
  private damagedTiles(): PixelRect[] {
    const { width, height } = this.app.canvas;
    const damage = this.damage.collect(this.app.stage);
    return tilesCovering(damage === ALL ? [{ x: 0, y: 0, w: width, h: height }] : damage, width, height);
  }

  /**
   * Draws the scene clipped to the tiles, cleared first: outside them the
   * off-page picture is still right, and the 2D context skips whatever falls
   * outside the clip, so a cat's frame costs its own tiles, not the room's.
   * The library still walks the whole scene, which empties its change queues.
   */
  private drawWithin(tiles: readonly PixelRect[]): void {
    const ctx = this.offPage;
    if (!ctx) {
      this.app.render();
      return;
    }
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.beginPath();
    for (const t of tiles) ctx.rect(t.x, t.y, t.w, t.h);
    ctx.clip();
    for (const t of tiles) ctx.clearRect(t.x, t.y, t.w, t.h);
    try {
      this.app.render();
    } finally {
      ctx.restore();
    }
  }

  /** Draws the whole scene again and shows all of it, changed or not. */
  repaint(): void {
    this.damage.reset();
    this.render();
  }

  private callTicks(ms: number): void {
    for (const fn of [...this.ticks]) fn(ms);
  }

  private layout(): void {
    if (this.destroyed) return;
    const dpr = pageDpr();
    const size = layoutSize(dpr, {
      base: this.base,
      tiles: this.tiles,
      override: this.override,
      limit: this.limit,
      maxDpr: this.maxDprCap,
    });
    // A page's own "resize" events and its setters often leave the size as it
    // was: the picture then stays, and only the listeners hear of it.
    const unchanged = dpr === this.laidOutDpr && sameStageSize(size, this._size);
    this._size = size;
    this.laidOutDpr = dpr;
    if (!unchanged) this.resizeCanvas(size, dpr);
    for (const fn of [...this.resizes]) fn(size);
    if (unchanged) return;
    this.render();
    this.frames++;
  }

  private resizeCanvas(size: StageSize, dpr: number): void {
    this.app.renderer.resize(size.physicalWidth, size.physicalHeight, 1);
    this.screen?.resize(size.physicalWidth, size.physicalHeight);
    this.damage.reset();
    this.world.scale.set(size.scale);
    this.world.position.set(0, 0);
    this.canvas.style.width = `${size.cssWidth}px`;
    this.canvas.style.height = `${size.cssHeight}px`;
    this.mediaQuery?.removeEventListener('change', this.onMediaChange);
    this.mediaQuery = typeof matchMedia === 'function' ? matchMedia(`(resolution: ${dpr}dppx)`) : null;
    this.mediaQuery?.addEventListener('change', this.onMediaChange);
  }
}
