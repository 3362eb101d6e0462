// One cat on the stage: plays the clip of its behaviour state, wears its
// outfits, shows its name on hover and a heart puff when petted. It tells its
// owner when it needs frames and when its next change is due, so the stage
// can sleep while nothing moves.
import { Container, Graphics, Rectangle, Sprite, type FederatedPointerEvent } from 'pixi.js';
import { behaviourTableFor, catQuirksOf, meetingAction, type MeetingBody } from '../game/content/catalog';
import { CatBehaviour, freeInterval, walkStep } from './catBehaviour';
import { isLowPose, isLyingState } from '../game/content/catBehaviourTable';
import { catEvents } from './catEvents';
import { drawDebugMarks } from './debugMarks';
import { heartPuffDoc, heartPuffImageUrl } from './catSheetData';
import { loadImageSource, type ImageLoader } from './imageSource';
import { sheetTextures, type CatClip, type CatSheet } from './catSheet';
import { OutfitLayer, type OutfitSpec } from './outfitLayer';
import type { Rng } from './random';
import { clipAnchorAt, clipByName, mirrorPoint, parseSpriteSheet, sameAnchors, type Point } from './spriteSheet';
import { Tooltip, type PagePoint } from './tooltip';

export const actorColours = {
  wood: 0x7a5238,
  woodDark: 0x4f3424,
  outline: 0x1e1a1e,
  tabbyDark: 0x3f342c,
  rose: 0xe07a7a,
} as const;

/** The row the feet stand on when no owner places the actor. */
export const OWN_FLOOR = 51;
export const WALK_SPEED = 8;
export const DRAG_START_PX = 4;
export const DRAG_LIFT = 3;
export const PET_SIT_MS = 2500;
export const SAY_MS = 4000;
const TURN_AT_WALK_START = 0.35;

const nearest = (v: number) => Math.floor(v + 0.5);

/** What an actor needs of the stage: waking it, one-off renders, and its canvas for tooltips. */
export interface ActorStage {
  setAnimating(on: boolean): void;
  requestRender(): void;
  readonly canvas?: HTMLCanvasElement;
}

export interface CatActorOptions {
  rng: Rng;
  minX: number;
  maxX: number;
  x?: number;
  id?: string;
  displayName?: string;
  initial?: string;
  stage?: ActorStage;
  blockedRanges?: () => ReadonlyArray<readonly [number, number]>;
  peers?: () => readonly CatActor[];
  reducedMotion?: boolean;
  tooltip?: Tooltip | null;
}

export function defaultDisplayName(id: string): string {
  if (id === 'pepper-test') return 'Pepper';
  if (id === 'placeholder' || id === 'mochi') return 'Mochi';
  return id
    .split(/[-_\s]+/)
    .filter((p) => p.length > 0)
    .map((p) => p[0]!.toUpperCase() + p.slice(1))
    .join(' ');
}

/** A one-pixel soft line under the paws. */
export function floorShadow(width = 20, g: Graphics = new Graphics()): Graphics {
  const n = Math.max(4, nearest(width));
  g.clear();
  g.rect(-Math.floor(n / 2) + 1, 0, n - 2, 1).fill({ color: actorColours.tabbyDark, alpha: 0.3 });
  g.label = 'floor-shadow';
  return g;
}

// ------------------------------------------------------------- page-wide state

const liveActors = new Set<CatActor>();
let sharedTooltip: Tooltip | null | undefined;
let tooltipHost: HTMLElement | undefined;
let heartPuff: { clip: CatClip | undefined } | undefined;
let heartPuffLoad: Promise<void> | undefined;

function pageTooltip(): Tooltip | null {
  if (sharedTooltip === undefined)
    sharedTooltip = typeof document !== 'undefined' && document.body ? new Tooltip(tooltipHost) : null;
  return sharedTooltip;
}

/**
 * Where the cats' shared tooltip goes: the page's body unless a page names a
 * frame of its own, which stacks it among its layers. The tooltip is made
 * with the first cat; one made already moves there.
 */
