// A hand-driven activity source for the developer tools and tests.
import {
  FirstError,
  Listeners,
  type ActivitySource,
  type BatchListener,
  type ResumeListener,
  type TickListener,
  type Unsubscribe,
} from './source';

export class SimulatedActivitySource implements ActivitySource {
  /** Added to the wall clock for every stamp; grows by 1,000 ms per tick. */
  offsetMs = 0;
  private readonly ticks = new Listeners<[boolean, number]>();
  private readonly resumes = new Listeners<[number]>();
  private readonly batches = new Listeners<[boolean]>();

  constructor(private readonly wall: () => number = Date.now) {}

  onTick(listener: TickListener): Unsubscribe {
    return this.ticks.add(listener);
  }

  onResume(listener: ResumeListener): Unsubscribe {
    return this.resumes.add(listener);
  }

  onBatch(listener: BatchListener): Unsubscribe {
    return this.batches.add(listener);
  }

  /** Delivers the whole part of seconds as ticks, batched when more than one. */
  advance(seconds: number, active = true): void {
    const count = Number.isFinite(seconds) ? Math.floor(Math.max(0, seconds)) : 0;
    const batch = count > 1;
    const errors = new FirstError();
    if (batch) errors.note(this.batches.emit(true));
    for (let i = 0; i < count; i++) {
      this.offsetMs += 1_000;
      errors.note(this.ticks.emit(active, this.wall() + this.offsetMs));
    }
    if (batch) errors.note(this.batches.emit(false));
    errors.rethrow();
  }

  /** Moves the clock on by seconds and sends a resume notice with them. */
  resume(seconds: number): void {
    const safe = Number.isFinite(seconds) ? seconds : 0;
    this.offsetMs += safe * 1_000;
    const result = this.resumes.emit(safe);
    if (result) throw result.error;
  }
}
