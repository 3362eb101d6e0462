import { describe, expect, it } from 'vitest';
import { FocusTracker } from '../../../src/core/activity/focusTracker';
import { fakeDetector, makeRig, type Rig } from './fakes';

type Note = ['tick', boolean, number] | ['batch', boolean] | ['resume', number];

function record(tracker: FocusTracker): Note[] {
  const notes: Note[] = [];
  tracker.onTick((active, wall) => notes.push(['tick', active, wall]));
  tracker.onBatch((open) => notes.push(['batch', open]));
  tracker.onResume((s) => notes.push(['resume', s]));
  return notes;
}

const flags = (notes: Note[]): boolean[] => notes.filter((n): n is ['tick', boolean, number] => n[0] === 'tick').map((n) => n[1]);

// Runs the timer once a second for the given number of seconds.
function everySecond(rig: Rig, tracker: FocusTracker, seconds: number): void {
  for (let i = 0; i < seconds; i++) {
    rig.advance(1_000);
    tracker.pump();
  }
}

describe('FocusTracker input and catch-up', () => {
  it('counts seconds 1 to 59 after start active and second 60 idle', () => {
    const rig = makeRig();
    const tracker = new FocusTracker(rig.options);
    const notes = record(tracker);
    everySecond(rig, tracker, 61);
    const got = flags(notes);
    expect(got.slice(0, 59).every(Boolean)).toBe(true);
    expect(got.slice(59)).toEqual([false, false]);
  });

  it('delivers a late timer as one stamped batch and carries the half second', () => {
    const rig = makeRig();
    const tracker = new FocusTracker(rig.options);
    const notes = record(tracker);
    rig.advance(4_500);
    tracker.pump();
    const now = rig.clock.wall;
    expect(notes).toEqual([
      ['batch', true],
      ['tick', true, now - 3_000],
      ['tick', true, now - 2_000],
      ['tick', true, now - 1_000],
      ['tick', true, now],
      ['batch', false],
    ]);
    notes.length = 0;
    rig.advance(500);
    tracker.pump();
    expect(notes).toEqual([['tick', true, rig.clock.wall]]);
  });

  it('judges each second by the input before it', () => {
    const rig = makeRig();
    const tracker = new FocusTracker(rig.options);
    const seen: boolean[] = [];
    everySecond(rig, tracker, 10);
    rig.input('mousemove');
    tracker.onTick((active) => seen.push(active));
    everySecond(rig, tracker, 60); // up to 70 s
    rig.advance(500);
    rig.input('pointerdown');
    rig.advance(500);
    tracker.pump();
    // Seconds ending at 11..69 active (input at 10 s), 70 idle, 71 active.
    expect(seen.slice(0, 59).every(Boolean)).toBe(true);
    expect(seen.slice(59)).toEqual([false, true]);
  });

  it('with hiddenIsIdle, stops while hidden and delivers the hidden time idle before the resume', () => {
    const rig = makeRig({ hiddenIsIdle: true });
    const tracker = new FocusTracker(rig.options);
    const notes = record(tracker);
    everySecond(rig, tracker, 30);
    rig.page.setHidden(true);
    expect(rig.timerRunning()).toBe(false);
    notes.length = 0;
    rig.advance(700_000);
    rig.page.setHidden(false);
    expect(rig.timerRunning()).toBe(true);
    expect(notes[0]).toEqual(['batch', true]);
    expect(flags(notes)).toEqual(new Array(700).fill(false));
    expect(notes.at(-2)).toEqual(['batch', false]);
    expect(notes.at(-1)).toEqual(['resume', 730]);
  });

  it('keeps the page timer and input rule while hidden when hiddenIsIdle is off', () => {
    const rig = makeRig();
    const tracker = new FocusTracker(rig.options);
    const notes = record(tracker);
    rig.page.setHidden(true);
    expect(rig.timerRunning()).toBe(true);
    rig.advance(2_000);
    rig.page.setHidden(false);
    expect(flags(notes)).toEqual([true, true]);
  });

  it('starts stopped when built on a hidden page with hiddenIsIdle', () => {
    const rig = makeRig({ hiddenIsIdle: true });
    rig.page.visibilityState = 'hidden';
    const tracker = new FocusTracker(rig.options);
    expect(rig.timerRunning()).toBe(false);
    const notes = record(tracker);
    rig.advance(3_000);
    tracker.pump();
    expect(flags(notes)).toEqual([false, false, false]);
  });

  it('catches up 14 days of missed seconds in one run', () => {
    const rig = makeRig();
    const tracker = new FocusTracker(rig.options);
    let count = 0;
    let batches = 0;
    tracker.onTick(() => count++);
    tracker.onBatch(() => batches++);
    rig.advance(14 * 86_400_000);
    tracker.pump();
    expect(count).toBe(1_209_600);
    expect(batches).toBe(2);
  });

  it('thins input marks to one a second and prunes them to the last minute', () => {
    const rig = makeRig();
    const tracker = new FocusTracker(rig.options);
    for (let i = 0; i < 3_000; i++) {
      rig.advance(100);
      rig.input();
      if (i % 10 === 9) tracker.pump();
    }
    const marks = (tracker as unknown as { inputMarks: number[] }).inputMarks;
    expect(marks.length).toBeLessThanOrEqual(62);
  });
});