export function setCatTooltipHost(host: HTMLElement): void {
  tooltipHost = host;
  if (sharedTooltip) host.append(sharedTooltip.element);
}

/** Starts the one heart-puff load of the page; resolves when it is done either way. */
export function loadHeartPuff(loadImage: ImageLoader = loadImageSource): Promise<void> {
  heartPuffLoad ??= (async () => {
    try {
      const sheet = parseSpriteSheet(heartPuffDoc);
      const source = await loadImage(heartPuffImageUrl);
      const puff: CatSheet = sheetTextures('heart-puff', sheet, source);
      heartPuff = { clip: clipByName(puff.clips, 'puff') };
    } catch (err) {
      console.error('[CatActor] heart puff failed to load', err);
    }
  })();
  return heartPuffLoad;
}

export function cancelAllPresses(): void {
  for (const a of [...liveActors]) a.cancelPress();
}

// ------------------------------------------------------------- the actor

interface Press {
  pointerId: number;
  pageX: number;
  pageY: number;
  grab: number;
}

export class CatActor {
  readonly view: Container;
  readonly sheet: CatSheet;
  readonly machine: CatBehaviour;
  readonly id: string;
  displayName: string;

  private readonly rng: Rng;
  private readonly stage: ActorStage | undefined;
  private readonly tooltip: Tooltip | null;
  private readonly shadow: Graphics;
  private readonly sprite: Sprite;
  private readonly outfit: OutfitLayer;
  private readonly puff: Sprite;
  private readonly debugMarks: Graphics;
  private readonly blockedRanges: () => ReadonlyArray<readonly [number, number]>;
  private readonly peers: () => readonly CatActor[];

  private clip: CatClip | undefined;
  private frame = 0;
  private frameTime = 0;
  private x: number;
  private dir: 1 | -1;
  private minX: number;
  private maxX: number;
  private hovered = false;
  private press: Press | null = null;
  private dragging = false;
  private puffFrame = -1;
  private puffTime = 0;
  private external = false;
  private ownerY = OWN_FLOOR;
  private debug = false;
  private hoverCanvas: HTMLCanvasElement | null = null;
  private area = new Rectangle();
  private motionQuery: MediaQueryList | null = null;
  private readonly onMotionChange = (e: MediaQueryListEvent) => this.setReducedMotion(e.matches);

  constructor(sheet: CatSheet, opts: CatActorOptions) {
    this.sheet = sheet;
    this.rng = opts.rng;
    this.minX = opts.minX;
    this.maxX = opts.maxX;
    this.x = opts.x ?? (opts.minX + opts.maxX) / 2;
    this.id = opts.id ?? sheet.name;
    this.displayName = opts.displayName ?? defaultDisplayName(this.id);
    this.stage = opts.stage;
    this.blockedRanges = opts.blockedRanges ?? (() => []);
    this.peers =
      opts.peers ??
      (() => [...liveActors].filter((a) => a !== this && a.view.parent !== null && a.view.parent === this.view.parent));
    this.dir = this.rng() < 0.5 ? -1 : 1;

    let reduced = opts.reducedMotion;
    if (reduced === undefined) {
      this.motionQuery = typeof matchMedia === 'function' ? matchMedia('(prefers-reduced-motion: reduce)') : null;
      this.motionQuery?.addEventListener('change', this.onMotionChange);
      reduced = this.motionQuery?.matches ?? false;
    }
    const quirks = catQuirksOf(this.id);
    this.machine = new CatBehaviour({
      rng: this.rng,
      initial: opts.initial ?? 'idle',
      wander: !reduced,
      table: behaviourTableFor(quirks),
      variants: quirks?.variants,
    });

    this.tooltip = opts.tooltip === undefined ? pageTooltip() : opts.tooltip;
    this.view = new Container({ label: `cat:${this.id}` });
    this.shadow = floorShadow(nearest(sheet.cell.w * 0.45));
    this.shadow.y = -1;
    this.sprite = new Sprite();
    this.sprite.anchor.set(0.5, 1);
    this.outfit = new OutfitLayer(sheet.cell, { onLoaded: () => this.stage?.requestRender() });
    this.puff = new Sprite();
    this.puff.anchor.set(0.5, 1);
    this.puff.visible = false;
    this.puff.eventMode = 'none';
    this.debugMarks = new Graphics();
    this.debugMarks.eventMode = 'none';
    this.view.addChild(this.shadow, this.sprite, this.outfit.view, this.puff, this.debugMarks);

    this.view.y = OWN_FLOOR;
    this.makeInteractive();
    liveActors.add(this);
    void loadHeartPuff();
    this.startClip(this.machine.state);
  }

