// Ticks and resumes from the desktop host's activity sampler.
import { desktopShell, type DesktopShell } from '../desktopShell';
import type { ActivitySource, ResumeListener, TickListener, Unsubscribe } from './source';

export const FOCUS_TICK_EVENT = 'focus://tick';
export const RESUME_EVENT = 'system://resume';

export interface DesktopActivityOptions {
  /** The shell interface; read from the page when left out. */
  shell?: DesktopShell | null;
  /** Wall clock for ticks that arrive without a usable stamp. */
  wall?: () => number;
}

function field(payload: unknown, name: string): unknown {
  return payload !== null && typeof payload === 'object' ? (payload as Record<string, unknown>)[name] : undefined;
}

// Only finite numbers are taken from the host: a NaN or an infinity here
// would spread through every sum of the game's time arithmetic.
function finite(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
}

export class DesktopActivitySource implements ActivitySource {
  private readonly shell: DesktopShell | null | undefined;
  private readonly wall: () => number;

  constructor(options: DesktopActivityOptions = {}) {
    this.shell = options.shell;
    this.wall = options.wall ?? Date.now;
  }

  onTick(listener: TickListener): Unsubscribe {
    return this.subscribe(FOCUS_TICK_EVENT, (payload) => {
      const ts = finite(field(payload, 'ts'));
      listener(field(payload, 'active') === true, ts ?? this.wall());
    });
  }

  onResume(listener: ResumeListener): Unsubscribe {
    return this.subscribe(RESUME_EVENT, (payload) => {
      const seconds = finite(field(payload, 'idleSeconds')) ?? 0;
      listener(Math.max(0, seconds));
    });
  }

  // Each listener gets a subscription of its own. Unsubscribing before the
  // shell has confirmed the subscription drops it as soon as it arrives.
  private subscribe(event: string, handler: (payload: unknown) => void): Unsubscribe {
    let unlisten: (() => void) | null = null;
    let dropped = false;
    const fail = (error: unknown): void => {
      console.error(`[activity] could not listen to ${event}`, error);
    };
    try {
      const shell = this.shell === undefined ? desktopShell() : this.shell;
      if (!shell) throw new Error('the desktop shell is not available');
      shell
        .listen(event, (payload) => {
          if (!dropped) handler(payload);
        })
        .then((off) => {
          if (dropped) off();
          else unlisten = off;
        }, fail);
    } catch (error) {
      fail(error);
    }
    return () => {
      if (dropped) return;
      dropped = true;
      const off = unlisten;
      unlisten = null;
      off?.();
    };
  }
}
