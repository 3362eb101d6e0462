// The per-cat behaviour machine: each state lasts a random time from its row,
// then the next is drawn by weight, tilted towards sleep by a drowsiness that
// rises while the cat is awake. No renderer or DOM: the room and the rules
// read it too.
import {
  behaviourTable,
  isActiveState,
  isDozeState,
  isLyingState,
  type BehaviourTable,
  type StateVariants,
} from '../game/content/catBehaviourTable';
import type { Rng } from './random';

export type WeightMap = ReadonlyArray<readonly [string, number]>;

/** From 0 to fully drowsy in eight awake minutes. */
export const DEFAULT_DROWSINESS_RATE = 1 / 480_000;
/** Bounds the catch-up replay after a long sleep of the stage. */
export const MAX_CHANGES_PER_UPDATE = 256;

export function weightedPick(weights: WeightMap, rng: Rng, fallback: string): string {
  const live = weights.filter(([, w]) => typeof w === 'number' && w > 0);
  const total = live.reduce((s, [, w]) => s + w, 0);
  if (!(total > 0)) return fallback;
  let r = rng() * total;
  for (const [k, w] of live) {
    r -= w;
    if (r < 0) return k;
  }
  return live[live.length - 1]![0];
}

export interface CatBehaviourOptions {
  rng: Rng;
  initial?: string;
  wander?: boolean;
  table?: BehaviourTable;
  variants?: StateVariants;
  drowsinessRate?: number;
}

export class CatBehaviour {
  state: string;
  remainingMs = 0;
  drowsiness = 0;
  forced: string | null = null;
  wander: boolean;

  private readonly rng: Rng;
  private readonly table: BehaviourTable;
  private readonly variants: StateVariants;
  private readonly rate: number;
  private lieStart = 0;
  private lieLength = 1;

  constructor(opts: CatBehaviourOptions) {
    this.rng = opts.rng;
    this.table = opts.table ?? behaviourTable;
    this.variants = opts.variants ?? {};
    this.rate = opts.drowsinessRate ?? DEFAULT_DROWSINESS_RATE;
    this.wander = opts.wander ?? true;
    let initial = opts.initial ?? 'idle';
    if (!this.wander && initial === 'walk') initial = 'idle';
    this.state = initial;
    this.remainingMs = this.rollDuration(initial);
    if (isLyingState(initial)) this.beginLying();
  }

  rollDuration(state: string): number {
    const row = this.table[state];
    if (!row) return 0;
    return row.minMs + this.rng() * (row.maxMs - row.minMs);
  }

  private variantOf(state: string): string {
    const v = this.variants[state];
    if (!v) return state;
    return this.rng() < v.chance ? v.to : state;
  }

  private beginLying(): void {
    this.lieStart = this.drowsiness;
    this.lieLength = Math.max(1, this.remainingMs);
  }

  private setState(state: string, ms: number): void {
    this.state = state;
    this.remainingMs = ms;
    if (isLyingState(state)) this.beginLying();
  }

  nextWeights(): Array<[string, number]> {
    const d = this.drowsiness;
    if (d >= 1 && isDozeState(this.state)) return [['sleep', 1]];
    const row = this.table[this.state];
    const out: Array<[string, number]> = [];
    for (const [k, w0] of Object.entries(row?.next ?? {})) {
      if (k === this.state || !(w0 > 0)) continue;
      if (k === 'walk' && !this.wander) continue;
      let w = w0;
      if (k === 'sleep') w *= 1 + 4 * d;
      else if (isActiveState(k)) w *= 1 - 0.75 * d;
      if (w > 0) out.push([k, w]);
    }
    return out;
  }

  pickNext(): string {
    let fallback: string;
    if (isLyingState(this.state)) {
      const stretch = this.table[this.state]?.next['stretch'];
      fallback = stretch !== undefined && stretch > 0 ? 'stretch' : 'idle';
    } else {
      fallback = this.state === 'idle' ? 'sit' : 'idle';
    }
    return weightedPick(this.nextWeights(), this.rng, fallback);
  }

  enter(state: string): void {
    const s = this.variantOf(state);
    this.setState(s, this.rollDuration(s));
  }

  interrupt(state: string, ms: number): void {
    if (this.forced !== null) return;
    const s = this.variantOf(state);
    this.setState(s, Math.max(0, ms));
  }

  force(state: string | null): void {
    this.forced = state;
    if (state !== null) this.setState(state, this.rollDuration(state));
  }

  setWander(on: boolean): void {
    this.wander = on;
    if (!on && this.state === 'walk' && this.forced === null) this.enter('idle');
  }

  private accrue(step: number): void {
    if (!(step > 0)) return;
    if (isLyingState(this.state)) {
      const p = 1 - Math.max(0, this.remainingMs - step) / this.lieLength;
      this.drowsiness = Math.max(0, this.lieStart * (1 - p));
    } else {
      this.drowsiness = Math.min(1, this.drowsiness + step * this.rate);
    }
  }

  /** Advances by `elapsed` ms; answers whether the state changed. */
  update(elapsed: number): boolean {
    if (this.forced !== null || !(elapsed > 0)) return false;
    let left = elapsed;
    let changed = false;
    for (let i = 0; i < MAX_CHANGES_PER_UPDATE; i++) {
      const step = Math.min(left, this.remainingMs);
      this.accrue(step);
      left -= step;
      this.remainingMs -= step;
      if (this.remainingMs > 0) break;
      if (isLyingState(this.state)) this.drowsiness = 0;
      this.enter(this.pickNext());
      changed = true;
      if (left <= 0) break;
    }
    return changed;
  }
}

/** One step of the own floor walk, bouncing off the ends of [lo, hi]. */
export function walkStep(
  position: number,
  direction: number,
  elapsedMs: number,
  speed: number,
  lo: number,
  hi: number,
): { x: number; dir: number } {
  if (hi <= lo) return { x: lo, dir: direction };
  let x = position + (direction * speed * elapsedMs) / 1000;
  let dir = direction;
  for (let i = 0; i < 8 && (x < lo || x > hi); i++) {
    if (x > hi) {
      x = hi - (x - hi);
      dir = -1;
    } else {
      x = lo + (lo - x);
      dir = 1;
    }
  }
  return { x: Math.min(hi, Math.max(lo, x)), dir };
}

/** The stretch of floor around `position` not cut off by a blocked range. */
export function freeInterval(
  position: number,
  lo: number,
  hi: number,
  blocked: ReadonlyArray<readonly [number, number]>,
  margin = 0,
): [number, number] {
  let left = lo;
  let right = hi;
  for (const [a0, b0] of blocked) {
    const a = a0 - margin;
    const b = b0 + margin;
    if (position > a && position < b) return [lo, hi];
    if (b <= position) left = Math.max(left, b);
    if (a >= position) right = Math.min(right, a);
  }
  return right < left ? [position, position] : [left, right];
}
