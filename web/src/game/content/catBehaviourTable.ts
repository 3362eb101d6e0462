// How long each cat behaviour lasts and what may follow it. Shared by the
// behaviour machine, the content quirks and the room; never changed at run
// time (per-cat tables are copies).

export interface BehaviourRow {
  readonly minMs: number;
  readonly maxMs: number;
  /** Follower → weight. The order of the keys matters for the draw. */
  readonly next: Readonly<Record<string, number>>;
}

export type BehaviourTable = Readonly<Record<string, BehaviourRow>>;

const freezeRow = (minMs: number, maxMs: number, next: Record<string, number>): BehaviourRow =>
  Object.freeze({ minMs, maxMs, next: Object.freeze(next) });

export const behaviourTable: BehaviourTable = Object.freeze({
  idle: freezeRow(2000, 5000, { walk: 5, sit: 3, stretch: 1, sleep: 1 }),
  walk: freezeRow(3000, 8000, { idle: 4, sit: 3 }),
  sit: freezeRow(4000, 10000, { idle: 3, walk: 3, sleep: 2, stretch: 1 }),
  sleep: freezeRow(15000, 40000, { stretch: 1 }),
  stretch: freezeRow(1500, 2500, { walk: 3, idle: 2, sit: 1 }),
  roll: freezeRow(2200, 4000, { sit: 2, idle: 2, stretch: 1 }),
  yawn: freezeRow(1900, 2100, { sit: 3, idle: 1, sleep: 1 }),
  sprawl: freezeRow(15000, 40000, { stretch: 1 }),
  play: freezeRow(3000, 6000, { sit: 2, idle: 2, walk: 1 }),
});

export function isLyingState(state: string): boolean {
  return state === 'sleep' || state === 'sprawl';
}

/** Poses close to the floor; the actor uses a lower hit area in them. */
export function isLowPose(state: string): boolean {
  return isLyingState(state) || state === 'roll';
}

export function isDozeState(state: string): boolean {
  return state === 'idle' || state === 'sit';
}

export function isActiveState(state: string): boolean {
  return state === 'walk' || state === 'stretch';
}

/** A state's target when entering it may turn into another ("sleep" → "sprawl"). */
export interface StateVariant {
  readonly to: string;
  readonly chance: number;
}
export type StateVariants = Readonly<Record<string, StateVariant>>;