  // ----------------------------------------------------------- reads

  get state(): string {
    return this.machine.state;
  }
  get clipName(): string | undefined {
    return this.clip?.name;
  }
  get worldX(): number {
    return this.x;
  }
  get worldY(): number {
    return this.external ? this.ownerY : OWN_FLOOR;
  }
  get facing(): 1 | -1 {
    return this.dir;
  }
  get isDragging(): boolean {
    return this.dragging;
  }
  get availableTags(): string[] {
    return [...this.sheet.clips.keys()];
  }
  get externallyPositioned(): boolean {
    return this.external;
  }
  get forced(): string | null {
    return this.machine.forced;
  }
  get puffPlaying(): boolean {
    return this.puffFrame >= 0;
  }
  get hitArea(): Rectangle {
    return this.area.clone();
  }

  // ----------------------------------------------------------- per tick

  update(elapsed: number): void {
    this.advancePuff(elapsed);
    if (this.dragging) {
      this.advanceFrames(elapsed);
      this.layout();
      return;
    }
    if (this.machine.update(elapsed)) this.startClip(this.machine.state);
    else this.advanceFrames(elapsed);
    if (this.machine.state === 'walk' && !this.external) {
      const margin = nearest((this.sheet.cell.w * 10) / 48);
      const [lo, hi] = freeInterval(this.x, this.minX, this.maxX, this.blockedRanges(), margin);
      const step = walkStep(this.x, this.dir, elapsed, WALK_SPEED, lo, hi);
      this.x = step.x;
      if (step.dir !== this.dir) this.setFacing(step.dir < 0 ? -1 : 1);
      this.keepApart();
    }
    this.layout();
  }

  /** Only motion needs every tick; a clip turning in place wakes the stage per frame (`msUntilChange`). */
  needsTicks(): boolean {
    return this.dragging || this.puffFrame >= 0 || this.machine.state === 'walk';
  }

  /** Until the state ends (never while forced) or, in place, the clip shows its next frame. */
  msUntilChange(): number {
    if (this.dragging) return Number.POSITIVE_INFINITY;
    const stateEnds = this.machine.forced !== null ? Number.POSITIVE_INFINITY : Math.max(0, this.machine.remainingMs);
    return Math.min(stateEnds, this.msUntilNextFrame());
  }

  /** Until the clip shows a frame that looks different: turns to a look-alike frame (a shared texture) change nothing. */
  private msUntilNextFrame(): number {
    const clip = this.clip;
    if (!clip || clip.frameIndices.length <= 1 || isLyingState(this.machine.state)) return Number.POSITIVE_INFINITY;
    const n = clip.frameIndices.length;
    const shown = clip.textures[this.frame];
    let ms = (clip.durations[this.frame] ?? 100) - this.frameTime;
    for (let k = 1; k < n; k++) {
      const next = (this.frame + k) % n;
      if (clip.textures[next] !== shown || !sameAnchors(clip.anchors[next], clip.anchors[this.frame])) break;
      if (k === n - 1) return Number.POSITIVE_INFINITY;
      ms += clip.durations[next] ?? 100;
    }
    return Math.max(0, ms);
  }

  steerBody(): MeetingBody {
    return { id: this.id, x: this.x, dir: this.dir, walking: this.machine.state === 'walk' && !this.dragging };
  }

  // ----------------------------------------------------------- owner controls

  setExternal(on: boolean): void {
    this.external = on;
    if (!on) this.ownerY = OWN_FLOOR;
    this.layout();
  }

