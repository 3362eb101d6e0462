import { describe, expect, it } from 'vitest';
import {
  clockInCheer,
  clockInCheerTiming,
  emptyRegular,
  learnWorkRhythm,
  pickRegularCat,
  regularBondLine,
  regularClockedInLine,
  shiftTimeout,
  stepRegularShift,
  StretchNudge,
  type WorkRhythm,
} from '../../../src/game/rules/regular';
import type { HourlyEntry } from '../../../src/game/save';
import { isoOf } from '../../../src/game/rules/time';

const local = (d: number, h: number, m = 0) => new Date(2026, 4, d, h, m).getTime();
const hour = (d: number, h: number, focus: number): HourlyEntry => ({
  hourIso: isoOf(local(d, h)),
  beans: 0,
  focusSeconds: focus,
});

function days(from: number, count: number, hours: number[], focus = 3000, skip: (d: number, h: number) => boolean = () => false) {
  const out: HourlyEntry[] = [];
  for (let d = from; d < from + count; d++) for (const h of hours) if (!skip(d, h)) out.push(hour(d, h, focus));
  return out;
}

const learned = (o: Partial<WorkRhythm> = {}): WorkRhythm => ({
  learned: true,
  days: 10,
  startHour: 9,
  endHour: 17,
  breakHour: null,
  ...o,
});

describe('work rhythm', () => {
  it('fewer than 3 worked days give the default', () => {
    expect(learnWorkRhythm(days(1, 2, [10, 11]), local(20, 12))).toEqual({
      learned: false,
      days: 2,
      startHour: 9,
      endHour: 17,
      breakHour: null,
    });
  });

  it('a late evening past midnight is one span per work day, ending at 1', () => {
    const r = learnWorkRhythm(days(1, 5, [22, 23, 24]), local(20, 12));
    expect(r).toMatchObject({ learned: true, days: 5, startHour: 22, endHour: 1 });
  });

  it.each([
    ['a break on 2 of 10 days is dropped', 2, null],
    ['a break on 5 of 10 days stands', 5, 12],
  ])('%s', (_name, breakDays, want) => {
    const hourly = days(1, 10, [9, 10, 11, 12, 13, 14, 15, 16], 3000, (d, h) => h === 12 && d <= breakDays);
    expect(learnWorkRhythm(hourly, local(20, 12)).breakHour).toBe(want);
  });

  it('ignores today and days older than 28 work days', () => {
    const hourly = [...days(1, 3, [9]), ...days(20, 1, [9])];
    expect(learnWorkRhythm(hourly, local(20, 12)).days).toBe(3);
    expect(learnWorkRhythm(hourly, local(31, 12) + 2 * 86_400_000).learned).toBe(false);
  });

  it('the timeout is short from the hour before the usual end, long around the break', () => {
    const r = learned({ breakHour: 14 });
    expect(shiftTimeout(r, local(4, 16, 20))).toBe(1_800_000);
    expect(shiftTimeout(r, local(4, 13, 30))).toBe(7_200_000);
    expect(shiftTimeout(r, local(4, 10))).toBe(7_200_000);
    expect(shiftTimeout({ ...r, learned: false }, local(4, 16, 20))).toBe(7_200_000);
  });
});

