// @vitest-environment happy-dom
// The stage's own logic with the renderer replaced by a recording stand-in:
// start-up options, sleeping and catching up, one-shot renders, caps.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const h = vi.hoisted(() => ({ inits: [] as Array<Record<string, unknown>>, renders: 0 }));

vi.mock('pixi.js', async (importOriginal) => {
  const pixi = await importOriginal<typeof import('pixi.js')>();
  class FakeApp {
    ticker = new pixi.Ticker();
    stage = new pixi.Container({ isRenderGroup: true });
    canvas = document.createElement('canvas');
    renderer = {
      name: 'fake',
      events: { target: null as HTMLElement | null, setTargetElement: (el: HTMLElement) => (this.renderer.events.target = el) },
      resize: (w: number, hh: number) => {
        this.canvas.width = w;
        this.canvas.height = hh;
      },
    };
    async init(opts: Record<string, unknown>) {
      h.inits.push(opts);
      if (opts.canvas instanceof HTMLCanvasElement) this.canvas = opts.canvas;
      this.ticker.autoStart = false;
      this.ticker.stop();
    }
    render() {
      h.renders++;
      // What drawing does to the library's change queues: it empties them.
      const group = this.stage.renderGroup!;
      group.structureDidChange = false;
      group.childrenRenderablesToUpdate.index = 0;
      for (const d in group.childrenToUpdate) group.childrenToUpdate[d]!.index = 0;
      const clear = (c: InstanceType<typeof pixi.Container>) => {
        c.didChange = false;
        (c as { didViewUpdate?: boolean }).didViewUpdate = false;
        c.children.forEach(clear);
      };
      clear(this.stage);
    }
    destroy() {
      this.canvas.remove();
    }
  }
  return { ...pixi, Application: FakeApp };
});

const { Stage } = await import('../../src/stage/stage');

let clock = 0;
let frames: FrameRequestCallback[] = [];
const runFrames = () => frames.splice(0).forEach((f) => f(clock));

beforeEach(() => {
  h.inits.length = 0;
  h.renders = 0;
  clock = 1000;
  frames = [];
  vi.spyOn(performance, 'now').mockImplementation(() => clock);
  vi.spyOn(window, 'requestAnimationFrame').mockImplementation((f) => (frames.push(f), frames.length));
  Object.defineProperty(window, 'devicePixelRatio', { value: 1, configurable: true });
});
afterEach(() => vi.restoreAllMocks());

const make = (opts: Partial<Parameters<typeof Stage.create>[0]> = {}) =>
  Stage.create({ parent: document.body, baseWidth: 204, baseHeight: 186, ...opts });

