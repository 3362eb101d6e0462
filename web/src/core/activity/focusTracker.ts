// The browser and phone activity source. The page cannot see input outside
// itself, so it counts its own input, its visibility, the browser's idle
// detector when the user allows it ("system" mode) and a manual focus
// session of up to three hours, and turns them into one tick per second.
import { PAGE_KEYS, pageStorage, readPageText, writePageText, type TextStorage } from '../pageStorage';
import { FirstError, ListenedActivitySource, Listeners, type Unsubscribe } from './source';

export const IDLE_AFTER_MS = 60_000;
export const STALE_GAP_MS = 300_000;
export const RESUME_AFTER_MS = 600_000;
export const DETECTOR_THRESHOLD_MS = 60_000;
export const SESSION_MS = 10_800_000;

const INPUT_EVENTS = ['mousemove', 'keydown', 'pointerdown'] as const;

/** The browser's idle detector, as far as the tracker uses it. */
export interface IdleDetectorLike extends EventTarget {
  readonly userState: string | null;
  start(options: { threshold: number; signal?: AbortSignal }): Promise<void>;
}

export interface IdleDetectorClass {
  new (): IdleDetectorLike;
  requestPermission(): Promise<string>;
}

export interface VisibilitySource {
  readonly visibilityState: string;
  addEventListener(type: 'visibilitychange', listener: () => void): void;
  removeEventListener(type: 'visibilitychange', listener: () => void): void;
}

export interface InputTarget {
  addEventListener(type: string, listener: () => void, options?: AddEventListenerOptions): void;
  removeEventListener(type: string, listener: () => void): void;
}

/** Starts a repeating timer and answers the operation that stops it. */
export type Repeat = (run: () => void, periodMs: number) => () => void;

export interface FocusTrackerOptions {
  target?: InputTarget | null;
  doc?: VisibilitySource | null;
  mono?: () => number;
  wall?: () => number;
  idleDetector?: IdleDetectorClass | null;
  storage?: TextStorage | null;
  hiddenIsIdle?: boolean;
  tickMs?: number;
  queryPermission?: () => Promise<string>;
  repeat?: Repeat;
}

export interface FocusState {
  mode: 'system' | 'page';
  systemAvailable: boolean;
  systemDenied: boolean;
  systemPending: boolean;
  sessionElapsedMs: number | null;
}

type FocusListener = (state: FocusState) => void;

interface SystemReport {
  at: number;
  active: boolean;
}

function defaultDetector(): IdleDetectorClass | null {
  const cls = (globalThis as { IdleDetector?: unknown }).IdleDetector;
  return typeof cls === 'function' ? (cls as IdleDetectorClass) : null;
}

async function defaultQueryPermission(): Promise<string> {
  const permissions = globalThis.navigator?.permissions;
  if (!permissions) return 'unknown';
  const status = await permissions.query({ name: 'idle-detection' as PermissionName });
  return status.state;
}

const defaultRepeat: Repeat = (run, periodMs) => {
  const id = setInterval(run, periodMs);
  return () => clearInterval(id);
};