describe('shifts', () => {
  it('clocks in, breaks, comes back, says goodbye, returns the same day, and clocks in on a new day', () => {
    const reg = emptyRegular();
    const rhythm = learned();
    const step = (active: boolean, ms: number) => stepRegularShift(reg, { active, nowMs: ms, catId: 'mochi', rhythm });
    expect(step(true, local(4, 9))).toEqual({ kind: 'clockIn', catId: 'mochi', daysOff: 0, first: true, shifts: 1 });
    expect(step(false, local(4, 9, 4))).toBeNull();
    expect(step(false, local(4, 9, 5))).toEqual({ kind: 'break', catId: 'mochi', usual: false });
    expect(step(true, local(4, 9, 30))).toEqual({ kind: 'back', catId: 'mochi' });
    // 16:20 with the usual end at 17: 30 minutes of pause end the shift.
    step(true, local(4, 16, 20));
    expect(step(false, local(4, 16, 50))).toEqual({ kind: 'goodbye', catId: 'mochi', seen: true });
    expect(step(true, local(4, 18))).toEqual({ kind: 'return', catId: 'mochi' });
    expect(reg.shifts.mochi).toBe(1);
    expect(step(true, local(5, 9))).toEqual({ kind: 'clockIn', catId: 'mochi', daysOff: 0, first: false, shifts: 2 });
    step(false, local(5, 12));
    expect(step(true, local(8, 9))).toEqual({ kind: 'clockIn', catId: 'mochi', daysOff: 2, first: false, shifts: 3 });
  });

  it('a pause at 14:00 only starts a break and ends the shift after two hours', () => {
    const reg = emptyRegular();
    const rhythm = learned();
    stepRegularShift(reg, { active: true, nowMs: local(4, 14), catId: 'mochi', rhythm });
    expect(stepRegularShift(reg, { active: false, nowMs: local(4, 14, 30), catId: 'mochi', rhythm })?.kind).toBe('break');
    expect(stepRegularShift(reg, { active: false, nowMs: local(4, 15, 59), catId: 'mochi', rhythm })).toBeNull();
    expect(stepRegularShift(reg, { active: false, nowMs: local(4, 16), catId: 'mochi', rhythm })?.kind).toBe('goodbye');
  });

  it('picks the chosen resident, else the highest bond in catalogue order', () => {
    const cats = {
      mochi: { status: 'resident' as const, visits: 0, bond: 10, outfit: {}, name: 'Mochi' },
      smoke: { status: 'resident' as const, visits: 2, bond: 30, outfit: {}, name: 'Smoke' },
      marmalade: { status: 'seen' as const, visits: 1, bond: 90, outfit: {}, name: 'Marmalade' },
      'own-1': { status: 'resident' as const, visits: 0, bond: 30, outfit: {}, name: 'Own' },
    };
    expect(pickRegularCat(undefined, cats, ['mochi', 'marmalade', 'smoke'])).toBe('smoke');
    expect(pickRegularCat({ shifts: {}, phase: 'off', catId: 'mochi' }, cats, ['mochi', 'smoke'])).toBe('mochi');
    expect(pickRegularCat({ shifts: {}, phase: 'off', catId: 'marmalade' }, cats, ['mochi', 'smoke'])).toBe('smoke');
    expect(pickRegularCat(undefined, {}, [])).toBeNull();
  });

  it('cheer timing and texts', () => {
    expect(clockInCheerTiming({ nowMs: local(4, 12), clockInMs: local(4, 9), suspended: false, covered: false })).toBe('drop');
    expect(clockInCheerTiming({ nowMs: local(4, 10), clockInMs: local(4, 9), suspended: true, covered: false })).toBe('wait');
    expect(clockInCheerTiming({ nowMs: local(5, 4, 30), clockInMs: local(5, 3, 50), suspended: false, covered: false })).toBe(
      'drop',
    );
    expect(clockInCheer({ first: false, daysOff: 0 }, ' ', 13)).toEqual({ bubble: 'hi again', toast: null });
    expect(clockInCheer({ first: false, daysOff: 2 }, 'Mochi', 9).toast?.blurb).toBe('Mochi saved your seat.');
    expect(regularBondLine(21, learned())).toBe('Your trusty 9 o\u2019clock regular ·\u00a021 shifts together');
    expect(regularBondLine(1, { ...learned(), learned: false })).toBe('Your new regular ·\u00a01 shift together');
    const reg = {
      shifts: {},
      phase: 'working' as const,
      day: '2026-05-04',
      clockInIso: isoOf(local(4, 9, 5)),
      clockInCat: 'mochi',
    };
    const fmt = () => {
      throw new Error('no locale');
    };
    expect(regularClockedInLine(reg, local(4, 12), () => '', fmt)).toBe('Your regular clocked in at 9:05');
  });
});

describe('stretch nudge', () => {
  it('fires after 3,000 counting seconds, at most every 45 minutes; off clears the count', () => {
    const n = new StretchNudge();
    let fired = 0;
    for (let i = 1; i <= 3000; i++) if (n.tick(true, i * 1000, true)) fired = i;
    expect(fired).toBe(3000);
    n.activeSeconds = 2999;
    expect(n.tick(true, 3000_000 + 44 * 60_000, true)).toBe(false);
    expect(n.activeSeconds).toBe(3000);
    expect(n.tick(false, 3000_000 + 46 * 60_000, true)).toBe(false);
    expect(n.tick(true, 3000_000 + 45 * 60_000, true)).toBe(true);
    n.activeSeconds = 100;
    n.tick(true, 0, false);
    expect(n.activeSeconds).toBe(0);
  });
});
