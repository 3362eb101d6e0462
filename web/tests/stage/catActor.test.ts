// @vitest-environment happy-dom
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { Container, TextureSource } from 'pixi.js';
import {
  CatActor,
  cancelAllPresses,
  defaultDisplayName,
  floorShadow,
  loadHeartPuff,
  type ActorStage,
} from '../../src/stage/catActor';
import { catEvents } from '../../src/stage/catEvents';
import { catSheetDocs } from '../../src/stage/catSheetData';
import { sheetTextures, type CatSheet } from '../../src/stage/catSheet';
import { mulberry32 } from '../../src/stage/random';
import { parseSpriteSheet } from '../../src/stage/spriteSheet';

function sheet(name = 'mochi', cell?: { w: number; h: number }): CatSheet {
  const parsed = parseSpriteSheet(catSheetDocs[`/assets/sprites/${name}/${name}.json`]);
  const s = sheetTextures(name, parsed, new TextureSource({ width: parsed.size.w, height: parsed.size.h }));
  return cell ? { ...s, cell } : s;
}

function stubStage(): ActorStage & { calls: string[] } {
  const calls: string[] = [];
  return { calls, setAnimating: (on) => calls.push(on ? 'on' : 'off'), requestRender: () => calls.push('render') };
}

interface Ptr {
  button?: number;
  pointerId?: number;
  x?: number;
  y?: number;
}
const ev = (p: Ptr) =>
  ({
    button: p.button ?? 0,
    pointerId: p.pointerId ?? 1,
    clientX: p.x ?? 0,
    clientY: p.y ?? 0,
    getLocalPosition: () => ({ x: (p.x ?? 0) / 3, y: 0 }),
  }) as never;
const fire = (v: Container, name: string, p: Ptr = {}) => v.emit(name as never, ev(p));

let actors: CatActor[] = [];
const room = new Container();
const make = (opts: Partial<ConstructorParameters<typeof CatActor>[1]> = {}, s = sheet()) => {
  const a = new CatActor(s, { rng: mulberry32(1), minX: 0, maxX: 200, x: 30, tooltip: null, reducedMotion: false, ...opts });
  room.addChild(a.view);
  actors.push(a);
  return a;
};

beforeAll(async () => {
  await loadHeartPuff(async () => new TextureSource({ width: 64, height: 16 }));
});
afterEach(() => {
  actors.forEach((a) => a.destroy());
  actors = [];
  catEvents.clear();
});

describe('actor helpers', () => {
  it.each([
    ['pepper-test', 'Pepper'],
    ['placeholder', 'Mochi'],
    ['mochi', 'Mochi'],
    ['grey_cloud', 'Grey Cloud'],
    ['  big--tom  cat ', 'Big Tom Cat'],
  ])('defaultDisplayName(%j) = %j', (id, name) => {
    expect(defaultDisplayName(id)).toBe(name);
  });

  it('floorShadow for a 32-pixel cell is a 12-pixel line from −6', () => {
    const b = floorShadow(14).getLocalBounds();
    expect([b.x, b.width, b.height]).toEqual([-6, 12, 1]);
  });

  it.each([
    ['standing on 32 × 32', { w: 32, h: 32 }, 'idle', [-16, -27, 32, 25]],
    ['lying on 32 × 32', { w: 32, h: 32 }, 'sleep', [-16, -18, 32, 16]],
    ['standing on 48 × 40', { w: 48, h: 40 }, 'idle', [-20, -34, 40, 32]],
  ])('hit area %s', (_n, cell, initial, want) => {
    const a = make({ initial }, sheet('mochi', cell));
    const r = a.hitArea;
    expect([r.x, r.y, r.width, r.height]).toEqual(want);
  });
});

