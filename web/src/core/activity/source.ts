// What every activity source offers the game engine.

export type TickListener = (active: boolean, wallMs: number) => void;
export type ResumeListener = (secondsAway: number) => void;
export type BatchListener = (open: boolean) => void;
export type Unsubscribe = () => void;

export interface ActivitySource {
  /** One call per second: whether the user was active and the second's wall-clock stamp. */
  onTick(listener: TickListener): Unsubscribe;
  /** The user came back after a long absence; the argument is the seconds away. */
  onResume(listener: ResumeListener): Unsubscribe;
  /** true before and false after a run of more than one tick delivered at once. */
  onBatch?(listener: BatchListener): Unsubscribe;
}

/**
 * An ordered listener set. A notice reaches the listeners present when it
 * starts; one that throws does not keep the others from hearing it. The
 * first error is handed back so the caller can finish its own bookkeeping
 * before rethrowing it.
 */
export class Listeners<A extends unknown[]> {
  private list: Array<(...args: A) => void> = [];

  add(listener: (...args: A) => void): Unsubscribe {
    const entry = (...args: A): void => listener(...args);
    this.list = [...this.list, entry];
    return () => {
      this.list = this.list.filter((l) => l !== entry);
    };
  }

  get size(): number {
    return this.list.length;
  }

  /** Calls every listener; answers the first error thrown, if any. */
  emit(...args: A): { error: unknown } | null {
    let first: { error: unknown } | null = null;
    for (const listener of this.list) {
      try {
        listener(...args);
      } catch (error) {
        first ??= { error };
      }
    }
    return first;
  }
}

/**
 * The three notices a source that counts its own seconds sends, each to its
 * own listeners; the source emits through the protected lists.
 */
export abstract class ListenedActivitySource implements ActivitySource {
  protected readonly ticks = new Listeners<[boolean, number]>();
  protected readonly resumes = new Listeners<[number]>();
  protected readonly batches = new Listeners<[boolean]>();

  onTick(listener: TickListener): Unsubscribe {
    return this.ticks.add(listener);
  }

  onResume(listener: ResumeListener): Unsubscribe {
    return this.resumes.add(listener);
  }

  onBatch(listener: BatchListener): Unsubscribe {
    return this.batches.add(listener);
  }
}

/** Collects the first error of a run of notices. */
export class FirstError {
  private first: { error: unknown } | null = null;

  note(result: { error: unknown } | null): void {
    if (result && !this.first) this.first = result;
  }

  capture(run: () => void): void {
    try {
      run();
    } catch (error) {
      this.first ??= { error };
    }
  }

  rethrow(): void {
    if (this.first) throw this.first.error;
  }
}
