// The regular cat: which resident it is, the work rhythm learned from the
// hourly history, the shift state machine, its texts; and the stretch nudge.
import type { CatState, HourlyEntry, RegularState } from './types';
import { daysBetween, isoOf, parseTime, workDayKey } from './time';
import { messageText as t } from '../../core/i18n/port';
import { emptyRegular } from '../save';

export const LEARN_WINDOW_DAYS = 28;
export const WORKED_HOUR_SECONDS = 600;
export const GAP_HOUR_SECONDS = 300;
export const MIN_LEARN_DAYS = 3;
export const LONG_TIMEOUT_MS = 7_200_000;
export const SHORT_TIMEOUT_MS = 1_800_000;
export const BREAK_AFTER_MS = 300_000;
export const CHEER_DROP_MS = 7_200_000;

export interface WorkRhythm {
  learned: boolean;
  days: number;
  startHour: number;
  endHour: number;
  breakHour: number | null;
}

export function defaultRhythm(days = 0): WorkRhythm {
  return { learned: false, days, startHour: 9, endHour: 17, breakHour: null };
}

export { emptyRegular };

const shift = (hour: number) => (((hour - 4) % 24) + 24) % 24;
const unshift = (shifted: number) => (shifted + 4) % 24;
const localHour = (ms: number) => new Date(ms).getHours();
const lowerMedian = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)]!;

export function learnWorkRhythm(hourly: readonly HourlyEntry[], now: number): WorkRhythm {
  const today = workDayKey(now);
  const days = new Map<string, number[]>();
  for (const e of hourly) {
    const at = parseTime(e.hourIso);
    if (!Number.isFinite(at) || !(e.focusSeconds > 0)) continue;
    const d = workDayKey(at);
    const k = daysBetween(d, today);
    if (k <= 0 || k > LEARN_WINDOW_DAYS) continue;
    let hours = days.get(d);
    if (!hours) days.set(d, (hours = new Array<number>(24).fill(0)));
    hours[shift(localHour(at))]! += e.focusSeconds;
  }
  const starts: number[] = [];
  const ends: number[] = [];
  const gaps = new Array<number>(24).fill(0);
  let spanning = 0;
  for (const hours of days.values()) {
    let first = -1;
    let last = -1;
    for (let h = 0; h < 24; h++) {
      if (hours[h]! >= WORKED_HOUR_SECONDS) {
        if (first < 0) first = h;
        last = h;
      }
    }
    if (first < 0) continue;
    starts.push(first);
    ends.push(last + 1);
    if (last - first >= 2) {
      spanning++;
      for (let h = first + 1; h < last; h++) if (hours[h]! < GAP_HOUR_SECONDS) gaps[h]! += 1;
    }
  }
  if (starts.length < MIN_LEARN_DAYS) return defaultRhythm(starts.length);
  let best = 0;
  for (let h = 1; h < 24; h++) if (gaps[h]! > gaps[best]!) best = h;
  const count = gaps[best]!;
  const breakHour = count < 2 || count * 2 < spanning ? null : unshift(best);
  const end = Math.min(24, lowerMedian(ends));
  return {
    learned: true,
    days: starts.length,
    startHour: unshift(lowerMedian(starts)),
    endHour: end === 24 ? 4 : unshift(end),
    breakHour,
  };
}

export function shiftTimeout(rhythm: WorkRhythm, ms: number): number {
  if (!rhythm.learned) return LONG_TIMEOUT_MS;
  const h = shift(localHour(ms));
  if (rhythm.breakHour !== null) {
    const b = shift(rhythm.breakHour);
    if (h === b || h === (b + 23) % 24) return LONG_TIMEOUT_MS;
  }
  let e = shift(rhythm.endHour);
  if (e === 0) e = 24;
  return h >= e - 1 ? SHORT_TIMEOUT_MS : LONG_TIMEOUT_MS;
}

export function pickRegularCat(
  regular: RegularState | undefined,
  cats: Record<string, CatState>,
  order: readonly string[],
): string | null {
  const isResident = (id: string) => cats[id]?.status === 'resident';
  if (regular?.catId && isResident(regular.catId)) return regular.catId;
  let best: string | null = null;
  let bestBond = -1;
  const consider = (id: string) => {
    if (!isResident(id)) return;
    const bond = cats[id]!.bond;
    if (bond > bestBond) {
      best = id;
      bestBond = bond;
    }
  };
  const seen = new Set(order);
  for (const id of order) consider(id);
  for (const id of Object.keys(cats)) if (!seen.has(id)) consider(id);
  return best;
}