  placeAt(x: number, y: number, facing?: 1 | -1): void {
    this.x = x;
    this.ownerY = y;
    if (facing !== undefined && facing !== this.dir) this.setFacing(facing);
    this.layout();
  }

  setBounds(minX: number, maxX: number): void {
    this.minX = minX;
    this.maxX = maxX;
    this.x = Math.min(maxX, Math.max(minX, this.x));
    this.layout();
  }

  setOutfit(spec: OutfitSpec): void {
    this.outfit.set(spec);
    if (this.clip) this.outfit.sync(this.clip, this.frame, this.dir);
  }

  get outfitLayer(): OutfitLayer {
    return this.outfit;
  }

  say(text: string, ms = SAY_MS): void {
    const tip = this.tooltip;
    if (!tip) return;
    tip.showSoon(text, () => this.tooltipAnchor());
    setTimeout(() => tip.hide(), ms);
  }

  play(state: string, ms: number): void {
    if (this.machine.forced !== null) return;
    this.machine.interrupt(state, ms);
    this.startClip(this.machine.state);
  }

  setForced(state: string | null): void {
    this.machine.force(state);
    this.startClip(this.machine.state);
  }

  setReducedMotion(on: boolean): void {
    this.machine.setWander(!on);
    this.startClip(this.machine.state);
  }

  setDebug(on: boolean): void {
    this.debug = on;
    this.drawDebug();
  }

  hitBounds(): { x: number; y: number; width: number; height: number } {
    return { x: nearest(this.x) + this.area.x, y: this.view.y + this.area.y, width: this.area.width, height: this.area.height };
  }

  cancelPress(): void {
    if (!this.press) return;
    this.press = null;
    if (this.dragging) this.endDrag();
    this.stage?.setAnimating(true);
  }

  destroy(): void {
    liveActors.delete(this);
    this.motionQuery?.removeEventListener('change', this.onMotionChange);
    if (this.hovered) this.tooltip?.hide();
    this.view.destroy({ children: true });
  }

  // ----------------------------------------------------------- clips and frames

  private startClip(state: string): void {
    this.clip = clipByName(this.sheet.clips, state);
    if (state === 'walk' && !this.external && this.rng() < TURN_AT_WALK_START) this.setFacing(this.dir === 1 ? -1 : 1);
    this.frame = 0;
    this.frameTime = 0;
    this.computeHitArea();
    this.showFrame();
    this.layout();
  }

  private advanceFrames(t: number): void {
    const clip = this.clip;
    if (!clip || clip.frameIndices.length <= 1) return;
    const n = clip.frameIndices.length;
    const start = this.frame;
    let steps = 0;
    this.frameTime += t;
    while (this.frameTime >= (clip.durations[this.frame] ?? 100)) {
      if (steps >= 4 * n) {
        this.frameTime = 0;
        break;
      }
      this.frameTime -= clip.durations[this.frame] ?? 100;
      this.frame = (this.frame + 1) % n;
      steps++;
    }
    if (this.frame !== start || steps > 0) this.showFrame();
  }

  private showFrame(): void {
    const clip = this.clip;
    if (!clip) return;
    const tex = clip.textures[this.frame];
    if (tex) this.sprite.texture = tex;
    this.outfit.sync(clip, this.frame, this.dir);
    this.drawDebug();
  }

  private setFacing(dir: 1 | -1): void {
    if (dir === this.dir) return;
    this.dir = dir;
    if (this.clip) this.outfit.sync(this.clip, this.frame, this.dir);
    this.drawDebug();
    if (this.puffFrame >= 0) this.showPuffFrame();
  }

  private layout(): void {
    if (this.view.destroyed) return;
    this.view.x = nearest(this.x);
    this.view.y = this.external ? nearest(this.ownerY) + 1 : OWN_FLOOR;
    this.sprite.scale.x = this.dir;
    if (this.hovered && this.tooltip?.isVisible) this.tooltip.reposition();
  }

