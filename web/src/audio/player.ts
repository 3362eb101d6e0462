// Turns the music on and off from a handful of conditions (the host page
// allows it, music on, a volume, page visible, not suspended, unlocked by a
// gesture), fades between them and ducks under sound effects. The audio
// context and the timers come from outside so the whole life can be driven
// without a browser.
import type { MusicSource, Playlist } from './tracks';

export interface MusicConditions {
  hostAllows: boolean;
  musicOn: boolean;
  volume: number;
  pageActive: boolean;
  hostSuspended: boolean;
  unlocked: boolean;
}

export type MusicReason = 'not-here' | 'off' | 'silent-volume' | 'hidden' | 'suspended' | 'waiting-for-tap' | 'playing';
export type MusicState = 'off' | 'stopping' | 'playing';

export interface TimeoutTimers {
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const browserTimeouts: TimeoutTimers = {
  setTimeout: (fn, ms) => setTimeout(fn, ms),
  clearTimeout: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
};

export const PLAYER_TIMING = {
  fadeIn: 2,
  volumeRamp: 0.15,
  fadeOut: 1,
  haltMs: 1060,
  resumeCheckMs: 500,
  resumeChecks: 6,
  level: 0.8,
  duck: { level: 0.6, down: 0.04, hold: 0.35, back: 0.95 },
} as const;

const DEFAULTS: MusicConditions = {
  hostAllows: true,
  musicOn: true,
  volume: 0.35,
  pageActive: true,
  hostSuspended: false,
  unlocked: false,
};

export function musicReason(c: MusicConditions): MusicReason {
  if (!c.hostAllows) return 'not-here';
  if (!c.musicOn) return 'off';
  if (!(c.volume > 0)) return 'silent-volume';
  if (!c.pageActive) return 'hidden';
  if (c.hostSuspended) return 'suspended';
  if (!c.unlocked) return 'waiting-for-tap';
  return 'playing';
}

function defaultContext(): AudioContext | null {
  const w = globalThis as unknown as { AudioContext?: typeof AudioContext; webkitAudioContext?: typeof AudioContext };
  const Ctx = w.AudioContext ?? w.webkitAudioContext;
  if (!Ctx) return null;
  try {
    return new Ctx({ latencyHint: 'playback' });
  } catch (err) {
    console.warn('[music] no audio context', err);
    return null;
  }
}

/** Moves a gain from wherever it is now to `target` over `seconds`. */
function rampFromHere(param: AudioParam, now: number, target: number, seconds: number): void {
  param.cancelScheduledValues(now);
  param.setValueAtTime(param.value, now);
  param.linearRampToValueAtTime(target, now + seconds);
}

interface Audio {
  ctx: AudioContext;
  master: GainNode;
  duck: GainNode;
}

export interface MusicPlayerOptions {
  playlist: Playlist;
  timers?: TimeoutTimers;
  createContext?: () => AudioContext | null;
  initial?: Partial<MusicConditions>;
}

export class MusicPlayer {
  private c: MusicConditions;
  private current: MusicState = 'off';
  private audio: Audio | null = null;
  private source: MusicSource | null = null;
  private stopTimer: unknown = null;
  private checkTimer: unknown = null;
  private readonly listeners = new Set<(state: MusicState) => void>();
  private readonly playlist: Playlist;
  private readonly timers: TimeoutTimers;
  private readonly createContext: () => AudioContext | null;

  constructor(options: MusicPlayerOptions) {
    this.playlist = options.playlist;
    this.timers = options.timers ?? browserTimeouts;
    this.createContext = options.createContext ?? defaultContext;
    this.c = { ...DEFAULTS, ...options.initial };
  }

  get state(): MusicState {
    return this.current;
  }

  get conditions(): Readonly<MusicConditions> {
    return { ...this.c };
  }

  get reason(): MusicReason {
    return musicReason(this.c);
  }

  get context(): AudioContext | null {
    return this.audio?.ctx ?? null;
  }

