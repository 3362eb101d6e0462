// Coalesces the engine's change notifications into at most one write per
// interval, and writes at once when the page goes away. Runs on a monotonic
// clock so a wall-clock jump cannot stall or hurry the saves.
import type { SaveData } from '../game/save';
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
  saveSync(save: SaveData): boolean;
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
  private pending: SaveData | null = null;
  private timer: unknown = null;
  private lastWrite = -Infinity;
  private readonly listeners = new Set<(save: SaveData) => void>();
  private readonly failureListeners = new Set<(err: unknown) => void>();
  private readonly now: () => number;
  private readonly timers: SchedulerTimers;
  private readonly log: (...args: unknown[]) => void;
  /** The running asynchronous writes, one after another. */
  private chain: Promise<void> = Promise.resolve();
  /** Bumped by `cancel`, so a write that fails afterwards is not brought back. */
  private epoch = 0;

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

  request(save: SaveData): void {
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
  private keepFailed(save: SaveData, epoch: number): void {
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
      if (!ok) {
        this.keepFailed(save, epoch);
        this.notifyFailure(new Error('write failed'));
      }
      return this.chain;
    }
    // Each write starts after the one before it settled: two writes in
    // flight could otherwise land in the wrong order.
    const write = this.chain.then(() => backend.save(save));
    this.notify(save);
    this.chain = write.then(
      () => undefined,
      (err: unknown) => {
        this.log('[persistence] save failed', err);
        this.keepFailed(save, epoch);
        this.notifyFailure(err);
      },
    );
    return this.chain;
  }

  cancel(): void {
    this.clearTimer();
    this.pending = null;
    this.epoch++;
  }

  onWrite(listener: (save: SaveData) => void): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  /** Called after each write that did not keep the save (it stays pending and is tried again). */
  onWriteFailed(listener: (err: unknown) => void): () => void {
    this.failureListeners.add(listener);
    return () => {
      this.failureListeners.delete(listener);
    };
  }

  private notifyFailure(err: unknown): void {
    for (const listener of [...this.failureListeners]) {
      try {
        listener(err);
      } catch (e) {
        this.log('[persistence] onWriteFailed listener failed', e);
      }
    }
  }

  private notify(save: SaveData): void {
    for (const listener of [...this.listeners]) {
      try {
        listener(save);
      } catch (err) {
        this.log('[persistence] onWrite listener failed', err);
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
