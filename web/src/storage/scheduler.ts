// Coalesces the engine's change notifications into at most one write per
// interval, and writes at once when the page goes away. Runs on a monotonic
// clock so a wall-clock jump cannot stall or hurry the saves.
import type { ReadonlySave } from '../game/save';
import type { SaveOutcome } from '../game/persistence/protection';
import type { StorageBackend } from './backends';

export interface SchedulerTimers {
  set(fn: () => void, ms: number): unknown;
  clear(handle: unknown): void;
}

export interface SchedulerOptions {
  intervalMs?: number;
  /** Monotonic milliseconds. */
  now?: () => number;
  timers?: SchedulerTimers;
  log?: (...args: unknown[]) => void;
}

/** Where the scheduler writes: a storage back end, or any other copy of the save. */
export type SaveWriter = Pick<StorageBackend, 'save'>;

interface SyncBackend {
  saveSync(save: ReadonlySave): boolean;
}

const hasSaveSync = (b: unknown): b is SyncBackend => typeof (b as Partial<SyncBackend>).saveSync === 'function';

const defaultTimers: SchedulerTimers = {
  set: (fn, ms) => setTimeout(fn, ms),
  clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/** The events `attachUnload` listens to. */
export interface EventSource {
  addEventListener(type: string, listener: () => void): void;
  removeEventListener(type: string, listener: () => void): void;
}

export class SaveScheduler {
  readonly intervalMs: number;
  private pending: ReadonlySave | null = null;
  private timer: unknown = null;
  private lastWrite = -Infinity;
  private readonly listeners = new Set<(save: ReadonlySave) => void>();
  private readonly outcomeListeners = new Set<(outcome: SaveOutcome) => void>();
  private readonly now: () => number;
  private readonly timers: SchedulerTimers;
  private readonly log: (...args: unknown[]) => void;
  /** The running asynchronous writes, one after another. */
  private chain: Promise<void> = Promise.resolve();
  /** Bumped by `cancel`, so a write that fails afterwards is not brought back. */
  private epoch = 0;
  /** Counts failed writes, so a caller can tell whether its own flush wrote. */
  private failures = 0;

  constructor(
    private readonly backend: SaveWriter,
    options: SchedulerOptions = {},
  ) {
    this.intervalMs = options.intervalMs ?? 10_000;
    this.now = options.now ?? (() => performance.now());
    this.timers = options.timers ?? defaultTimers;
    this.log = options.log ?? console.error;
  }

  get hasPending(): boolean {
    return this.pending !== null;
  }

  request(save: ReadonlySave): void {
    this.pending = save;
    this.schedule();
  }

  private schedule(): void {
    if (this.timer !== null) return;
    const wait = Math.max(0, this.lastWrite + this.intervalMs - this.now());
    this.timer = this.timers.set(() => {
      this.timer = null;
      void this.flush();
    }, wait);
  }

  private clearTimer(): void {
    if (this.timer === null) return;
    this.timers.clear(this.timer);
    this.timer = null;
  }

  /** A failed write stays pending unless a newer save has taken its place. */
  private keepFailed(save: ReadonlySave, epoch: number): void {
    if (epoch !== this.epoch || this.pending !== null) return;
    this.pending = save;
    this.schedule();
  }

  flush(): Promise<void> {
    this.clearTimer();
    const save = this.pending;
    if (save === null) return this.chain;
    this.pending = null;
    this.lastWrite = this.now();
    const epoch = this.epoch;
    const backend = this.backend;
    if (hasSaveSync(backend)) {
      const ok = backend.saveSync(save);
      this.notify(save);
      this.settle(ok ? { ok: true } : { ok: false, error: new Error('write failed') }, save, epoch);
      return this.chain;
    }
    // Each write starts after the one before it settled: two writes in
    // flight could otherwise land in the wrong order.
    const write = this.chain.then(() => backend.save(save));
    this.notify(save);
    this.chain = write.then(
      () => this.settle({ ok: true }, save, epoch),
      (err: unknown) => {
        this.log('[persistence] save failed', err);
        this.settle({ ok: false, error: err }, save, epoch);
      },
    );
    return this.chain;
  }

  /**
   * Writes what is pending, then what the game changed while that write was
   * on its way, until nothing is left (at most `rounds` writes). Answers
   * true when the newest save is written, false when a write failed or the
   * game kept changing: the caller may then act on a written save at once,
   * with no newer change lost.
   */
  async writeAll(rounds = 5): Promise<boolean> {
    for (let i = 0; i < rounds; i++) {
      const failuresBefore = this.failures;
      await this.flush();
      if (this.failures !== failuresBefore) return false;
      if (this.pending === null) return true;
    }
    return false;
  }

  cancel(): void {
    this.clearTimer();
    this.pending = null;
    this.epoch++;
  }

  onWrite(listener: (save: ReadonlySave) => void): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  /**
   * Adds a listener told how every write ended (a failed write is tried
   * again, so failures repeat until one works). Returns a function that
   * removes it.
   */
  onOutcome(listener: (outcome: SaveOutcome) => void): () => void {
    this.outcomeListeners.add(listener);
    return () => {
      this.outcomeListeners.delete(listener);
    };
  }

  /** Tells how a write ended; a failed one is counted and its save kept for the next try. */
  private settle(outcome: SaveOutcome, save: ReadonlySave, epoch: number): void {
    this.callEach(this.outcomeListeners, outcome, 'onOutcome');
    if (outcome.ok) return;
    this.failures++;
    this.keepFailed(save, epoch);
  }

  private notify(save: ReadonlySave): void {
    this.callEach(this.listeners, save, 'onWrite');
  }

  /** Calls every listener; one that throws is logged and the others still run. */
  private callEach<T>(listeners: ReadonlySet<(value: T) => void>, value: T, kind: string): void {
    for (const listener of [...listeners]) {
      try {
        listener(value);
      } catch (err) {
        this.log(`[persistence] ${kind} listener failed`, err);
      }
    }
  }

  attachUnload(win: EventSource, doc: EventSource & { visibilityState?: string }): () => void {
    const flush = (): void => {
      void this.flush();
    };
    const onVisibility = (): void => {
      if (doc.visibilityState === 'hidden') flush();
    };
    win.addEventListener('beforeunload', flush);
    win.addEventListener('pagehide', flush);
    doc.addEventListener('freeze', flush);
    doc.addEventListener('visibilitychange', onVisibility);
    return () => {
      win.removeEventListener('beforeunload', flush);
      win.removeEventListener('pagehide', flush);
      doc.removeEventListener('freeze', flush);
      doc.removeEventListener('visibilitychange', onVisibility);
    };
  }
}
