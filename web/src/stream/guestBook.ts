// Who is in the café, who waits, and when the next one may come: at most `cap`
// guests at once, arrivals 3 s apart, a stay of 3 to 5 minutes, one visit per
// viewer every 10 minutes (test visits excepted), a queue of 12 that forgets
// a viewer after 10 minutes. Pure: the caller gives the time.
import type { GuestOutfit } from './commands';

export interface Guest {
  login: string;
  name: string;
  tag: string;
  arrivedAt: number;
  leavesAt: number;
  outfit: GuestOutfit;
  test: boolean;
}

export interface VisitRequest {
  login: string;
  name: string;
  tag: string;
  test: boolean;
}

interface QueueEntry extends VisitRequest {
  at: number;
}

export type VisitAnswer =
  | { kind: 'here' }
  | { kind: 'waiting' }
  | { kind: 'cooldown'; msLeft: number }
  | { kind: 'full' }
  | { kind: 'queued'; position: number };

export type DressAnswer = 'absent' | 'too-soon' | 'dressed' | 'remembered';

export interface StepResult {
  arrived: Guest[];
  departed: Guest[];
}

export const STAY_MIN_MS = 180_000;
export const STAY_SPREAD_MS = 120_000;
export const COOLDOWN_MS = 600_000;
export const ARRIVAL_GAP_MS = 3_000;
export const QUEUE_MAX = 12;
export const QUEUE_EXPIRY_MS = 600_000;
export const DRESS_GAP_MS = 3_000;
export const CAP_MIN = 1;
export const CAP_MAX = 12;
export const CAP_DEFAULT = 6;

export function clampCap(n: number): number {
  return Number.isFinite(n) ? Math.min(CAP_MAX, Math.max(CAP_MIN, Math.round(n))) : CAP_DEFAULT;
}

/** Drops the entries of a time map older than `window` ms, so a long stream keeps only recent viewers. */
function forgetOlder(times: Map<string, number>, now: number, window: number): void {
  for (const [login, at] of times) if (now - at >= window) times.delete(login);
}

export class GuestBook {
  private _cap: number;
  private readonly here = new Map<string, Guest>();
  private readonly queue: QueueEntry[] = [];
  private readonly lastArrival = new Map<string, number>();
  private readonly pending = new Map<string, GuestOutfit>();
  private readonly lastDress = new Map<string, number>();
  private lastAnyArrival = -Infinity;

  constructor(
    private readonly rng: () => number,
    cap = CAP_DEFAULT,
  ) {
    this._cap = clampCap(cap);
  }

  get cap(): number {
    return this._cap;
  }

  setCap(n: number): number {
    this._cap = clampCap(n);
    return this._cap;
  }

  get present(): Guest[] {
    return [...this.here.values()];
  }

  get waiting(): number {
    return this.queue.length;
  }

  /** How many viewers the book still remembers a time for (arrivals, dressing); for checks of its bounds. */
  get remembered(): { arrivals: number; dresses: number } {
    return { arrivals: this.lastArrival.size, dresses: this.lastDress.size };
  }

  guest(login: string): Guest | undefined {
    return this.here.get(login);
  }

  request(entry: VisitRequest, now: number): VisitAnswer {
    if (this.here.has(entry.login)) return { kind: 'here' };
    if (this.queue.some((q) => q.login === entry.login)) return { kind: 'waiting' };
    forgetOlder(this.lastArrival, now, COOLDOWN_MS);
    const last = this.lastArrival.get(entry.login);
    if (!entry.test && last !== undefined) return { kind: 'cooldown', msLeft: COOLDOWN_MS - (now - last) };
    this.expire(now);
    if (this.queue.length >= QUEUE_MAX) return { kind: 'full' };
    this.queue.push({ ...entry, at: now });
    return { kind: 'queued', position: this.queue.length };
  }

  dress(login: string, outfit: GuestOutfit, now: number): DressAnswer {
    const present = this.here.get(login);
    if (!present && !this.queue.some((q) => q.login === login)) return 'absent';
    forgetOlder(this.lastDress, now, DRESS_GAP_MS);
    if (this.lastDress.has(login)) return 'too-soon';
    this.lastDress.set(login, now);
    if (present) {
      present.outfit = { ...outfit };
      return 'dressed';
    }
    this.pending.set(login, { ...outfit });
    return 'remembered';
  }

  outfitOf(login: string): GuestOutfit {
    return { ...(this.here.get(login)?.outfit ?? this.pending.get(login) ?? {}) };
  }

  step(now: number): StepResult {
    const departed: Guest[] = [];
    for (const g of this.here.values()) if (g.leavesAt <= now) departed.push(g);
    for (const g of departed) this.here.delete(g.login);
    this.expire(now);
    forgetOlder(this.lastArrival, now, COOLDOWN_MS);
    forgetOlder(this.lastDress, now, DRESS_GAP_MS);
    const arrived: Guest[] = [];
    if (this.queue.length > 0 && this.here.size < this._cap && now - this.lastAnyArrival >= ARRIVAL_GAP_MS) {
      const entry = this.queue.shift()!;
      const guest: Guest = {
        login: entry.login,
        name: entry.name,
        tag: entry.tag,
        test: entry.test,
        arrivedAt: now,
        leavesAt: now + STAY_MIN_MS + Math.floor(this.rng() * (STAY_SPREAD_MS + 1)),
        outfit: this.pending.get(entry.login) ?? {},
      };
      this.pending.delete(entry.login);
      this.here.set(guest.login, guest);
      if (!guest.test) this.lastArrival.set(guest.login, now);
      this.lastAnyArrival = now;
      arrived.push(guest);
    }
    return { arrived, departed };
  }

  nextWakeAt(now: number): number | null {
    const times: number[] = [];
    for (const g of this.here.values()) times.push(g.leavesAt);
    const first = this.queue[0];
    if (first) {
      if (this.here.size < this._cap) times.push(Math.max(now, this.lastAnyArrival + ARRIVAL_GAP_MS));
      times.push(first.at + QUEUE_EXPIRY_MS);
    }
    return times.length > 0 ? Math.min(...times) : null;
  }

  /** Takes a present guest out of the book; the caller walks it out. */
  remove(login: string): Guest | undefined {
    const guest = this.here.get(login);
    this.here.delete(login);
    return guest;
  }

  /** Forgets queued viewers the test picks, with the outfits they asked for. */
  dropQueued(test: (entry: VisitRequest) => boolean): void {
    for (let i = this.queue.length - 1; i >= 0; i--) {
      const entry = this.queue[i]!;
      if (!test(entry)) continue;
      this.queue.splice(i, 1);
      this.pending.delete(entry.login);
    }
  }

  /** Everyone out, the queue and pending outfits forgotten; cooldowns stay. */
  clear(): Guest[] {
    const gone = this.present;
    this.here.clear();
    this.queue.length = 0;
    this.pending.clear();
    return gone;
  }

  private expire(now: number): void {
    while (this.queue.length > 0 && now - this.queue[0]!.at >= QUEUE_EXPIRY_MS) {
      this.pending.delete(this.queue.shift()!.login);
    }
  }
}