  private computeHitArea(): void {
    const { w, h } = this.sheet.cell;
    const half = Math.min(20, Math.floor(w / 2));
    const top = isLowPose(this.machine.state) ? -nearest(h * 0.55) : -nearest(h * 0.85);
    this.area = new Rectangle(-half, top, 2 * half, -top - 2);
    this.view.hitArea = this.area;
  }

  private keepApart(): void {
    const bodies = this.peers().map((p) => p.steerBody());
    if (bodies.length === 0) return;
    let action = meetingAction(this.steerBody(), bodies, this.rng());
    if (action === 'sit' && this.machine.forced !== null) action = 'turn';
    if (action === 'turn') this.setFacing(this.dir === 1 ? -1 : 1);
    else if (action === 'sit') {
      this.machine.interrupt('sit', 2000 + this.rng() * 3000);
      this.startClip('sit');
    }
  }

  // ----------------------------------------------------------- heart puff

  private startPuff(): void {
    if (!heartPuff?.clip) return;
    this.puffFrame = 0;
    this.puffTime = 0;
    this.puff.visible = true;
    this.showPuffFrame();
  }

  private advancePuff(t: number): void {
    const clip = heartPuff?.clip;
    if (this.puffFrame < 0 || !clip) return;
    this.puffTime += t;
    while (this.puffFrame >= 0 && this.puffTime >= (clip.durations[this.puffFrame] ?? 100)) {
      this.puffTime -= clip.durations[this.puffFrame] ?? 100;
      this.puffFrame++;
      if (this.puffFrame >= clip.frameIndices.length) {
        this.puffFrame = -1;
        this.puff.visible = false;
        return;
      }
      this.showPuffFrame();
    }
  }

  private showPuffFrame(): void {
    const clip = heartPuff?.clip;
    if (!clip || this.puffFrame < 0) return;
    const tex = clip.textures[this.puffFrame];
    if (tex) this.puff.texture = tex;
    const { w, h } = this.sheet.cell;
    const head = this.clip ? clipAnchorAt(this.clip, this.frame).head : undefined;
    const p: Point = head ? (this.dir < 0 ? mirrorPoint(head, w) : head) : { x: w / 2, y: h * 0.3 };
    this.puff.x = nearest(-Math.floor(w / 2) + p.x);
    let y = nearest(-h + p.y - 3) + this.sprite.y;
    if (!this.external) y = Math.max(y, this.puff.texture.height - OWN_FLOOR);
    this.puff.y = y;
  }

  // ----------------------------------------------------------- pointer input

  private makeInteractive(): void {
    const v = this.view;
    v.eventMode = 'static';
    v.cursor = 'pointer';
    v.on('pointerover', (e: FederatedPointerEvent) => this.onOver(e));
    v.on('pointerout', () => this.onOut());
    v.on('pointerdown', (e: FederatedPointerEvent) => this.onDown(e));
    v.on('pointerup', (e: FederatedPointerEvent) => this.onUp(e));
    v.on('pointerupoutside', (e: FederatedPointerEvent) => this.onUp(e));
    v.on('globalpointermove', (e: FederatedPointerEvent) => this.onMove(e));
  }

  private onOver(e: FederatedPointerEvent): void {
    const target = (e.nativeEvent as Event | undefined)?.target;
    if (target instanceof HTMLCanvasElement) this.hoverCanvas ??= target;
    this.hovered = true;
    this.stage?.setAnimating(true);
    if (!this.dragging) this.tooltip?.showSoon(this.displayName, () => this.tooltipAnchor());
  }

  private onOut(): void {
    this.hovered = false;
    if (!this.dragging) this.tooltip?.hide();
  }

  private onDown(e: FederatedPointerEvent): void {
    if (e.button !== 0 || this.press) return;
    this.stage?.setAnimating(true);
    this.tooltip?.hide();
    const local = this.view.parent ? e.getLocalPosition(this.view.parent) : { x: this.x };
    this.press = { pointerId: e.pointerId, pageX: e.clientX, pageY: e.clientY, grab: local.x - this.x };
  }

