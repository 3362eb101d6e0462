// Fake clocks, timer, page and idle detector for the activity sources.
import type { FocusTrackerOptions, IdleDetectorClass, IdleDetectorLike } from '../../../src/core/activity/focusTracker';

export class FakePage extends EventTarget {
  visibilityState: 'visible' | 'hidden' = 'visible';
  setHidden(hidden: boolean): void {
    this.visibilityState = hidden ? 'hidden' : 'visible';
    this.dispatchEvent(new Event('visibilitychange'));
  }
}

export class MemoryStorage {
  readonly items = new Map<string, string>();
  getItem(key: string): string | null {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    this.items.set(key, value);
  }
}

export interface Rig {
  options: FocusTrackerOptions;
  clock: { mono: number; wall: number };
  target: EventTarget;
  page: FakePage;
  storage: MemoryStorage;
  timerRunning(): boolean;
  /** Moves both clocks on by ms without running the timer. */
  advance(ms: number): void;
  input(type?: string): void;
}

export function makeRig(extra: Partial<FocusTrackerOptions> = {}): Rig {
  const clock = { mono: 0, wall: 1_700_000_000_000 };
  const target = new EventTarget();
  const page = new FakePage();
  const storage = new MemoryStorage();
  let running = false;
  return {
    clock,
    target,
    page,
    storage,
    timerRunning: () => running,
    advance(ms) {
      clock.mono += ms;
      clock.wall += ms;
    },
    input(type = 'keydown') {
      target.dispatchEvent(new Event(type));
    },
    options: {
      target,
      doc: page,
      mono: () => clock.mono,
      wall: () => clock.wall,
      idleDetector: null,
      storage,
      repeat: () => {
        running = true;
        return () => {
          running = false;
        };
      },
      ...extra,
    },
  };
}

/** An idle detector whose permission answer and user state the test sets. */
export function fakeDetector(permission: string | Error, failStart = false) {
  const made: FakeDetector[] = [];
  class FakeDetector extends EventTarget implements IdleDetectorLike {
    userState: string | null = 'active';
    signal: AbortSignal | undefined;
    constructor() {
      super();
      made.push(this);
    }
    static async requestPermission(): Promise<string> {
      if (permission instanceof Error) throw permission;
      return permission;
    }
    async start(options: { threshold: number; signal?: AbortSignal }): Promise<void> {
      if (failStart) throw new Error('not allowed');
      if (options.threshold !== 60_000) throw new Error('wrong threshold');
      this.signal = options.signal;
    }
    report(state: 'active' | 'idle'): void {
      this.userState = state;
      this.dispatchEvent(new Event('change'));
    }
  }
  return { cls: FakeDetector as IdleDetectorClass, made };
}
