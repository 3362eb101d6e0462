// A hand-driven activity source for the developer tools and tests.
import { FirstError, ListenedActivitySource } from './source';

export class SimulatedActivitySource extends ListenedActivitySource {
  /** Added to the wall clock for every stamp; grows by 1,000 ms per tick. */
  offsetMs = 0;

  constructor(private readonly wall: () => number = Date.now) {
    super();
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
