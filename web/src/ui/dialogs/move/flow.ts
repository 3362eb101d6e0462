// The move dialog's flow without the page: which view comes first, where Back
// leads, which work still belongs to the view on screen, and the short code's
// countdown on an injected clock.
import { browserIntervals, type IntervalTimers } from '../../../core/timers';
import type { CafeSummary } from '../../../game/persistence/cafeCode';

export type MoveView = 'home' | 'shortExport' | 'longExport' | 'import' | 'confirm' | 'moved' | 'undone' | 'arrived';
export type MoveInitialView = 'home' | 'export' | 'import' | 'moved' | 'undone' | 'arrived';

/** The export view: the short code when a transfer service is there, the long code otherwise. */
export const exportView = (transfer: boolean): MoveView => (transfer ? 'shortExport' : 'longExport');

export function initialView(initial: string | undefined, transfer: boolean): MoveView {
  switch (initial) {
    case 'export':
      return exportView(transfer);
    case 'import':
    case 'moved':
    case 'undone':
    case 'arrived':
      return initial;
    default:
      return 'home';
  }
}

const BACK: Partial<Record<MoveView, MoveView>> = { shortExport: 'home', longExport: 'home', import: 'home', confirm: 'import' };

export function mmss(seconds: number): string {
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

/** A short code read out one character at a time, the dash as a pause. */
export const spelled = (code: string): string => [...code.replace('-', ',')].join(' ');

/** Counts whole seconds down to a deadline, once a second, until it passes or is stopped. */
export class Countdown {
  private handle: unknown = null;

  constructor(
    private readonly now: () => number,
    private readonly timers: IntervalTimers = browserIntervals,
  ) {}

  start(seconds: number, tick: (remaining: number) => void, expired: () => void): void {
    this.stop();
    const deadline = this.now() + seconds * 1000;
    /** Answers whether the count goes on. */
    const step = (): boolean => {
      const remaining = Math.ceil((deadline - this.now()) / 1000);
      if (remaining > 0) {
        tick(remaining);
        return true;
      }
      this.stop();
      expired();
      return false;
    };
    if (step()) this.handle = this.timers.setInterval(step, 1_000);
  }

  stop(): void {
    if (this.handle !== null) this.timers.clearInterval(this.handle);
    this.handle = null;
  }
}

/**
 * The dialog's state. Each view entered gets a new number; work started in a
 * view checks `live(itsNumber)` before it touches the page, so an answer that
 * arrives after the player moved on lands nowhere.
 */
export class MoveFlow {
  view: MoveView = 'home';
  /** Work is under way that Back and close must wait for. */
  busy = false;
  closed = false;
  /** The code in the import field, kept across views. */
  codeText: string;
  /** The café a checked code would bring. */
  arriving: CafeSummary | null = null;
  /** A code handed in from outside is checked once, the first time the import view opens. */
  prefillPending: boolean;
  readonly countdown: Countdown;
  private seq = 0;

  constructor(prefill: string | undefined, now: () => number, timers?: IntervalTimers) {
    this.codeText = prefill ?? '';
    this.prefillPending = prefill !== undefined && prefill !== '';
    this.countdown = new Countdown(now, timers);
  }

  /** The number of the view on screen. */
  get current(): number {
    return this.seq;
  }

  enter(next: MoveView): void {
    this.countdown.stop();
    this.seq++;
    this.busy = false;
    this.view = next;
  }

  live(mine: number): boolean {
    return !this.closed && mine === this.seq;
  }

  /** Where Back leads: a view, 'stay' while work is under way (the key is taken), or null when Back is not the dialog's. */
  backTarget(): MoveView | 'stay' | null {
    if (this.closed) return null;
    if (this.busy) return 'stay';
    return BACK[this.view] ?? null;
  }

  /** Ends the flow; false when it had already ended. */
  end(): boolean {
    if (this.closed) return false;
    this.closed = true;
    this.seq++;
    this.countdown.stop();
    return true;
  }
}