describe('CatActor', () => {
  it('a press and release without moving pets once: sit 2.5 s, heart puff 490 ms', () => {
    const stage = stubStage();
    const a = make({ stage });
    const pets: string[] = [];
    catEvents.on('pet', (p) => pets.push(p.catId));
    fire(a.view, 'pointerdown', { x: 90 });
    fire(a.view, 'pointerup', { x: 90 });
    expect(pets).toEqual(['mochi']);
    expect(a.state).toBe('sit');
    expect(a.machine.remainingMs).toBe(2500);
    expect(a.puffPlaying).toBe(true);
    expect(stage.calls).toContain('on');
    a.update(489);
    expect(a.puffPlaying).toBe(true);
    a.update(1);
    expect(a.puffPlaying).toBe(false);
  });

  it.each([
    ['3 px of travel still pets', 3, false, ['pet']],
    ['4 px starts a drag', 4, false, ['dragstart', 'drop']],
    ['a placed cat never drags', 40, true, ['pet']],
  ])('%s', (_n, travel, placed, want) => {
    const a = make();
    if (placed) a.setExternal(true);
    const got: string[] = [];
    catEvents.on('pet', () => got.push('pet'));
    catEvents.on('dragstart', () => got.push('dragstart'));
    catEvents.on('drop', () => got.push('drop'));
    fire(a.view, 'pointerdown', { x: 90 });
    fire(a.view, 'globalpointermove', { x: 90 + travel });
    fire(a.view, 'pointerup', { x: 90 + travel });
    expect(got).toEqual(want);
  });

  it('a drag clamps to the range, drops at a rounded x and idles 1.2 to 3 s', () => {
    const a = make({ minX: 10, maxX: 60 });
    const drops: number[] = [];
    catEvents.on('drop', (p) => drops.push(p.x));
    fire(a.view, 'pointerdown', { x: 90 });
    fire(a.view, 'globalpointermove', { x: 600 });
    expect(a.worldX).toBe(60);
    fire(a.view, 'globalpointermove', { x: 100 });
    expect(a.isDragging).toBe(true);
    fire(a.view, 'pointerupoutside', { x: 100 });
    expect(drops).toEqual([Math.round(100 / 3)]);
    expect(a.state).toBe('idle');
    expect(a.machine.remainingMs).toBeGreaterThanOrEqual(1200);
    expect(a.machine.remainingMs).toBeLessThanOrEqual(3000);
  });

  it('ignores a right button and a second pointer during a press', () => {
    const a = make();
    const pets: string[] = [];
    catEvents.on('pet', (p) => pets.push(p.catId));
    fire(a.view, 'pointerdown', { button: 2 });
    fire(a.view, 'pointerup', { button: 2 });
    expect(pets).toEqual([]);
    fire(a.view, 'pointerdown', { pointerId: 1 });
    fire(a.view, 'pointerdown', { pointerId: 2 });
    fire(a.view, 'pointerup', { pointerId: 2 });
    expect(pets).toEqual([]);
    fire(a.view, 'pointerup', { pointerId: 1 });
    expect(pets).toEqual(['mochi']);
  });

  it('cancelAllPresses ends a drag with a drop and a plain press silently', () => {
    const a = make();
    const b = make({ x: 100 });
    const got: string[] = [];
    catEvents.on('drop', (p) => got.push(`drop:${p.catId}`));
    catEvents.on('pet', (p) => got.push(`pet:${p.catId}`));
    fire(a.view, 'pointerdown', { x: 90 });
    fire(a.view, 'globalpointermove', { x: 120 });
    fire(b.view, 'pointerdown', { x: 300, pointerId: 7 });
    cancelAllPresses();
    fire(b.view, 'pointerup', { x: 300, pointerId: 7 });
    expect(got).toEqual(['drop:mochi']);
  });

  it('heart puff sits 3 px above the head point, mirrored when facing left', () => {
    const a = make({ initial: 'idle' });
    a.setForced('idle');
    a.pet();
    const puff = a.view.children[3]!;
    const head = { x: 0, y: 0 };
    Object.assign(head, (a as unknown as { clip: { anchors: Array<{ head: { x: number; y: number } }> } }).clip.anchors[0]!.head);
    a.placeAt(30, 51, 1);
    a.setExternal(true);
    a.pet();
    expect([puff.x, puff.y]).toEqual([-16 + head.x, -32 + head.y - 3]);
    a.placeAt(30, 51, -1);
    expect([puff.x, puff.y]).toEqual([-16 + (31 - head.x), -32 + head.y - 3]);
  });

  it('asks for every tick only while walking; in place it names its next change: the state ending or the next frame', () => {
    const a = make({ initial: 'sleep' });
    expect(a.needsTicks()).toBe(false);
    expect(a.msUntilChange()).toBe(a.machine.remainingMs);
    const w = make({ initial: 'walk' });
    expect(w.needsTicks()).toBe(true);
    // A forced state never ends, yet its clip turns: mochi's sit shows each frame for 500 ms.
    w.setForced('sit');
    expect(w.needsTicks()).toBe(false);
    expect(w.msUntilChange()).toBe(500);
    w.update(200);
    expect(w.msUntilChange()).toBe(300);
    const i = make({ initial: 'idle' });
    expect(i.needsTicks()).toBe(false);
    expect(i.msUntilChange()).toBe(Math.min(i.machine.remainingMs, 400));
  });

  it('sleeps through turns to a frame that looks the same, and shows the next different one on time', () => {
    // Mochi's idle frames 0 and 3 look alike, and sit's first two (8 and 9); the rest differ.
    const parsed = parseSpriteSheet(catSheetDocs['/assets/sprites/mochi/mochi.json']);
    const data = new Uint8ClampedArray(parsed.size.w * parsed.size.h * 4);
    parsed.frames.forEach((f, i) => (data[f.x * 4] = i === 3 ? 0 : i === 9 ? 8 : i));
    const source = new TextureSource({ width: parsed.size.w, height: parsed.size.h });
    const alike = sheetTextures('mochi', parsed, source, { width: parsed.size.w, height: parsed.size.h, data });
    const a = make({ initial: 'idle' }, alike);
    a.setForced('idle');
    expect(a.msUntilChange()).toBe(400);
    a.update(1200 + 100);
    // On frame 3, which looks like frame 0: the next change is frame 1, after the rest of 3 and all of 0.
    expect(a.msUntilChange()).toBe(300 + 400);
    a.setForced('sit');
    expect(a.msUntilChange()).toBe(500 + 500);
    a.update(1000);
    expect(a.msUntilChange()).toBe(500);
  });

  it('reduced motion stops a walking cat at once and shows idle', () => {
    const a = make({ initial: 'walk' });
    expect(a.clipName).toBe('walk');
    a.setReducedMotion(true);
    expect(a.state).toBe('idle');
    expect(a.clipName).toBe('idle');
    const x = a.worldX;
    a.update(500);
    expect(a.worldX).toBe(x);
  });

  it('walks on its own floor inside its range', () => {
    const a = make({ initial: 'walk', minX: 20, maxX: 40, x: 30 });
    for (let i = 0; i < 100; i++) {
      a.update(83);
      expect(a.worldX).toBeGreaterThanOrEqual(20);
      expect(a.worldX).toBeLessThanOrEqual(40);
    }
  });

  it('a sheet without the state clip plays idle', () => {
    const a = make({}, sheet('placeholder'));
    a.play('play', 3000);
    expect(a.state).toBe('play');
    expect(a.clipName).toBe('idle');
  });
});

describe('CatActor names and lines', () => {
  afterEach(() => vi.useRealTimers());

  it('hover shows the name after 400 ms, leaving earlier shows nothing; say replaces a shown text at once and hides 4 s later', async () => {
    vi.useFakeTimers();
    const { Tooltip } = await import('../../src/stage/tooltip');
    const tip = new Tooltip();
    const a = make({ tooltip: tip, displayName: 'Mochi' });
    const b = make({ tooltip: tip, id: 'smoke', x: 90 });
    fire(a.view, 'pointerover');
    vi.advanceTimersByTime(300);
    fire(a.view, 'pointerout');
    vi.advanceTimersByTime(500);
    expect(tip.isVisible).toBe(false);

    fire(a.view, 'pointerover');
    vi.advanceTimersByTime(400);
    expect([tip.isVisible, tip.element.textContent]).toEqual([true, 'Mochi']);
    a.say('Stretch time!');
    expect(tip.element.textContent).toBe('Stretch time!');
    vi.advanceTimersByTime(3000);
    fire(b.view, 'pointerover');
    expect(tip.element.textContent).toBe('Smoke');
    vi.advanceTimersByTime(1000);
    expect(tip.isVisible).toBe(false);
    tip.destroy();
  });
});
