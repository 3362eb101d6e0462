// What the room's parts share: the stage and its canvas, the sprite library,
// the room's size and layout, the placed pieces, the clock and the dice, the
// event emitter, and the three things any part may ask of the whole room
// (rebuild the pieces, refresh the view, reschedule the stage's sleep).
// The room owns one; each part changes only what it is responsible for.
import type { Container } from 'pixi.js';
import type { Emitter } from '../core/events';
import type { DefLookup } from '../game/content/footprints';
import { clientToRoom, roomLayout, type RoomLayout } from '../game/rules/placement/geometry';
import type { PlacedItem } from '../game/save/cafe';
import { roomPalette, type RoomPalette } from '../stage/palette';
import type { Rng } from '../stage/random';
import type { Stage } from '../stage/stage';
import type { RoomEventMap } from './events';
import type { SpriteLibrary } from './sprites';

/** A piece following the pointer or the keys: a new one from the shop, or a placed one picked up. */
export interface Ghost {
  item: PlacedItem;
  ignore: Set<string>;
  grab: { x: number; y: number };
  kind: 'new' | 'move';
  /** The picked-up item as it was (moves only). */
  origin?: PlacedItem;
}

export interface RoomHooks {
  /** Rebuilds the piece sprites from `placed` and forgets the cats' walk caches. */
  rebuild(): void;
  /** Re-sorts, redraws the overlays and asks the stage for a frame. */
  refresh(): void;
  /** Decides whether the stage keeps ticking or sleeps until the next change. */
  schedule(): void;
}

export class RoomState {
  readonly view: Container;
  readonly stage: Stage;
  readonly canvas: HTMLCanvasElement;
  readonly lib: SpriteLibrary;
  readonly lookup: DefLookup;
  readonly rng: Rng;
  readonly now: () => number;
  readonly events: Emitter<RoomEventMap>;
  readonly colours: RoomPalette = roomPalette();
  size: number;
  layout: RoomLayout;
  placed: PlacedItem[] = [];
  suspended = false;
  destroyed = false;
  readonly hooks: RoomHooks;

  constructor(o: {
    view: Container;
    stage: Stage;
    lib: SpriteLibrary;
    size: number;
    rng: Rng;
    now: () => number;
    events: Emitter<RoomEventMap>;
    hooks: RoomHooks;
  }) {
    this.view = o.view;
    this.stage = o.stage;
    this.canvas = o.stage.canvas;
    this.lib = o.lib;
    this.lookup = (id) => o.lib.byId.get(id)?.def;
    this.size = o.size;
    this.layout = roomLayout(o.size);
    this.rng = o.rng;
    this.now = o.now;
    this.events = o.events;
    this.hooks = o.hooks;
  }

  emit<K extends keyof RoomEventMap>(event: K, ...args: RoomEventMap[K]): void {
    this.events.emit(event, ...args);
  }

  find(uid: string | null): PlacedItem | undefined {
    return uid ? this.placed.find((p) => p.uid === uid) : undefined;
  }

  placementOf(defId: string): 'floor' | 'surface' | 'wall' | undefined {
    return this.lib.byId.get(defId)?.def.placement;
  }

  frontOf(defId: string): 'left' | 'right' | undefined {
    return this.lib.byId.get(defId)?.def.front;
  }

  /** A client (page) point in room pixels. */
  toRoom(clientX: number, clientY: number): { x: number; y: number } {
    const rect = this.canvas.getBoundingClientRect();
    const world = this.stage.world;
    const p = clientToRoom(
      clientX,
      clientY,
      rect,
      { width: this.canvas.width, height: this.canvas.height },
      this.stage.size.scale,
      { x: world.x, y: world.y },
    );
    return { x: p.x - this.view.x, y: p.y - this.view.y };
  }

  /** A room pixel in client (page) coordinates. */
  toClient(x: number, y: number): { x: number; y: number } {
    const rect = this.canvas.getBoundingClientRect();
    const s = this.stage.size.scale;
    const kx = rect.width / Math.max(1, this.canvas.width);
    const ky = rect.height / Math.max(1, this.canvas.height);
    return {
      x: rect.left + ((x + this.view.x) * s + this.stage.world.x) * kx,
      y: rect.top + ((y + this.view.y) * s + this.stage.world.y) * ky,
    };
  }
}
