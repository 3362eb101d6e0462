import { describe, expect, it } from 'vitest';
import {
  brewRatePerHour,
  earningStatus,
  feedBlockedReason,
  growthHint,
  hourBucketBeans,
  streakLine,
  timeLeft,
  type EarningInput,
} from '../../src/ui/hud';

const base: EarningInput = {
  lastTick: 'brewing',
  trackingEnabled: true,
  beansThisHour: 0,
  multiplier: 1,
  sessionElapsedMs: null,
  streakBonus: 0,
  touch: false,
};

describe('earningStatus', () => {
  it.each([
    [
      'tracking off wins over cap and session',
      { trackingEnabled: false, beansThisHour: 150, sessionElapsedMs: 5000 },
      'paused',
      'Paused',
    ],
    ['exactly at the cap', { beansThisHour: 150 }, 'capped', 'Hourly cap reached (150/150)'],
    ['one below the cap after an active tick', { beansThisHour: 149 }, 'brewing', 'Brewing ·\u00a0+120/hr'],
    ['a running session', { sessionElapsedMs: 61_500 }, 'session', 'Focus session ·\u00a01m'],
    ['before any tick', { lastTick: null }, 'idle', 'Idle: move or type to brew'],
    ['idle on a phone', { lastTick: 'idle', touch: true }, 'idle', 'Idle: tap to brew'],
    ['streak raises the cap', { beansThisHour: 150, streakBonus: 0.2 }, 'brewing', 'Brewing ·\u00a0+144/hr'],
  ] as const)('%s', (_name, patch, tone, text) => {
    expect(earningStatus({ ...base, ...patch })).toEqual({ tone, text });
  });
});

describe('brewRatePerHour', () => {
  it.each([
    [1, 0, 120],
    [0.5, 0, 120],
    [1.5, 0, 150],
    [1.5, 1, 300],
    [1.2, 0.3, 187],
    [1.1, 0, 132],
  ])('multiplier %s, bonus %s → %s', (m, b, want) => {
    expect(brewRatePerHour(m, b)).toBe(want);
  });
});

describe('time left and streak line', () => {
  it.each([
    [1, '1 min'],
    [60, '1 min'],
    [61, '2 min'],
    [3540, '59 min'],
    [3541, '1h 0m'],
  ])('%s s reads %s', (s, want) => expect(timeLeft(s)).toBe(want));

  const view = (
    o: Partial<{ seconds: number; factor: number; nextStepIn: number | null; cooling: boolean; coolsIn: number }>,
  ) => ({
    seconds: 0,
    bonus: 0,
    factor: 1,
    nextStepIn: 1200,
    cooling: false,
    coolsIn: 0,
    ...o,
  });

  it('hides a streak under a minute and shows the first boost at one minute', () => {
    expect(streakLine(view({ seconds: 59, nextStepIn: 1141 }))).toBeNull();
    expect(streakLine(view({ seconds: 60, nextStepIn: 1140 }))).toEqual({
      text: 'Warm brew: 1m streak',
      next: 'First boost in 19 min',
      tone: 'warm',
    });
  });

  it('boosted, top speed and cooling', () => {
    expect(streakLine(view({ seconds: 1300, factor: 1.1, nextStepIn: 1100 }))).toEqual({
      text: 'Warm brew: beans 1.1× faster ·\u00a021m streak',
      next: 'Next boost in 19 min',
      tone: 'warm',
    });
    expect(streakLine(view({ seconds: 12000, factor: 2, nextStepIn: null }))?.next).toBe('Top speed');
    expect(streakLine(view({ seconds: 600, cooling: true, coolsIn: 600 }))).toMatchObject({
      next: 'Cooling slowly ·\u00a010 min left',
      tone: 'cooling',
    });
  });
});

describe('hour bucket, growth and feeding', () => {
  const start = Date.parse('2026-01-01T10:00:00Z');
  it.each([
    ['inside the hour', start + 10, 12],
    ['an hour later', start + 3_600_000, 0],
  ])('%s', (_n, now, want) => {
    expect(hourBucketBeans({ hourStartIso: '2026-01-01T10:00:00Z', beansThisHour: 12 }, now)).toBe(want);
  });
  it('an unreadable bucket start counts as none', () => {
    expect(hourBucketBeans({ hourStartIso: 'nope', beansThisHour: 12 }, start)).toBe(0);
  });
  it('growth hint', () => {
    expect(growthHint(null)).toBeNull();
    expect(growthHint({ size: 8, focusSecondsNeeded: 7200, progress: 0.5 })).toBe('Café grows to 8×8 after 2h 0m more focus');
  });
  it.each([
    [{ beans: 50, cost: 5, catsHere: 0 }, 'No cats here yet. Feed them when one drops by.'],
    [{ beans: 3, cost: 5, catsHere: 1 }, 'Feeding costs 5 beans. 2 more to go.'],
    [{ beans: 5, cost: 5, catsHere: 1 }, null],
  ])('feed reason %j', (input, want) => expect(feedBlockedReason(input)).toBe(want));
});
