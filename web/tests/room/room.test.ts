// @vitest-environment happy-dom
import { Container } from 'pixi.js';
import { beforeAll, describe, expect, it } from 'vitest';
import type { PlacedItem } from '../../src/game/save/cafe';
import { usableDemoLayout } from '../../src/room/demoLayout';
import { IsoRoom } from '../../src/room/room';
import { buildSpriteLibrary, type SpriteLibrary } from '../../src/room/sprites';
import { PixelBuffer } from '../../src/stage/pixelBuffer';
import { mulberry32 } from '../../src/stage/random';
import type { Stage } from '../../src/stage/stage';
import type { CatActor } from '../../src/stage/catActor';

let lib: SpriteLibrary;

beforeAll(async () => {
  // Solid frames of the manifest's sizes stand in for the decoded pictures.
  lib = await buildSpriteLibrary({
    decode: async () => {
      const b = new PixelBuffer(400, 100);
      for (let y = 0; y < 100; y++) for (let x = 0; x < 400; x++) b.set(x, y, 0x808080);
      return b;
    },
    images: new Proxy(
      {},
      { get: (_t, key) => (typeof key === 'string' && key.startsWith('/assets/iso/') ? key : undefined) },
    ) as Record<string, string>,
    log: () => {},
  });
});

interface FakeStage {
  canvas: HTMLCanvasElement;
  world: Container;
  size: { scale: number };
  animating: boolean[];
  tick: (dt: number) => void;
  onTick(fn: (dt: number) => void): () => void;
  setAnimating(on: boolean): void;
  requestRender(): void;
}

function fakeStage(): FakeStage {
  const ticks: Array<(dt: number) => void> = [];
  return {
    canvas: document.createElement('canvas'),
    world: new Container(),
    size: { scale: 1 },
    animating: [],
    tick: (dt) => ticks.forEach((f) => f(dt)),
    onTick(fn) {
      ticks.push(fn);
      return () => ticks.splice(ticks.indexOf(fn), 1);
    },
    setAnimating(on) {
      this.animating.push(on);
    },
    requestRender() {},
  };
}

function makeRoom(placed: readonly PlacedItem[] = usableDemoLayout((id) => lib.byId.get(id)?.def), size = 6) {
  const stage = fakeStage();
  let now = 0;
  const room = new IsoRoom({ stage: stage as unknown as Stage, size, placed, rng: mulberry32(7), now: () => now }, lib);
  const events: unknown[][] = [];
  for (const name of [
    'placed',
    'moved',
    'removed',
    'cancelled',
    'rejected',
    'select',
    'changed',
    'turned',
    'putAway',
    'history',
  ] as const) {
    room.on(name, (...args: unknown[]) => events.push([name, ...args]));
  }
  return { room, stage, events, advance: (ms: number) => (now += ms) };
}

/** Drives the ghost with arrow keys to a tile. */
function steer(room: IsoRoom, gx: number, gy: number): void {
  for (let i = 0; i < 20; i++) {
    const g = room.ghostItem()!;
    if (g.gx < gx) room.nudge('ArrowRight');
    else if (g.gx > gx) room.nudge('ArrowLeft');
    else if (g.gy < gy) room.nudge('ArrowDown');
    else if (g.gy > gy) room.nudge('ArrowUp');
  }
}

/** Just enough of a cat actor for the room: a view, a hit box, and a behaviour state. */
function fakeCat(id: string) {
  return {
    id,
    view: new Container(),
    state: 'walk',
    forced: null as string | null,
    machine: { drowsiness: 0 },
    plays: [] as string[],
    x: 0,
    y: 0,
    external: false,
    update() {},
    play(state: string) {
      this.plays.push(state);
      this.state = state;
    },
    needsTicks() {
      return this.state === 'walk';
    },
    msUntilChange() {
      return Infinity;
    },
    setExternal(on: boolean) {
      this.external = on;
    },
    placeAt(x: number, y: number) {
      this.x = x;
      this.y = y;
    },
    hitBounds() {
      return { x: this.x - 10, y: this.y - 20, width: 20, height: 20 };
    },
  };
}
const asActor = (c: ReturnType<typeof fakeCat>) => c as unknown as CatActor;

