// The warm-brew streak, café growth and the brew feedback. Decay is computed
// from the stored last-active time whenever the streak is read or advanced.
import type { BrewStreak, DeepReadonly, SaveData, ReadonlySave } from './types';
import { isoOf, parseTime } from './time';

export const STREAK_GRACE_MS = 300_000;
export const STREAK_STEP_SECONDS = 1200;
export const STREAK_MAX_STEPS = 10;

export interface StreakMilestone {
  seconds: number;
  beans: number;
}
export const streakMilestones: readonly StreakMilestone[] = [
  { seconds: 3600, beans: 25 },
  { seconds: 7200, beans: 50 },
  { seconds: 10800, beans: 100 },
];

export function streakDecaySeconds(gapMs: number): number {
  return Math.max(0, Math.floor((gapMs - STREAK_GRACE_MS) / 1000));
}

export function streakSteps(seconds: number): number {
  const s = Number.isFinite(seconds) ? Math.max(0, seconds) : 0;
  return Math.min(STREAK_MAX_STEPS, Math.floor(s / STREAK_STEP_SECONDS));
}

export function effectiveStreak(save: ReadonlySave, now: number): DeepReadonly<BrewStreak> | null {
  const s = save.brewStreak;
  if (!s) return null;
  const last = parseTime(s.lastActiveIso);
  if (!Number.isFinite(last)) return null;
  const d = streakDecaySeconds(now - last);
  if (d === 0) return s;
  return s.seconds - d > 0 ? { ...s, seconds: s.seconds - d } : null;
}

export interface StreakAdvance {
  milestones: StreakMilestone[];
  reset: boolean;
}

export function advanceStreak(save: SaveData, seconds: number, now: number): StreakAdvance {
  const n = Number.isFinite(seconds) ? Math.max(0, Math.floor(seconds)) : 0;
  if (n === 0) return { milestones: [], reset: false };
  const old = save.brewStreak;
  const last = old ? parseTime(old.lastActiveIso) : Number.NaN;
  let next: BrewStreak;
  let reset = false;
  if (!old || !Number.isFinite(last)) {
    next = { seconds: 0, lastActiveIso: '', gifts: 0 };
    reset = old !== undefined;
  } else {
    const gap = now - last - n * 1000;
    const left = old.seconds - streakDecaySeconds(gap);
    if (left <= 0) {
      next = { seconds: 0, lastActiveIso: '', gifts: 0 };
      reset = true;
    } else {
      next = { seconds: left, lastActiveIso: old.lastActiveIso, gifts: old.gifts };
      if (gap > 0 && gap <= STREAK_GRACE_MS) next.seconds += Math.floor(gap / 1000);
    }
  }
  next.seconds += n;
  next.lastActiveIso = isoOf(now);
  const milestones: StreakMilestone[] = [];
  while (next.gifts < streakMilestones.length && next.seconds >= streakMilestones[next.gifts]!.seconds) {
    milestones.push(streakMilestones[next.gifts]!);
    next.gifts += 1;
  }
  save.brewStreak = next;
  return { milestones, reset };
}

export interface StreakView {
  seconds: number;
  bonus: number;
  factor: number;
  nextStepIn: number | null;
  cooling: boolean;
  coolsIn: number;
}

export function streakView(save: ReadonlySave, now: number): StreakView {
  const s = effectiveStreak(save, now);
  const seconds = s ? s.seconds : 0;
  const steps = streakSteps(seconds);
  const cooling = s !== null && now - parseTime(s.lastActiveIso) > STREAK_GRACE_MS;
  return {
    seconds,
    bonus: steps / 10,
    factor: 1 + steps / 10,
    nextStepIn: steps === STREAK_MAX_STEPS ? null : (steps + 1) * STREAK_STEP_SECONDS - seconds,
    cooling,
    coolsIn: cooling ? seconds : 0,
  };
}

// ---- café growth ----

export const cafeSizeOrder: readonly number[] = [6, 8, 10, 12, 14, 16];
const growthHours: Record<number, number> = { 6: 0, 8: 1, 10: 3, 12: 7, 14: 15, 16: 30 };

export function growthSecondsFor(size: number): number {
  const h = growthHours[size];
  return h === undefined ? Number.POSITIVE_INFINITY : h * 3600;
}

export function sizeForFocus(focusSeconds: number, maxSize = 16, sizes: readonly number[] = cafeSizeOrder): number {
  let best = sizes[0] ?? 6;
  for (const size of sizes) {
    if (size <= maxSize && focusSeconds >= growthSecondsFor(size) && size > best) best = size;
  }
  return best;
}

export function grownSize(currentSize: number, focusSeconds: number, maxSize: number): number {
  return Math.max(currentSize, sizeForFocus(focusSeconds, maxSize));
}

export interface GrowthStep {
  size: number;
  focusSecondsNeeded: number;
  progress: number;
}

export function nextGrowthStep(
  size: number,
  focusSeconds: number,
  maxSize = 16,
  sizes: readonly number[] = cafeSizeOrder,
): GrowthStep | null {
  const next = sizes.find((s) => s > size && s <= maxSize);
  if (next === undefined) return null;
  const need = growthSecondsFor(next);
  const have = growthSecondsFor(size);
  const f = Math.max(0, focusSeconds);
  const progress = need <= have || !Number.isFinite(have) ? 0 : Math.min(1, Math.max(0, (f - have) / (need - have)));
  return { size: next, focusSecondsNeeded: Math.max(1, Math.ceil(need - f)), progress };
}

// ---- brew feedback ----

export interface BrewPayload {
  beans: number;
  stepUp: boolean;
  milestone: boolean;
  summary: boolean;
}

export function mergeBrewEvents(pending: BrewPayload | null, payload: BrewPayload): BrewPayload {
  if (!pending) return { ...payload };
  return {
    beans: pending.beans + payload.beans,
    stepUp: pending.stepUp || payload.stepUp,
    milestone: pending.milestone || payload.milestone,
    summary: true,
  };
}

export function brewWorthPublishing(payload: BrewPayload | null | undefined): payload is BrewPayload {
  return !!payload && (payload.beans > 0 || payload.stepUp);
}

export type BeanPopMode = 'every' | 'occasional' | 'off';

export class BeanPopThrottle {
  lastAt = Number.NEGATIVE_INFINITY;
  constructor(readonly gapMs = 20_000) {}

  allow(mode: BeanPopMode, now: number): boolean {
    if (mode === 'off') return false;
    if (mode === 'occasional' && now - this.lastAt < this.gapMs && now >= this.lastAt) return false;
    this.lastAt = now;
    return true;
  }

  mark(now: number): void {
    this.lastAt = now;
  }
}

export interface BeanPopFeedback {
  pop: number;
  sparkle: boolean;
  sound: 'levelup' | 'bloop' | null;
}

export function beanPopFeedback(
  payload: BrewPayload,
  settings: { beanPopAnimation: boolean; beanPopSound: BeanPopMode },
  throttle: BeanPopThrottle,
  now: number,
): BeanPopFeedback {
  const pop = settings.beanPopAnimation && payload.beans > 0 ? payload.beans : 0;
  const sparkle = settings.beanPopAnimation && payload.stepUp;
  let sound: BeanPopFeedback['sound'] = null;
  if (!payload.milestone && settings.beanPopSound !== 'off') {
    if (payload.stepUp) {
      sound = 'levelup';
      throttle.mark(now);
    } else if (payload.beans > 0 && throttle.allow(settings.beanPopSound, now)) {
      sound = 'bloop';
    }
  }
  return { pop, sparkle, sound };
}