  private onMove(e: FederatedPointerEvent): void {
    const press = this.press;
    if (!press || e.pointerId !== press.pointerId) return;
    if (!this.dragging) {
      if (this.external) return;
      if (Math.hypot(e.clientX - press.pageX, e.clientY - press.pageY) < DRAG_START_PX) return;
      this.dragging = true;
      this.stage?.setAnimating(true);
      this.sprite.y = -DRAG_LIFT;
      this.outfit.view.y = -DRAG_LIFT;
      if (this.machine.forced === null) {
        this.clip = clipByName(this.sheet.clips, 'idle');
        this.frame = 0;
        this.frameTime = 0;
        this.showFrame();
      }
      catEvents.emit('dragstart', { catId: this.id, x: this.x });
    }
    const local = this.view.parent ? e.getLocalPosition(this.view.parent) : { x: this.x + press.grab };
    this.x = Math.min(this.maxX, Math.max(this.minX, local.x - press.grab));
    this.layout();
    this.stage?.requestRender();
  }

  private onUp(e: FederatedPointerEvent): void {
    const press = this.press;
    if (!press || e.pointerId !== press.pointerId) return;
    this.press = null;
    if (this.dragging) this.endDrag();
    else this.pet();
    this.stage?.setAnimating(true);
  }

  private endDrag(): void {
    this.dragging = false;
    this.sprite.y = 0;
    this.outfit.view.y = 0;
    this.x = Math.round(this.x);
    if (this.machine.forced === null) this.machine.interrupt('idle', 1200 + this.rng() * 1800);
    this.startClip(this.machine.state);
    catEvents.emit('drop', { catId: this.id, x: this.x });
  }

  /** What a click does: the cat sits, a heart rises, and the page hears "pet". */
  pet(): void {
    this.stage?.setAnimating(true);
    this.startPuff();
    if (this.machine.forced === null) {
      this.machine.interrupt('sit', PET_SIT_MS);
      this.startClip(this.machine.state);
    }
    catEvents.emit('pet', { catId: this.id });
    this.stage?.setAnimating(true);
  }

  private tooltipAnchor(): PagePoint {
    const local = { x: this.area.x + this.area.width / 2, y: this.area.y - 2 };
    const g = this.view.destroyed ? local : this.view.toGlobal(local);
    const canvas = this.stage?.canvas ?? this.hoverCanvas;
    if (!canvas) return { x: g.x, y: g.y };
    const r = canvas.getBoundingClientRect();
    return {
      x: r.left + g.x * (r.width / Math.max(1, canvas.width)),
      y: r.top + g.y * (r.height / Math.max(1, canvas.height)),
    };
  }

  // ----------------------------------------------------------- debug

  private drawDebug(): void {
    drawDebugMarks(this.debugMarks, this.debug, (g) => this.drawMarks(g));
  }

  /** The cell's frame, the hit area's corners and the outfit anchors of the frame shown. */
  private drawMarks(g: Graphics): void {
    const { w, h } = this.sheet.cell;
    const left = -Math.floor(w / 2);
    g.rect(left, -h, w, h).stroke({ color: actorColours.rose, alpha: 0.8, width: 1, alignment: 1 });
    const a = this.area;
    for (const [cx, cy] of [
      [a.x, a.y],
      [a.right - 1, a.y],
      [a.x, a.bottom - 1],
      [a.right - 1, a.bottom - 1],
    ] as const) {
      g.rect(cx, cy, 1, 1).fill({ color: 0x5fae4e, alpha: 0.9 });
    }
    if (!this.clip) return;
    const anchors = clipAnchorAt(this.clip, this.frame);
    const marks: Array<[Point | undefined, number]> = [
      [anchors.head, 0xf2f1f4],
      [anchors.neck, 0x5fae4e],
    ];
    for (const [p0, colour] of marks) {
      if (!p0) continue;
      const p = this.dir < 0 ? mirrorPoint(p0, w) : p0;
      const x = left + p.x;
      const y = -h + p.y;
      g.rect(x - 1, y, 3, 1).fill(actorColours.outline);
      g.rect(x, y - 1, 1, 3).fill(actorColours.outline);
      g.rect(x, y, 1, 1).fill(colour);
    }
  }
}