const names = (events: unknown[][]) => events.map((e) => e[0]);

describe('room view', () => {
  it('drops a piece, then undo restores the layout and says so', () => {
    const { room, events } = makeRoom();
    const before = room.getPlaced();
    room.beginPlacement('chair');
    steer(room, 4, 2);
    expect(room.ghostItem()).toMatchObject({ gx: 4, gy: 2 });
    expect(room.confirmPlacement()).toBe(true);
    expect(room.getPlaced()).toHaveLength(before.length + 1);
    expect(names(events)).toEqual(['select', 'placed', 'changed', 'history']);
    events.length = 0;
    expect(room.undo()).toBe(true);
    expect(room.getPlaced()).toEqual(before);
    expect(events).toContainEqual(['history', { canUndo: false, canRedo: true, action: 'undo' }]);
    expect(names(events)).toContain('changed');
    expect(room.redo()).toBe(true);
    expect(room.getPlaced()).toHaveLength(before.length + 1);
  });

  it('a refused drop says why, keeps the ghost, and changes nothing', () => {
    const { room, events } = makeRoom();
    room.beginPlacement('chair');
    steer(room, 3, 4);
    expect(room.ghostProblem()).toBe('overlap');
    expect(room.confirmPlacement()).toBe(false);
    expect(events).toContainEqual(['rejected', 'overlap', 'floor']);
    expect(room.placing).toBe(true);
  });

  it('a move that ends where it started records no history; a real move does, with carried pieces following', () => {
    const { room, events } = makeRoom();
    room.beginMove('c1');
    room.nudge('ArrowLeft');
    room.nudge('ArrowRight');
    room.confirmPlacement();
    expect(room.canUndo).toBe(false);
    room.setEditMode(true);
    // Counter c1 (with the cups on it) moves one tile down.
    room.selectItem('c1');
    events.length = 0;
    room.nudge('ArrowDown');
    expect(room.canUndo).toBe(true);
    const moved = events.filter((e) => e[0] === 'moved').map((e) => (e[1] as PlacedItem).uid);
    expect(moved).toEqual(['c1', 'cups']);
    expect(room.getPlaced().find((p) => p.uid === 'cups')).toMatchObject({ gx: 1, gy: 1, on: 'c1' });
  });

  it('the opaque key changes with the opaque rectangles: a moved piece changes both, a new style the key, a read neither', () => {
    const { room } = makeRoom();
    const read = () => ({ rects: JSON.stringify(room.opaqueRects()), key: JSON.stringify(room.opaqueKey()) });
    const first = read();
    expect(read()).toEqual(first);
    room.setEditMode(true);
    room.selectItem('c1');
    room.nudge('ArrowDown');
    const moved = read();
    expect(moved.rects).not.toBe(first.rects);
    expect(moved.key).not.toBe(first.key);
    room.setTheme({ wallColor: 'blush', wallpaper: 'plain', floor: 'planks', trim: 'walnut' });
    expect(read().key).not.toBe(moved.key);
  });

  it('turning: the round table has nothing to turn to; a counter turns and carries its cups', () => {
    const { room, events } = makeRoom();
    room.setEditMode(true);
    room.selectItem('table');
    room.turnCurrent();
    expect(events).toContainEqual(['rejected', 'turn-same', 'floor']);
    room.selectItem('c1');
    room.turnCurrent();
    expect(room.getPlaced().find((p) => p.uid === 'c1')).toMatchObject({ facing: 3 });
    expect(events.some((e) => e[0] === 'turned')).toBe(true);
  });

  it('putting a counter away removes its cups first and reports both', () => {
    const { room, events } = makeRoom();
    room.setEditMode(true);
    room.selectItem('c1');
    events.length = 0;
    room.removeSelected();
    expect(names(events)).toEqual(['select', 'removed', 'removed', 'changed', 'putAway', 'history']);
    const removed = events.filter((e) => e[0] === 'removed').map((e) => (e[1] as PlacedItem).uid);
    expect(removed).toEqual(['cups', 'c1']);
    expect(room.getPlaced().some((p) => p.uid === 'c1' || p.uid === 'cups')).toBe(false);
  });

  it('shrinking the room reports each pruned piece, then the change, and clears the history', () => {
    const far: PlacedItem = { uid: 'far', defId: 'chair', gx: 9, gy: 9, flip: false };
    const { room, events } = makeRoom([...usableDemoLayout((id) => lib.byId.get(id)?.def), far], 10);
    room.setEditMode(true);
    room.selectItem('table');
    room.nudge('ArrowLeft');
    expect(room.canUndo).toBe(true);
    events.length = 0;
    room.setSize(6);
    expect(events.filter((e) => e[0] === 'removed' || e[0] === 'changed')).toEqual([['removed', far], ['changed']]);
    expect(room.canUndo).toBe(false);
    expect([room.baseWidth, room.baseHeight]).toEqual([204, 186]);
  });

  it('the bean pop starts at the spout side for each facing, and above the centre without a machine', () => {
    const got: string[] = [];
    for (const f of [0, 1, 2, 3]) {
      const layout = usableDemoLayout((id) => lib.byId.get(id)?.def).map((p) =>
        p.uid === 'machine' ? { ...p, flip: (f & 1) === 1, ...(f >= 2 ? { facing: f as 2 | 3 } : {}) } : p,
      );
      const { room } = makeRoom(layout);
      const p = room.brewPoint('pop');
      got.push(`${p.x},${p.y}`);
    }
    expect(new Set(got).size).toBe(4);
    const { room } = makeRoom([]);
    expect(room.brewPoint('pop')).toEqual({ x: 102, y: 130 - 12 });
  });

  it('Escape cancels the ghost first, then clears the selection', () => {
    const { room } = makeRoom();
    room.setEditMode(true);
    room.selectItem('table');
    room.beginPlacement('chair');
    const key = (k: string) => window.dispatchEvent(new KeyboardEvent('keydown', { key: k }));
    key('Escape');
    expect(room.placing).toBe(false);
    room.selectItem('table');
    key('Escape');
    expect(room.selection).toBeNull();
  });

  it('sleeps the stage when nothing moves and wakes it for effects', () => {
    const { room, stage } = makeRoom();
    expect(stage.animating.at(-1)).toBe(false);
    room.popBeans(3);
    expect(stage.animating.at(-1)).toBe(true);
    for (let i = 0; i < 12; i++) stage.tick(100);
    expect(stage.animating.at(-1)).toBe(false);
    room.destroy();
  });

  it('a cheer for a cat walking in at the door waits until it stops walking, at most 6 seconds', () => {
    const { room, stage, advance } = makeRoom();
    const cat = fakeCat('pip');
    room.addCat(asActor(cat), { enter: 'door' });
    let landed = 0;
    room.cheerCat('pip', 2, () => landed++);
    stage.tick(50);
    expect(landed).toBe(0);
    advance(6000);
    stage.tick(50);
    expect(landed).toBe(1);
    room.cheerCat('nobody', 1, () => landed++);
    expect(landed).toBe(2);
  });

  it('a cat leaving by the door is removed when it is out, or after 8 seconds', () => {
    const { room, stage, advance } = makeRoom();
    const cat = fakeCat('pip');
    room.addCat(asActor(cat), { enter: 'spawn' });
    expect(cat.external).toBe(true);
    let gone = 0;
    cat.forced = 'sit'; // held in place: it never gets out on its own
    room.removeCat('pip', { exit: 'door', onGone: () => gone++ });
    stage.tick(100);
    expect(room.catIds).toEqual(['pip']);
    advance(8000);
    stage.tick(100);
    expect(room.catIds).toEqual([]);
    expect(gone).toBe(1);
    expect(cat.external).toBe(false);
  });

  it('dropping a toy makes a cat that loves it go and play at once', () => {
    const { room } = makeRoom();
    const cat = fakeCat('nami');
    room.addCat(asActor(cat), { enter: 'spawn' });
    room.beginPlacement('yarn_ball');
    steer(room, 5, 2);
    expect(room.confirmPlacement()).toBe(true);
    expect(cat.plays.some((s) => s === 'walk' || s === 'play')).toBe(true);
  });
});