export function setRegularCat(regular: RegularState, catId: string): void {
  regular.catId = catId;
}

export type ShiftEvent =
  | { kind: 'clockIn'; catId: string; daysOff: number; first: boolean; shifts: number }
  | { kind: 'return'; catId: string }
  | { kind: 'break'; catId: string; usual: boolean }
  | { kind: 'back'; catId: string }
  | { kind: 'goodbye'; catId: string; seen: boolean };

export interface ShiftInput {
  active: boolean;
  nowMs: number;
  catId: string | null | undefined;
  rhythm: WorkRhythm;
}

export function stepRegularShift(regular: RegularState, input: ShiftInput): ShiftEvent | null {
  const { nowMs: now, rhythm } = input;
  const last = parseTime(regular.lastActiveIso);
  const hasLast = Number.isFinite(last);
  const who = regular.clockInCat || input.catId || null;
  const idle = hasLast ? Math.max(0, now - last) : Number.POSITIVE_INFINITY;
  const timeout = shiftTimeout(rhythm, hasLast ? last : now);
  if (!input.active) {
    if (regular.phase === 'off' || !who) return null;
    if (idle >= timeout) {
      regular.phase = 'off';
      return { kind: 'goodbye', catId: who, seen: true };
    }
    if (regular.phase === 'working' && idle >= BREAK_AFTER_MS) {
      regular.phase = 'break';
      const b = rhythm.breakHour;
      const h = localHour(hasLast ? last : now);
      const usual = rhythm.learned && b !== null && (h === b || h === (b + 23) % 24);
      return { kind: 'break', catId: who, usual };
    }
    return null;
  }
  if (!input.catId && regular.phase === 'off') return null;
  const today = workDayKey(now);
  let pending: ShiftEvent | null = null;
  if (regular.phase !== 'off') {
    if (idle < timeout && regular.day === today) {
      regular.lastActiveIso = isoOf(now);
      if (regular.phase === 'break') {
        regular.phase = 'working';
        return who ? { kind: 'back', catId: who } : null;
      }
      return null;
    }
    regular.phase = 'off';
    pending = who ? { kind: 'goodbye', catId: who, seen: false } : null;
  }
  if (!input.catId) return pending;
  regular.lastActiveIso = isoOf(now);
  regular.phase = 'working';
  if (regular.day === today) return { kind: 'return', catId: regular.clockInCat || input.catId };
  const first = !regular.day && Object.keys(regular.shifts).length === 0;
  const gap = regular.day ? daysBetween(regular.day, today) : 1;
  const n = (regular.shifts[input.catId] ?? 0) + 1;
  regular.shifts[input.catId] = n;
  regular.day = today;
  regular.clockInIso = isoOf(now);
  regular.clockInCat = input.catId;
  return { kind: 'clockIn', catId: input.catId, daysOff: Math.max(0, gap - 1), first, shifts: n };
}

export function clockInCheerTiming(o: {
  nowMs: number;
  clockInMs: number;
  suspended: boolean;
  covered: boolean;
}): 'now' | 'wait' | 'drop' {
  if (o.nowMs - o.clockInMs > CHEER_DROP_MS || workDayKey(o.nowMs) !== workDayKey(o.clockInMs)) return 'drop';
  return o.suspended || o.covered ? 'wait' : 'now';
}

// ---- texts ----

export function formatClock(ms: number): string {
  const d = new Date(ms);
  return `${d.getHours()}:${String(d.getMinutes()).padStart(2, '0')}`;
}

export function hourLabel(hour: number): string {
  const h = hour % 12 === 0 ? 12 : hour % 12;
  return t('regulars.hour', '{h} o\u2019clock', { h });
}

const ranks: readonly [number, string][] = [
  [100, 'forever'],
  [50, 'loyal'],
  [20, 'trusty'],
  [5, 'plain'],
  [1, 'new'],
];

const rankWord: Record<string, string> = { new: 'new ', trusty: 'trusty ', loyal: 'loyal ', forever: 'forever ' };

export function regularTitle(shifts: number, rhythm: WorkRhythm): string {
  if (shifts <= 0) return t('regulars.titleNone', 'Your regular');
  const rank = ranks.find(([n]) => shifts >= n)?.[1] ?? 'plain';
  const word = rankWord[rank] ?? '';
  if (rhythm.learned) {
    return t('regulars.titleHour', `Your ${word}{hour} regular`, { rank, hour: hourLabel(rhythm.startHour) });
  }
  return t('regulars.title', `Your ${word}regular`, { rank });
}