// Index of the newest entry whose time is at or before t, or -1.
function newestAtOrBefore<T>(list: readonly T[], t: number, timeOf: (item: T) => number): number {
  let lo = 0;
  let hi = list.length - 1;
  let found = -1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (timeOf(list[mid]!) <= t) {
      found = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return found;
}

export class FocusTracker extends ListenedActivitySource {
  private readonly focusListeners = new Listeners<[FocusState]>();

  private readonly target: InputTarget | null;
  private readonly doc: VisibilitySource | null;
  private readonly mono: () => number;
  private readonly wall: () => number;
  private readonly detectorClass: IdleDetectorClass | null;
  private readonly storage: TextStorage | null;
  private readonly hiddenIsIdle: boolean;
  private readonly tickMs: number;
  private readonly repeat: Repeat;

  private lastInput: number;
  private inputMarks: number[];
  private lastPresence: number;
  private tickedTo: number;
  private hiddenAt: number | null = null;
  private systemReports: SystemReport[] = [];
  private detector: AbortController | null = null;
  private detectorStarting: Promise<boolean> | null = null;
  private systemDenied = false;
  private systemPending = false;
  private session: { start: number; end: number } | null = null;
  private stopTimer: (() => void) | null = null;
  private disposed = false;

  private readonly handleInput = (): void => this.noteInput(this.mono());
  private readonly handleVisibility = (): void => this.visibilityChanged();

  constructor(options: FocusTrackerOptions = {}) {
    super();
    this.target = options.target === undefined ? (globalThis.window ?? null) : options.target;
    this.doc = options.doc === undefined ? (globalThis.document ?? null) : options.doc;
    this.mono = options.mono ?? (() => performance.now());
    this.wall = options.wall ?? Date.now;
    this.detectorClass = options.idleDetector === undefined ? defaultDetector() : options.idleDetector;
    this.storage = options.storage === undefined ? pageStorage() : options.storage;
    this.hiddenIsIdle = options.hiddenIsIdle ?? false;
    this.tickMs = options.tickMs ?? 1_000;
    this.repeat = options.repeat ?? defaultRepeat;

    const now = this.mono();
    this.lastInput = now;
    this.lastPresence = now;
    this.tickedTo = now;
    this.inputMarks = [now];

    for (const type of INPUT_EVENTS) this.target?.addEventListener(type, this.handleInput, { passive: true });
    this.doc?.addEventListener('visibilitychange', this.handleVisibility);

    if (this.hiddenIsIdle && this.doc?.visibilityState === 'hidden') this.hiddenAt = now;
    else this.startTimer();

    if (this.readMode() === 'system' && this.detectorClass) {
      const query = options.queryPermission ?? defaultQueryPermission;
      void Promise.resolve()
        .then(query)
        .catch(() => 'unknown')
        .then((state) => {
          if (this.disposed) return;
          if (state === 'granted') void this.startDetector();
          else if (state === 'denied') {
            this.systemDenied = true;
            this.notifyFocus();
          }
        });
    }
  }

  onFocusChange(listener: FocusListener): Unsubscribe {
    return this.focusListeners.add(listener);
  }

  get focusState(): FocusState {
    return {
      mode: this.detector ? 'system' : 'page',
      systemAvailable: this.detectorClass !== null,
      systemDenied: this.systemDenied,
      systemPending: this.systemPending,
      sessionElapsedMs: this.session ? Math.min(SESSION_MS, Math.max(0, this.mono() - this.session.start)) : null,
    };
  }

  /** Delivers every whole second due by now. A listener's error is rethrown after the run. */
  pump(): void {
    const errors = new FirstError();
    this.run(errors);
    errors.rethrow();
  }

  async enableSystem(): Promise<boolean> {
    const cls = this.detectorClass;
    if (!cls || this.systemPending || this.disposed) return false;
    this.systemPending = true;
    this.notifyFocus();
    let state: string;
    try {
      state = await cls.requestPermission();
    } catch {
      state = 'denied';
    }
    this.systemPending = false;
    if (state !== 'granted') {
      this.systemDenied = true;
      this.writeMode('page');
      this.notifyFocus();
      return false;
    }
    const ok = await this.startDetector();
    this.writeMode(ok ? 'system' : 'page');
    if (!ok) this.notifyFocus();
    return ok;
  }

  disableSystem(): void {
    const errors = new FirstError();
    this.run(errors);
    this.stopDetector();
    this.writeMode('page');
    this.notifyFocus(errors);
    errors.rethrow();
  }

  startSession(): void {
    const errors = new FirstError();
    this.run(errors);
    const now = this.mono();
    this.session = { start: now, end: now + SESSION_MS };
    this.notifyFocus(errors);
    errors.rethrow();
  }

  stopSession(): void {
    if (!this.session) return;
    const errors = new FirstError();
    this.run(errors);
    this.session = null;
    this.notifyFocus(errors);
    errors.rethrow();
  }

  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    this.stopTimerNow();
    this.stopDetector();
    for (const type of INPUT_EVENTS) this.target?.removeEventListener(type, this.handleInput);
    this.doc?.removeEventListener('visibilitychange', this.handleVisibility);
  }

  // --- input, presence and visibility

  private noteInput(now: number): void {
    this.lastInput = now;
    const newest = this.inputMarks[this.inputMarks.length - 1];
    if (newest === undefined || now - newest >= 1_000) this.inputMarks.push(now);
    this.notePresence(now);
  }

  private notePresence(at: number): void {
    const gap = at - this.lastPresence;
    this.lastPresence = at;
    if (gap >= RESUME_AFTER_MS) {
      const result = this.resumes.emit(Math.floor(gap / 1_000));
      if (result) throw result.error;
    }
  }

  private visibilityChanged(): void {
    const errors = new FirstError();
    this.run(errors);
    if (this.hiddenIsIdle && this.doc) {
      const now = this.mono();
      if (this.doc.visibilityState === 'hidden') {
        this.hiddenAt ??= now;
        if (!this.session && !this.detector) this.stopTimerNow();
      } else {
        this.hiddenAt = null;
        this.startTimer();
        errors.capture(() => this.noteInput(now));
      }
    }
    errors.rethrow();
  }

  // --- ticks

  private activeAt(t: number, stale: boolean): boolean {
    const visible = this.hiddenAt === null || t <= this.hiddenAt;
    if (visible) {
      if (this.lastInput <= t && t - this.lastInput < IDLE_AFTER_MS) return true;
      const i = newestAtOrBefore(this.inputMarks, t, (m) => m);
      if (i >= 0 && t - this.inputMarks[i]! < IDLE_AFTER_MS) return true;
    }
    if (this.detector) {
      const i = newestAtOrBefore(this.systemReports, t, (r) => r.at);
      const report = i >= 0 ? this.systemReports[i]! : null;
      if (report?.active && (!stale || t - report.at < STALE_GAP_MS)) {
        if (t > this.lastPresence) this.lastPresence = t;
        return true;
      }
    }
    const s = this.session;
    return s !== null && !stale && s.start < t && t <= s.end;
  }

  // One run of due seconds. Every listener hears every second even when one
  // of them throws; the first error is kept for the caller.
  private run(errors: FirstError): void {
    if (this.disposed) return;
    const now = this.mono();
    const due = Math.floor((now - this.tickedTo) / 1_000);
    if (!(due > 0)) return;
    const from = this.tickedTo;
    const stale = now - from > STALE_GAP_MS;
    const wallNow = this.wall();
    const batch = due > 1;
    let sessionEnded = false;
    if (batch) errors.note(this.batches.emit(true));
    for (let k = 1; k <= due; k++) {
      const t = from + k * 1_000;
      const active = this.activeAt(t, stale);
      if (this.session && t >= this.session.end) {
        this.session = null;
        sessionEnded = true;
      }
      errors.note(this.ticks.emit(active, wallNow - (due - k) * 1_000));
    }
    this.tickedTo = from + due * 1_000;
    if (batch) errors.note(this.batches.emit(false));
    this.prune();
    if (sessionEnded) this.notifyFocus(errors);
  }

  private prune(): void {
    const marks = this.inputMarks;
    let dropMarks = 0;
    while (dropMarks + 1 < marks.length && marks[dropMarks + 1]! <= this.tickedTo - IDLE_AFTER_MS) dropMarks++;
    if (dropMarks > 0) marks.splice(0, dropMarks);
    const reports = this.systemReports;
    let dropReports = 0;
    while (dropReports + 1 < reports.length && reports[dropReports + 1]!.at <= this.tickedTo) dropReports++;
    if (dropReports > 0) reports.splice(0, dropReports);
  }

  // --- timer

  private startTimer(): void {
    if (this.stopTimer || this.disposed) return;
    this.stopTimer = this.repeat(() => this.pump(), this.tickMs);
  }

  private stopTimerNow(): void {
    const stop = this.stopTimer;
    this.stopTimer = null;
    stop?.();
  }

  // --- system mode

  private startDetector(): Promise<boolean> {
    if (this.detector) return Promise.resolve(true);
    this.detectorStarting ??= this.startDetectorNow().finally(() => {
      this.detectorStarting = null;
    });
    return this.detectorStarting;
  }

  private async startDetectorNow(): Promise<boolean> {
    const cls = this.detectorClass;
    if (!cls || this.disposed) return false;
    const controller = new AbortController();
    let detector: IdleDetectorLike;
    try {
      detector = new cls();
      detector.addEventListener('change', () => {
        if (!controller.signal.aborted) this.addReport(this.mono(), detector.userState === 'active');
      });
      await detector.start({ threshold: DETECTOR_THRESHOLD_MS, signal: controller.signal });
    } catch {
      controller.abort();
      this.systemDenied = true;
      this.notifyFocus();
      return false;
    }
    if (this.disposed) {
      controller.abort();
      return false;
    }
    const errors = new FirstError();
    // The seconds so far are judged as they were, without the detector.
    this.run(errors);
    this.detector = controller;
    this.systemDenied = false;
    errors.capture(() => this.addReport(this.mono(), detector.userState === 'active'));
    this.notifyFocus(errors);
    errors.rethrow();
    return true;
  }

  private stopDetector(): void {
    this.detector?.abort();
    this.detector = null;
    this.systemReports = [];
  }

  private addReport(at: number, active: boolean): void {
    this.systemReports.push({ at, active });
    if (active) this.notePresence(at);
  }

  // --- stored mode and notices

  private readMode(): 'system' | 'page' | null {
    const mode = readPageText(PAGE_KEYS.focusMode, this.storage);
    return mode === 'system' || mode === 'page' ? mode : null;
  }

  private writeMode(mode: 'system' | 'page'): void {
    // A storage that refuses writes only costs the choice at next start.
    writePageText(PAGE_KEYS.focusMode, mode, this.storage);
  }

  private notifyFocus(errors?: FirstError): void {
    const result = this.focusListeners.emit(this.focusState);
    if (errors) errors.note(result);
    else if (result) throw result.error;
  }
}