describe('FocusTracker listeners', () => {
  it('lets every listener hear a whole catch-up when one throws, then rethrows', () => {
    const rig = makeRig();
    const tracker = new FocusTracker(rig.options);
    const first: number[] = [];
    const third: number[] = [];
    const batches: boolean[] = [];
    tracker.onBatch((open) => batches.push(open));
    tracker.onTick((_a, wall) => first.push(wall));
    tracker.onTick(() => {
      throw new Error('listener broke');
    });
    tracker.onTick((_a, wall) => third.push(wall));
    rig.advance(5_000);
    expect(() => tracker.pump()).toThrow('listener broke');
    expect(first).toHaveLength(5);
    expect(third).toEqual(first);
    expect(batches).toEqual([true, false]);
    rig.advance(1_000);
    expect(() => tracker.pump()).toThrow('listener broke');
    expect(first).toHaveLength(6);
  });

  it('applies listeners added or removed during a notice from the next one', () => {
    const rig = makeRig();
    const tracker = new FocusTracker(rig.options);
    const calls: string[] = [];
    let offB = (): void => {};
    tracker.onTick(() => {
      calls.push('a');
      offB();
      tracker.onTick(() => calls.push('late'));
    });
    offB = tracker.onTick(() => calls.push('b'));
    rig.advance(1_000);
    tracker.pump();
    expect(calls).toEqual(['a', 'b']);
  });

  it('stops listening after dispose', () => {
    const rig = makeRig();
    const tracker = new FocusTracker(rig.options);
    const notes = record(tracker);
    tracker.dispose();
    expect(rig.timerRunning()).toBe(false);
    rig.advance(700_000);
    rig.input();
    tracker.pump();
    expect(notes).toEqual([]);
  });
});

describe('FocusTracker sessions', () => {
  it.each([
    ['a 6-minute gap is stale: all idle', 360, false],
    ['a 4-minute gap counts: all active', 240, true],
  ])('%s', (_name, gapSeconds, want) => {
    const rig = makeRig();
    const tracker = new FocusTracker(rig.options);
    everySecond(rig, tracker, 120);
    tracker.startSession();
    const seen: boolean[] = [];
    tracker.onTick((active) => seen.push(active));
    rig.advance(gapSeconds * 1_000);
    tracker.pump();
    expect(seen).toEqual(new Array(gapSeconds).fill(want));
  });

  it('counts exactly 10,800 active seconds for a session left alone', () => {
    const rig = makeRig();
    const tracker = new FocusTracker(rig.options);
    everySecond(rig, tracker, 100);
    rig.advance(400);
    tracker.startSession();
    const states: Array<number | null> = [];
    tracker.onFocusChange((s) => states.push(s.sessionElapsedMs));
    let active = 0;
    let after = 0;
    tracker.onTick((a) => {
      if (a) active++;
      else after++;
    });
    rig.advance(600);
    tracker.pump();
    for (let i = 0; i < 10_800; i++) {
      rig.advance(1_000);
      tracker.pump();
    }
    // Seconds ending 101..10,900 s fall in the session; 10,901 s does not.
    expect(active).toBe(10_800);
    expect(after).toBe(1);
    expect(states).toEqual([null]);
    expect(tracker.focusState.sessionElapsedMs).toBeNull();
  });

  it('reports elapsed session time and stops on request', () => {
    const rig = makeRig();
    const tracker = new FocusTracker(rig.options);
    expect(tracker.focusState.sessionElapsedMs).toBeNull();
    tracker.startSession();
    rig.advance(90_000);
    expect(tracker.focusState.sessionElapsedMs).toBe(90_000);
    tracker.stopSession();
    expect(tracker.focusState.sessionElapsedMs).toBeNull();
    const seen: boolean[] = [];
    tracker.onTick((a) => seen.push(a));
    rig.advance(1_000);
    tracker.pump();
    expect(seen).toEqual([false]);
  });
});