export function regularShiftsText(n: number): string {
  if (n <= 0) return t('regulars.shiftsNone', 'Clocks in when you start working');
  return t('regulars.shifts', '{n, plural, one {# shift} other {# shifts}} together', { n });
}

export function regularBondLine(n: number, rhythm: WorkRhythm): string {
  return t('regulars.bondLine', '{title} · {shifts}', { title: regularTitle(n, rhythm), shifts: regularShiftsText(n) });
}

export type FormatTime = (ms: number) => string;

function safeTime(formatTime: FormatTime, ms: number): string {
  try {
    return formatTime(ms);
  } catch {
    return formatClock(ms);
  }
}

export function regularClockedInLine(
  regular: RegularState | undefined,
  now: number,
  nameOf: (id: string) => string,
  formatTime: FormatTime,
): string | null {
  if (!regular?.clockInIso || !regular.clockInCat || regular.day !== workDayKey(now)) return null;
  const at = parseTime(regular.clockInIso);
  if (!Number.isFinite(at)) return null;
  const cat = nameOf(regular.clockInCat).trim() || 'Your regular';
  return t('regulars.clockedIn', '{cat} clocked in at {time}', { cat, time: safeTime(formatTime, at) });
}

export function regularReceiptLine(
  regular: RegularState | undefined,
  now: number,
  catId: string | null | undefined,
  nameOf: (id: string) => string,
  formatTime: FormatTime,
): string | null {
  const line = regularClockedInLine(regular, now, nameOf, formatTime);
  if (line) return line;
  if (catId && regular?.day && daysBetween(regular.day, workDayKey(now)) >= 2) {
    return t('regulars.seatLine', '{cat} saved your seat', { cat: nameOf(catId).trim() || 'Your regular' });
  }
  return null;
}

export interface Cheer {
  bubble: string;
  toast: { head: string; title: string; blurb: string } | null;
}

export function clockInCheer(event: { first: boolean; daysOff: number }, name: string, hour: number): Cheer {
  const cat = name.trim() || 'Your regular';
  if (event.first) {
    return {
      bubble: t('regulars.bubbleClockIn', 'clocking in'),
      toast: {
        head: t('regulars.titleNone', 'Your regular'),
        title: cat,
        blurb: t('regulars.firstBlurb', '{cat} keeps you company while you work.', { cat }),
      },
    };
  }
  if (event.daysOff >= 1) {
    return {
      bubble: t('regulars.bubbleSeat', 'saved your seat'),
      toast: {
        head: t('regulars.welcomeBack', 'Welcome back'),
        title: cat,
        blurb: t('regulars.seatBlurb', '{cat} saved your seat.', { cat }),
      },
    };
  }
  const bubble =
    hour >= 4 && hour <= 11
      ? t('regulars.bubbleMorning', 'morning')
      : hour >= 12 && hour <= 17
        ? t('regulars.bubbleAfternoon', 'hi again')
        : t('regulars.bubbleEvening', 'evening');
  return { bubble, toast: null };
}

export function regularBubbles(): Record<'return' | 'break' | 'nap' | 'back' | 'goodbye', string> {
  return {
    return: t('regulars.bubbleReturn', 'welcome back'),
    break: t('regulars.bubbleBreak', 'stretch'),
    nap: t('regulars.bubbleNap', 'nap time'),
    back: t('regulars.bubbleBack', 'back to it'),
    goodbye: t('regulars.bubbleGoodbye', 'see you'),
  };
}

// ---- stretch nudge ----

export const NUDGE_AFTER_SECONDS = 3000;
export const NUDGE_GAP_MS = 2_700_000;

export class StretchNudge {
  activeSeconds = 0;
  lastNudgeAt: number | null = null;

  tick(active: boolean, now: number, enabled: boolean): boolean {
    if (!enabled) {
      this.activeSeconds = 0;
      return false;
    }
    if (!active) return false;
    this.activeSeconds += 1;
    if (this.activeSeconds < NUDGE_AFTER_SECONDS) return false;
    if (this.lastNudgeAt !== null && now - this.lastNudgeAt < NUDGE_GAP_MS) return false;
    this.activeSeconds = 0;
    this.lastNudgeAt = now;
    return true;
  }
}
