import { describe, expect, it } from 'vitest';
import {
  advanceStreak,
  BeanPopThrottle,
  beanPopFeedback,
  nextGrowthStep,
  sizeForFocus,
  streakView,
} from '../../../src/game/rules/streak';
import { isoOf } from '../../../src/game/rules/time';
import { freshSave, makeEngine, names, T0 } from './fixtures';

function withStreak(seconds: number, lastMs: number, gifts = 0) {
  const save = freshSave();
  save.brewStreak = { seconds, lastActiveIso: isoOf(lastMs), gifts };
  return save;
}

describe('brew streak', () => {
  it.each([
    ['a tick one second later adds one second', 100, 1000, { seconds: 101, reset: false }],
    ['a 300 s pause is credited', 100, 301_000, { seconds: 401, reset: false }],
    ['a 301 s pause costs one second and credits nothing', 100, 302_000, { seconds: 100, reset: false }],
    ['600 s then a 20 minute pause starts over', 600, 1_201_000, { seconds: 1, reset: true }],
  ])('%s', (_name, seconds, later, want) => {
    const save = withStreak(seconds, T0);
    const r = advanceStreak(save, 1, T0 + later);
    expect({ seconds: save.brewStreak!.seconds, reset: r.reset }).toEqual(want);
    expect(save.brewStreak!.lastActiveIso).toBe(isoOf(T0 + later));
  });

  it('a bad last-active time starts a new streak and reports reset; no record reports no reset', () => {
    const save = freshSave();
    expect(advanceStreak(save, 1, T0).reset).toBe(false);
    save.brewStreak!.lastActiveIso = 'bad';
    expect(advanceStreak(save, 1, T0).reset).toBe(true);
    const bad = withStreak(5, T0);
    bad.brewStreak!.lastActiveIso = 'bad';
    expect(streakView(bad, T0).seconds).toBe(0);
  });

  it('pays each gift once per streak, even after wearing down below it', () => {
    const save = withStreak(3599, T0 - 1000);
    expect(advanceStreak(save, 1, T0).milestones.map((m) => m.beans)).toEqual([25]);
    // A 400 s pause takes 100 s off: back below 3,600, then back above.
    expect(advanceStreak(save, 1, T0 + 401_000).milestones).toEqual([]);
    expect(save.brewStreak!.seconds).toBe(3501);
    for (let i = 1; i <= 200; i++) advanceStreak(save, 1, T0 + 401_000 + i * 1000);
    expect(save.brewStreak!.gifts).toBe(1);
  });

  it('several gifts can be reached at once, in order', () => {
    const save = withStreak(10_799, T0 - 1000, 0);
    expect(advanceStreak(save, 1, T0).milestones.map((m) => m.seconds)).toEqual([3600, 7200, 10_800]);
  });

  it('the view: steps, next step, cooling', () => {
    expect(streakView(withStreak(1200, T0), T0)).toMatchObject({ bonus: 0.1, factor: 1.1, nextStepIn: 1200, cooling: false });
    expect(streakView(withStreak(12_500, T0), T0)).toMatchObject({ bonus: 1, nextStepIn: null });
    expect(streakView(withStreak(1000, T0), T0 + 360_000)).toEqual({
      seconds: 940,
      bonus: 0,
      factor: 1,
      nextStepIn: 260,
      cooling: true,
      coolsIn: 940,
    });
  });

  it('the engine reports a step-up at 1,200 seconds and the cap rises to 165', () => {
    const { engine, log } = makeEngine(withStreak(1199, T0 - 1000));
    engine.tick(true, T0);
    expect(log.find((l) => l.name === 'brew')?.payload).toMatchObject({ stepUp: true, milestone: false });
    expect(engine.hourlyCapAt(T0)).toBe(165);
    expect(engine.streakBonusAt(T0 + 10_000_000)).toBe(0);
  });
});

describe('growth', () => {
  it.each([
    [0, 6],
    [3599, 6],
    [3600, 8],
    [3 * 3600, 10],
    [30 * 3600, 16],
  ])('sizeForFocus(%s) = %s', (f, size) => {
    expect(sizeForFocus(f)).toBe(size);
  });

  it('next step: at 8 with two hours: size 10, halfway, one hour to go; none at 16', () => {
    expect(nextGrowthStep(8, 7200)).toEqual({ size: 10, focusSecondsNeeded: 3600, progress: 0.5 });
    expect(nextGrowthStep(16, 0)).toBeNull();
  });

  it('three hours of focus on a 6×6 café grow it straight to 10×10 at launch', () => {
    const save = freshSave();
    save.lifetime.focusSeconds = 3 * 3600;
    const { engine, log } = makeEngine(save);
    engine.launch();
    expect(engine.save.cafe.size).toBe(10);
    expect(names(log).slice(0, 2)).toEqual(['expand', 'change']);
    expect(engine.save.transactions.entries.at(-1)).toMatchObject({ kind: 'expand', amount: 0, label: 'Café grew to 10×10' });
  });
});

describe('brew feedback', () => {
  const settings = (beanPopSound: 'every' | 'occasional' | 'off', beanPopAnimation = true) => ({
    beanPopSound,
    beanPopAnimation,
  });
  const beans = { beans: 2, stepUp: false, milestone: false, summary: false };

  it.each([
    ['occasional, 19 s apart: one bloop', 'occasional', 19_000, ['bloop', null]],
    ['occasional, 20 s apart: two', 'occasional', 20_000, ['bloop', 'bloop']],
    ['every: each tick', 'every', 1000, ['bloop', 'bloop']],
    ['off: none', 'off', 60_000, [null, null]],
  ] as const)('%s', (_name, mode, gap, want) => {
    const throttle = new BeanPopThrottle();
    const got = [0, gap].map((t) => beanPopFeedback(beans, settings(mode), throttle, T0 + t).sound);
    expect(got).toEqual(want);
  });

  it('a step-up sounds levelup and restarts the gap; a gift silences the tick', () => {
    const throttle = new BeanPopThrottle();
    expect(beanPopFeedback({ ...beans, stepUp: true }, settings('occasional'), throttle, T0)).toEqual({
      pop: 2,
      sparkle: true,
      sound: 'levelup',
    });
    expect(beanPopFeedback(beans, settings('occasional'), throttle, T0 + 10_000).sound).toBeNull();
    expect(beanPopFeedback({ ...beans, milestone: true }, settings('every'), throttle, T0 + 60_000).sound).toBeNull();
    expect(beanPopFeedback(beans, settings('every', false), throttle, T0).pop).toBe(0);
  });
});