describe('FocusTracker system mode', () => {
  it('counts the last active report for at most 5 minutes into a stale catch-up', async () => {
    const { cls, made } = fakeDetector('granted');
    const rig = makeRig({ idleDetector: cls });
    const tracker = new FocusTracker(rig.options);
    everySecond(rig, tracker, 100);
    expect(await tracker.enableSystem()).toBe(true);
    expect(tracker.focusState.mode).toBe('system');
    expect(rig.storage.getItem('sorvane.webFocusMode')).toBe('system');
    expect(made[0]?.userState).toBe('active');
    everySecond(rig, tracker, 240); // to 340 s, all active through the detector
    const seen: boolean[] = [];
    tracker.onTick((a) => seen.push(a));
    rig.advance(600_000);
    tracker.pump();
    // Seconds ending 341..399 are less than 300 s after the report at 100 s.
    expect(seen.slice(0, 59).every(Boolean)).toBe(true);
    expect(seen.slice(59).some(Boolean)).toBe(false);
  });

  it('sends a resume when the detector says active after 10 idle minutes', async () => {
    const { cls, made } = fakeDetector('granted');
    const rig = makeRig({ idleDetector: cls });
    const tracker = new FocusTracker(rig.options);
    await tracker.enableSystem();
    const detector = made[0]!;
    detector.report('idle');
    const notes = record(tracker);
    everySecond(rig, tracker, 700);
    expect(flags(notes).slice(-5)).toEqual([false, false, false, false, false]);
    detector.report('active');
    expect(notes.at(-1)).toEqual(['resume', 700]);
    tracker.disableSystem();
    expect(detector.signal?.aborted).toBe(true);
    expect(tracker.focusState.mode).toBe('page');
    expect(rig.storage.getItem('sorvane.webFocusMode')).toBe('page');
  });

  it.each<[string, string | Error]>([
    ['denied', 'denied'],
    ['a request that throws', new Error('no')],
  ])('a %s permission keeps page mode and marks it denied', async (_name, answer) => {
    const { cls } = fakeDetector(answer);
    const rig = makeRig({ idleDetector: cls });
    const tracker = new FocusTracker(rig.options);
    const states: boolean[] = [];
    tracker.onFocusChange((s) => states.push(s.systemPending));
    expect(await tracker.enableSystem()).toBe(false);
    expect(states).toEqual([true, false]);
    expect(tracker.focusState).toMatchObject({ mode: 'page', systemDenied: true, systemAvailable: true });
    expect(rig.storage.getItem('sorvane.webFocusMode')).toBe('page');
  });

  it('a detector that cannot start leaves page mode denied', async () => {
    const { cls } = fakeDetector('granted', true);
    const rig = makeRig({ idleDetector: cls });
    const tracker = new FocusTracker(rig.options);
    expect(await tracker.enableSystem()).toBe(false);
    expect(tracker.focusState).toMatchObject({ mode: 'page', systemDenied: true });
    expect(rig.storage.getItem('sorvane.webFocusMode')).toBe('page');
  });

  it('answers false without a detector class', async () => {
    const rig = makeRig();
    const tracker = new FocusTracker(rig.options);
    expect(tracker.focusState.systemAvailable).toBe(false);
    expect(await tracker.enableSystem()).toBe(false);
  });

  it.each([
    ['granted', 'system', false, 'system'],
    ['denied', 'page', true, 'system'],
    ['prompt', 'page', false, 'system'],
  ])('a stored "system" with permission %s starts in %s mode', async (permission, mode, denied, stored) => {
    const { cls, made } = fakeDetector('granted');
    const rig = makeRig({ idleDetector: cls, queryPermission: async () => permission });
    rig.storage.setItem('sorvane.webFocusMode', 'system');
    const tracker = new FocusTracker(rig.options);
    await new Promise((ok) => setTimeout(ok, 0));
    expect(tracker.focusState).toMatchObject({ mode, systemDenied: denied });
    expect(made.length).toBe(mode === 'system' ? 1 : 0);
    expect(rig.storage.getItem('sorvane.webFocusMode')).toBe(stored);
  });

  it('treats a failing permission query as unknown', async () => {
    const { cls } = fakeDetector('granted');
    const rig = makeRig({
      idleDetector: cls,
      queryPermission: () => Promise.reject(new Error('no permissions api')),
    });
    rig.storage.setItem('sorvane.webFocusMode', 'system');
    const tracker = new FocusTracker(rig.options);
    await new Promise((ok) => setTimeout(ok, 0));
    expect(tracker.focusState).toMatchObject({ mode: 'page', systemDenied: false });
  });
});