  onState(listener: (state: MusicState) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  set(patch: Partial<MusicConditions>, options: { immediate?: boolean } = {}): void {
    const before = this.c.volume;
    this.c = { ...this.c, ...patch };
    this.apply(options.immediate === true, this.c.volume !== before);
  }

  unlock(): void {
    const audio = this.ensureAudio();
    const wouldPlay = musicReason({ ...this.c, unlocked: true }) === 'playing';
    if (audio && audio.ctx.state !== 'running' && wouldPlay) this.resume(audio);
    if (!this.c.unlocked) this.set({ unlocked: true });
    // Made at a gesture so that it may start later; with the music off it rests
    // (a running context keeps the web view's audio threads mixing silence).
    if (audio && !wouldPlay && this.current === 'off') this.rest(audio);
  }

  /** Unlocks and keeps trying to resume a context the browser holds back. */
  kick(): void {
    this.unlock();
    this.startChecks();
  }

  duck(): void {
    if (this.current !== 'playing' || !this.audio) return;
    const { ctx, duck } = this.audio;
    const d = PLAYER_TIMING.duck;
    const now = ctx.currentTime;
    rampFromHere(duck.gain, now, d.level, d.down);
    duck.gain.setValueAtTime(d.level, now + d.hold);
    duck.gain.linearRampToValueAtTime(1, now + d.back);
  }

  dispose(): void {
    this.cancelChecks();
    if (this.audio) this.halt(this.audio);
    this.source?.dispose();
    this.source = null;
    this.listeners.clear();
    void this.audio?.ctx.close().catch(() => {});
    this.audio = null;
  }

  private apply(immediate: boolean, volumeChanged: boolean): void {
    if (this.reason === 'playing') this.play(volumeChanged);
    else this.quiet(immediate);
  }

  private play(volumeChanged: boolean): void {
    const audio = this.ensureAudio();
    if (!audio) return;
    this.cancelStop();
    if (audio.ctx.state !== 'running') {
      this.resume(audio);
      if (this.checkTimer === null) this.startChecks();
    }
    this.source ??= this.createSource(audio);
    const from = this.current;
    if (from !== 'playing') this.source.start(audio.ctx.currentTime);
    const target = this.c.volume * PLAYER_TIMING.level;
    const now = audio.ctx.currentTime;
    if (from !== 'playing') rampFromHere(audio.master.gain, now, target, PLAYER_TIMING.fadeIn);
    else if (volumeChanged) rampFromHere(audio.master.gain, now, target, PLAYER_TIMING.volumeRamp);
    this.setState('playing');
  }

  private quiet(immediate: boolean): void {
    const audio = this.audio;
    if (this.current === 'off' || !audio) return;
    if (immediate) {
      audio.master.gain.cancelScheduledValues(audio.ctx.currentTime);
      audio.master.gain.setValueAtTime(0, audio.ctx.currentTime);
      this.halt(audio);
      return;
    }
    if (this.current === 'stopping') return;
    rampFromHere(audio.master.gain, audio.ctx.currentTime, 0, PLAYER_TIMING.fadeOut);
    this.setState('stopping');
    this.stopTimer = this.timers.setTimeout(() => {
      this.stopTimer = null;
      this.halt(audio);
    }, PLAYER_TIMING.haltMs);
  }

  private halt(audio: Audio): void {
    this.cancelStop();
    this.source?.stop();
    this.rest(audio);
    this.setState('off');
  }

  private rest(audio: Audio): void {
    if (audio.ctx.state === 'running') void audio.ctx.suspend().catch(() => {});
  }

  private ensureAudio(): Audio | null {
    if (this.audio) return this.audio;
    const ctx = this.createContext();
    if (!ctx) return null;
    const master = ctx.createGain();
    master.gain.value = 0;
    master.connect(ctx.destination);
    const duck = ctx.createGain();
    duck.connect(master);
    this.audio = { ctx, master, duck };
    return this.audio;
  }

  private createSource(audio: Audio): MusicSource {
    const source = this.playlist.current.create(audio.ctx, audio.duck);
    source.onEnded = () => this.nextTrack();
    return source;
  }

  private nextTrack(): void {
    this.source?.dispose();
    this.source = null;
    this.playlist.advance();
    if (this.current === 'playing' && this.audio) {
      this.source = this.createSource(this.audio);
      this.source.start(this.audio.ctx.currentTime);
    }
  }

  private resume(audio: Audio): void {
    // Autoplay rules may refuse until a gesture; the checks below try again.
    void audio.ctx.resume().catch(() => {});
  }

  private startChecks(): void {
    this.cancelChecks();
    let left = PLAYER_TIMING.resumeChecks;
    const check = () => {
      this.checkTimer = null;
      const audio = this.audio;
      if (this.reason !== 'playing' || !audio || audio.ctx.state === 'running') return;
      this.resume(audio);
      if (this.current !== 'playing') this.apply(false, false);
      if (--left > 0) this.checkTimer = this.timers.setTimeout(check, PLAYER_TIMING.resumeCheckMs);
    };
    this.checkTimer = this.timers.setTimeout(check, PLAYER_TIMING.resumeCheckMs);
  }

  private cancelChecks(): void {
    if (this.checkTimer !== null) this.timers.clearTimeout(this.checkTimer);
    this.checkTimer = null;
  }

  private cancelStop(): void {
    if (this.stopTimer !== null) this.timers.clearTimeout(this.stopTimer);
    this.stopTimer = null;
  }

  private setState(state: MusicState): void {
    if (state === this.current) return;
    this.current = state;
    for (const fn of [...this.listeners]) fn(state);
  }
}
