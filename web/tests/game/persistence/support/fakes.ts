// A fake monotonic clock with timers, and in-memory stores that record calls.
import type { KeyValueStore } from '../../../../src/storage/backends';
import type { KeyTextStorage } from '../../../../src/core/pageStorage';
import type { SchedulerTimers } from '../../../../src/storage/scheduler';

export class FakeClock implements SchedulerTimers {
  t = 0;
  private seq = 0;
  private readonly due = new Map<number, { at: number; fn: () => void }>();

  now = (): number => this.t;

  set(fn: () => void, ms: number): unknown {
    const id = ++this.seq;
    this.due.set(id, { at: this.t + ms, fn });
    return id;
  }

  clear(handle: unknown): void {
    this.due.delete(handle as number);
  }

  /** Moves time to `to`, running every timer due on the way, in order. */
  async advanceTo(to: number): Promise<void> {
    for (;;) {
      let next: [number, { at: number; fn: () => void }] | undefined;
      for (const entry of this.due) if (entry[1].at <= to && (!next || entry[1].at < next[1].at)) next = entry;
      if (!next) break;
      this.due.delete(next[0]);
      this.t = Math.max(this.t, next[1].at);
      next[1].fn();
      await Promise.resolve();
    }
    this.t = to;
    await new Promise((r) => setTimeout(r, 0));
  }

  get timers(): number {
    return this.due.size;
  }
}

export class MemoryStorage implements KeyTextStorage {
  readonly data = new Map<string, string>();
  failWrites = false;
  getItem(key: string): string | null {
    return this.data.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    if (this.failWrites) throw new Error('QuotaExceededError');
    this.data.set(key, value);
  }
  removeItem(key: string): void {
    this.data.delete(key);
  }
}

/** A page storage that throws on every call, as a blocked or full one may. */
export function refusingStorage(): KeyTextStorage {
  return {
    getItem: () => {
      throw new Error('SecurityError');
    },
    setItem: () => {
      throw new Error('QuotaExceededError');
    },
    removeItem: () => {
      throw new Error('SecurityError');
    },
  };
}

/** A KeyValueStore whose operations may be held back to interleave them. */
export class MemoryKeyValueStore implements KeyValueStore {
  readonly data = new Map<string, string>();
  failWrites = false;
  async get(key: string): Promise<string | null> {
    return this.data.get(key) ?? null;
  }
  async set(key: string, text: string): Promise<void> {
    if (this.failWrites) throw new Error('write refused');
    this.data.set(key, text);
  }
  async remove(key: string): Promise<void> {
    this.data.delete(key);
  }
  async update(keys: readonly string[], plan: (values: (string | null)[]) => [string, string | null][]): Promise<void> {
    if (this.failWrites) throw new Error('write refused');
    const values = keys.map((k) => this.data.get(k) ?? null);
    for (const [key, value] of plan(values)) {
      if (value === null) this.data.delete(key);
      else this.data.set(key, value);
    }
  }
}
