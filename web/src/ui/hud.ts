// The record the peek bar draws from, and the pure functions that turn game
// state into its texts. The mount (app/) builds a HudState after every engine
// change; the phone pages read its earning status for their own pill.
import { formatDuration, formatNumber, translate } from '../core/i18n';
import { hourlyCap } from '../game/rules/economy';
import type { GrowthStep, StreakView } from '../game/rules/streak';

export type EarningTone = 'paused' | 'capped' | 'session' | 'brewing' | 'idle';

export interface EarningStatus {
  tone: EarningTone;
  text: string;
}

export interface StreakLine {
  text: string;
  next: string;
  tone: 'warm' | 'cooling';
}

export interface HudState {
  beans: number;
  todayFocusSeconds: number;
  canFeed: boolean;
  feedBlocked: string | null;
  earnings?: { beansThisHour: number; cap: number; status: EarningStatus };
  streak: StreakLine | null;
  growth: string | null;
  errand: { text: string; tip: string } | null;
  focusAction: { label: string; title: string } | null;
  regular: string | null;
  intention: string | null;
}

const BEANS_PER_HOUR = 120;

const clamp = (v: number, lo: number, hi: number): number => Math.min(hi, Math.max(lo, Number.isFinite(v) ? v : lo));

/** Beans per hour at full activity: the per-second rate, but never above the hour's cap. */
export function brewRatePerHour(multiplier: number, streakBonus: number): number {
  const bonus = clamp(streakBonus, 0, 1);
  const m = clamp(multiplier, 1, 1.5) * (1 + bonus);
  return Math.min(hourlyCap(bonus), Math.floor(BEANS_PER_HOUR * m + 1e-9));
}

/** The hour bucket's beans, or 0 once its hour is over or its start does not read. */
export function hourBucketBeans(
  bucket: { hourStartIso: string; beansThisHour: number } | null | undefined,
  nowMs: number,
): number {
  if (!bucket) return 0;
  const start = Date.parse(bucket.hourStartIso);
  if (!Number.isFinite(start) || nowMs >= start + 3_600_000) return 0;
  return bucket.beansThisHour;
}

export interface EarningInput {
  lastTick: 'brewing' | 'idle' | 'paused' | null;
  trackingEnabled: boolean;
  beansThisHour: number;
  multiplier: number;
  sessionElapsedMs: number | null;
  streakBonus: number;
  touch: boolean;
}

export function earningStatus(input: EarningInput): EarningStatus {
  const cap = hourlyCap(clamp(input.streakBonus, 0, 1));
  if (!input.trackingEnabled) return { tone: 'paused', text: translate('peekBar.paused') };
  if (input.beansThisHour >= cap) return { tone: 'capped', text: translate('peekBar.capped', { cap }) };
  if (input.sessionElapsedMs !== null) {
    const time = formatDuration(Math.floor(Math.max(0, input.sessionElapsedMs) / 1000));
    return { tone: 'session', text: translate('peekBar.session', { time }) };
  }
  if (input.lastTick === 'brewing') {
    return { tone: 'brewing', text: translate('peekBar.brewing', { n: brewRatePerHour(input.multiplier, input.streakBonus) }) };
  }
  return { tone: 'idle', text: translate(input.touch ? 'peekBar.idleTouch' : 'peekBar.idle') };
}

/** The explanation behind a status tone. */
export function statusTip(tone: EarningTone, cap: number | undefined): string {
  const c = cap ?? hourlyCap(0);
  switch (tone) {
    case 'brewing':
      return translate('peekBar.tipBrewing', { cap: c });
    case 'session':
      return translate('peekBar.tipSession');
    case 'capped':
      return translate('peekBar.tipCapped', { cap: c });
    case 'paused':
      return translate('peekBar.tipPaused');
    default:
      return translate('peekBar.tipIdle');
  }
}

/** Whole minutes left, rounded up; anything under a minute reads as one. */
export function timeLeft(seconds: number): string {
  const minutes = Math.ceil(Math.max(60, Number.isFinite(seconds) ? seconds : 60) / 60);
  if (minutes < 60) return translate('peekBar.minutes', { n: minutes });
  return formatDuration(minutes * 60);
}

export function streakLine(streak: StreakView | null | undefined): StreakLine | null {
  if (!streak || !(streak.seconds >= 60)) return null;
  const boosted = streak.factor >= 1.05;
  const time = formatDuration(streak.seconds);
  const text = boosted
    ? translate('peekBar.streakBoosted', {
        factor: translate('peekBar.factor', { f: formatNumber(Math.round(streak.factor * 10) / 10) }),
        time,
      })
    : translate('peekBar.streak', { time });
  if (streak.cooling) return { text, next: translate('peekBar.cooling', { left: timeLeft(streak.coolsIn) }), tone: 'cooling' };
  if (streak.nextStepIn === null) return { text, next: translate('peekBar.topSpeed'), tone: 'warm' };
  const key = boosted ? 'peekBar.nextBoost' : 'peekBar.firstBoost';
  return { text, next: translate(key, { left: timeLeft(streak.nextStepIn) }), tone: 'warm' };
}

export function growthHint(step: GrowthStep | null | undefined): string | null {
  if (!step) return null;
  return translate('peekBar.growthHint', { size: step.size, left: timeLeft(step.focusSecondsNeeded) });
}

export function feedBlockedReason(o: { beans: number; cost: number; catsHere: number }): string | null {
  if (!(o.catsHere > 0)) return translate('peekBar.feedNoCats');
  if (o.beans < o.cost) return translate('peekBar.feedCost', { cost: o.cost, left: o.cost - o.beans });
  return null;
}