describe('Stage', () => {
  it('starts the renderer it was asked for, stopped, at the integer size, drawing crisp pixels', async () => {
    const s = await make({ renderer: 'webgl' });
    expect(h.inits[0]).toMatchObject({ preference: 'webgl' });
    expect(s.running).toBe(false);
    expect(s.maxFps).toBe(12);
    expect(s.world.scale.x).toBe(2);
    expect(s.canvas.style.imageRendering).toBe('pixelated');
    expect([s.canvas.width, s.canvas.style.width]).toEqual([408, '408px']);
    // Pictures decode to image elements, which every web view uploads correctly.
    const { loadTextures } = await import('pixi.js');
    expect(loadTextures.config?.preferCreateImageBitmap).toBe(false);
    s.destroy();
  });

  it('draws on Canvas 2D by default where the page has no WebGL', async () => {
    const s = await make();
    expect(h.inits[0]).toMatchObject({ preference: 'canvas' });
    // The library draws off the page; the page shows a copy that takes the pointer.
    const app = s.app as unknown as { canvas: HTMLCanvasElement; renderer: { events: { target: unknown } } };
    expect(h.inits[0]!.canvas).toBe(app.canvas);
    expect(app.canvas.isConnected).toBe(false);
    expect(s.canvas).not.toBe(app.canvas);
    expect(s.canvas.parentElement).toBe(document.body);
    expect(app.renderer.events.target).toBe(s.canvas);
    expect([s.canvas.width, s.canvas.height]).toEqual([app.canvas.width, app.canvas.height]);
    s.destroy();
    expect(s.canvas.isConnected).toBe(false);
  });

  it('a tick redraws only when the scene changed or an owner asked', async () => {
    const s = await make();
    const { Sprite, Texture } = await import('pixi.js');
    const cat = s.world.addChild(new Sprite(Texture.WHITE));
    s.requestRender();
    runFrames();
    s.setAnimating(true);
    const tick = (ms = 100) => {
      clock += ms;
      s.app.ticker.update(clock);
    };
    tick();
    const steps: Array<[string, () => void]> = [
      ['nothing', () => {}],
      ['moved', () => (cat.x += 1)],
      ['same place', () => (cat.x += 0)],
      ['hidden', () => (cat.visible = false)],
      ['texture', () => (cat.texture = Texture.EMPTY)],
      ['asked', () => s.requestRender()],
      ['removed', () => cat.removeFromParent()],
      ['nothing after', () => {}],
    ];
    const drew = steps.map(([name, change]) => {
      const before = h.renders;
      change();
      tick();
      return [name, h.renders - before];
    });
    expect(drew).toEqual([
      ['nothing', 0],
      ['moved', 1],
      ['same place', 0],
      ['hidden', 1],
      ['texture', 1],
      ['asked', 1],
      ['removed', 1],
      ['nothing after', 0],
    ]);
    // Stopping with the picture current queues no extra render.
    const stopped = h.renders;
    s.setAnimating(false);
    runFrames();
    expect(h.renders).toBe(stopped);
    s.destroy();
  });

  it('an owner stopping it inside a tick asks for no animation frame; a wake its owners stop again draws at once and sleeps on', async () => {
    const s = await make();
    const { Sprite, Texture } = await import('pixi.js');
    const cat = s.world.addChild(new Sprite(Texture.WHITE));
    s.requestRender();
    runFrames();
    // The owner turns a frame on every tick, then says whether anything still moves.
    let moving = false;
    s.onTick(() => {
      cat.x += 1;
      s.setAnimating(moving);
    });
    s.setAnimating(true);
    let before = h.renders;
    clock += 100;
    s.app.ticker.update(clock);
    expect([s.running, h.renders - before, frames.length]).toEqual([false, 1, 0]);
    // Woken later: the catch-up turns the frame, the owner stops again, the change is drawn now.
    before = h.renders;
    clock += 500;
    s.setAnimating(true);
    expect([s.running, h.renders - before, frames.length]).toEqual([false, 1, 0]);
    // An owner that keeps moving after the catch-up starts the ticker.
    moving = true;
    clock += 500;
    s.setAnimating(true);
    expect(s.running).toBe(true);
    s.destroy();
  });

  it('without a base size it is the 9-tile strip, 432 × 56', async () => {
    const s = await Stage.create({ parent: document.body });
    expect([s.baseWidth, s.baseHeight]).toEqual([432, 56]);
    s.destroy();
  });

  it('wakes with the whole slept time in one tick, uncapped', async () => {
    const s = await make();
    const got: number[] = [];
    s.onTick((ms) => got.push(ms));
    s.setAnimating(true);
    expect(got).toEqual([]);
    s.setAnimating(false);
    expect(s.running).toBe(false);
    clock += 90_000;
    s.setAnimating(true);
    expect(got).toEqual([90_000]);
    expect(s.running).toBe(true);
    s.setAnimating(true);
    expect(got).toEqual([90_000]);
    s.destroy();
  });

  it('coalesces render requests to one per frame and renders none extra while running', async () => {
    const s = await make();
    const before = h.renders;
    s.requestRender();
    s.requestRender();
    s.requestRender();
    expect(frames).toHaveLength(1);
    runFrames();
    expect(h.renders).toBe(before + 1);
    s.setAnimating(true);
    frames = [];
    const running = h.renders;
    s.requestRender();
    expect(frames).toHaveLength(0);
    expect(h.renders).toBe(running);
    s.destroy();
  });

  it('steps at 12 frames a second from a timer, asking for no animation frames while running', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    try {
      const s = await make();
      const ticks: number[] = [];
      s.onTick(() => ticks.push(clock));
      frames = [];
      s.setAnimating(true);
      for (let ms = 0; ms < 1000; ms++) {
        clock += 1;
        vi.advanceTimersByTime(1);
      }
      expect(frames).toHaveLength(0);
      expect(ticks.length).toBe(12);
      // The timer's rounding does not add up into a slower rate.
      expect(ticks.at(-1)! - ticks[0]!).toBeLessThanOrEqual(11 * 85);
      s.setAnimating(false);
      const stopped = ticks.length;
      clock += 500;
      vi.advanceTimersByTime(500);
      expect(ticks.length).toBe(stopped);
      s.destroy();
    } finally {
      vi.useRealTimers();
    }
  });

  it('caps the frame rate at 12 and at least 1', async () => {
    const s = await make();
    s.setMaxFps(30);
    expect(s.maxFps).toBe(12);
    s.setMaxFps(0.4);
    expect(s.maxFps).toBe(1);
    s.setMaxFps(7.6);
    expect(s.maxFps).toBe(8);
    s.destroy();
  });

  it('samples the frame rate only over whole seconds', async () => {
    const s = await make();
    expect(s.sampleFps()).toBe(0);
    for (let i = 0; i < 5; i++) {
      s.requestRender();
      runFrames();
    }
    clock += 1000;
    expect(s.sampleFps()).toBe(6); // five one-shot renders and the first layout's
    s.destroy();
  });

  it('lays out again on setters and tells resize listeners', async () => {
    const s = await make();
    const sizes: number[] = [];
    s.onResize((z) => sizes.push(z.scale));
    s.setScaleOverride(3);
    s.setScaleLimit(() => 1.9);
    s.setScaleLimit(null);
    s.setMaxDpr(2);
    s.setMaxDpr(2);
    s.setTiles(2);
    expect(sizes).toEqual([3, 1, 3, 3, 3]);
    expect([s.baseWidth, s.baseHeight]).toEqual([96, 56]);
    s.destroy();
  });

  it('draws again on a resize only when the size changed; its listeners hear of every one', async () => {
    const s = await make({ renderer: 'webgl' });
    const told: number[] = [];
    s.onResize((z) => told.push(z.scale));
    const renders = h.renders;
    for (let i = 0; i < 3; i++) window.dispatchEvent(new Event('resize'));
    s.setMaxDpr(2);
    expect([h.renders - renders, told]).toEqual([0, [2, 2, 2, 2]]);
    s.setScaleOverride(3);
    expect([h.renders - renders, s.canvas.width, told.at(-1)]).toEqual([1, 612, 3]);
    s.destroy();
  });

  it('snapshot draws the picture at a whole factor, independent of the scale', async () => {
    const s = await make({ scaleOverride: 4 });
    const draws: unknown[][] = [];
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue({
      imageSmoothingEnabled: true,
      drawImage: (...a: unknown[]) => draws.push(a),
    } as never);
    const snap = s.snapshot(2.7)!;
    expect([snap.width, snap.height]).toEqual([408, 372]);
    expect(draws[0]!.slice(1)).toEqual([0, 0, 816, 744, 0, 0, 408, 372]);
    vi.mocked(HTMLCanvasElement.prototype.getContext).mockReturnValue(null);
    expect(s.snapshot()).toBeNull();
    s.destroy();
  });
});
