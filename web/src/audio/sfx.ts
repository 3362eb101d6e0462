// The game's short sounds, synthesised in the page (no audio files): eight
// mono sample arrays rendered once at 22,050 Hz and played through Web Audio.
// Playing never throws and never waits: app/ plays "purr" right before
// a pet is counted, and a web view without a sound device (a headless host)
// may refuse or never settle `resume()`. Between sounds the context is
// suspended: a running one keeps the web view's audio threads mixing silence.

export const SFX_NAMES = ['purr', 'clink', 'pop', 'coin', 'chime', 'bloop', 'levelup', 'nope'] as const;
export type SfxName = (typeof SFX_NAMES)[number];

export const SFX_RATE = 22_050;
/** A sound asked for again within this many milliseconds is dropped. */
export const RETRIGGER_MS = 120;
/** How long the context stays running after the last sound has ended. */
export const SFX_IDLE_GRACE_MS = 2000;
const PEAK = 0.7;
const FADE_S = 0.01;

/** Per-sound gain in front of the master gain; the others go straight in. */
const SEND_GAIN: Partial<Record<SfxName, number>> = { bloop: 0.4, levelup: 0.55, nope: 0.35 };

const TAU = Math.PI * 2;
const env = (t: number, a: number, d: number): number => Math.min(1, t / a) * Math.exp(-t / d);
const sine = (f: number, t: number): number => Math.sin(TAU * f * t);

function bell(t: number, start: number, f: number, d: number, amp = 1): number {
  const u = t - start;
  if (u < 0) return 0;
  return amp * env(u, 0.004, d) * (sine(f, u) + 0.3 * sine(2.76 * f, u) * Math.exp(-u / (0.5 * d)));
}

/** A tone whose pitch rises from 0.82 f to f over its first 25 ms. */
function glide(t: number, start: number, f: number, d: number, amp = 1): number {
  const u = t - start;
  if (u < 0) return 0;
  const cycles = u < 0.025 ? f * (0.82 * u + (0.18 * u * u) / 0.05) : f * (0.91 * 0.025 + (u - 0.025));
  return amp * env(u, 0.008, d) * (Math.sin(TAU * cycles) + 0.12 * Math.sin(TAU * 3 * cycles) * Math.exp(-u / 0.03));
}

/** The linear congruential noise source, seeded 7 and shared by one whole render. */
function noiseSource(): () => number {
  let state = 7;
  return () => {
    state = (Math.imul(state, 1_664_525) + 1_013_904_223) >>> 0;
    return (state / 4_294_967_295) * 2 - 1;
  };
}

type Voice = (t: number, noise: () => number) => number;

const COIN_STARTS = [0, 0.07, 0.15, 0.22];

const VOICES: ReadonlyArray<readonly [SfxName, number, Voice]> = [
  [
    'purr',
    0.55,
    (t, noise) =>
      0.5 *
      Math.sin(Math.PI * Math.min(1, t / 0.55)) ** 1.5 *
      (0.55 + 0.45 * sine(24, t)) *
      (sine(48, t) + 0.5 * sine(96, t) + 0.12 * noise()),
  ],
  ['clink', 0.42, (t) => 0.5 * (bell(t, 0, 2637, 0.08) + 0.7 * bell(t, 0.035, 3520, 0.07))],
  ['pop', 0.14, (t) => 0.6 * env(t, 0.003, 0.03) * sine(Math.max(160, 520 - 2400 * t), t)],
  ['coin', 0.5, (t) => 0.4 * COIN_STARTS.reduce((sum, start, k) => sum + bell(t, start, 1760 + 220 * k, 0.06, 1 - 0.12 * k), 0)],
  ['chime', 0.62, (t) => 0.4 * (bell(t, 0, 784, 0.18) + 0.9 * bell(t, 0.12, 1175, 0.22))],
  ['bloop', 0.26, (t) => 0.5 * (glide(t, 0, 523, 0.05) + 0.85 * glide(t, 0.065, 784, 0.07))],
  ['levelup', 0.6, (t) => 0.45 * (glide(t, 0, 587, 0.08) + 0.9 * glide(t, 0.09, 740, 0.09) + 0.85 * glide(t, 0.18, 880, 0.16))],
  ['nope', 0.26, (t) => 0.45 * (glide(t, 0, 440, 0.045) + 0.8 * glide(t, 0.075, 330, 0.06))],
];

/** Scales the peak to 0.7, fades the last 10 ms out and clamps to −1..1, in place. */
function finish(samples: Float32Array): Float32Array {
  let peak = 0;
  for (const v of samples) peak = Math.max(peak, Math.abs(v));
  const scale = peak > 0 ? PEAK / peak : 1;
  const fade = Math.floor(FADE_S * SFX_RATE);
  const n = samples.length;
  for (let i = 0; i < n; i++) {
    const left = n - 1 - i;
    const ramp = left < fade ? left / fade : 1;
    samples[i] = Math.max(-1, Math.min(1, (samples[i] ?? 0) * scale * ramp));
  }
  return samples;
}

/** All eight sounds, rendered in table order from one noise source. */
export function renderSfx(): Record<SfxName, Float32Array> {
  const noise = noiseSource();
  const out = {} as Record<SfxName, Float32Array>;
  for (const [name, seconds, voice] of VOICES) {
    const samples = new Float32Array(Math.floor(seconds * SFX_RATE));
    for (let i = 0; i < samples.length; i++) samples[i] = voice(i / SFX_RATE, noise);
    out[name] = finish(samples);
  }
  return out;
}

const isSfxName = (name: string): name is SfxName => (SFX_NAMES as readonly string[]).includes(name);

type AudioContextClass = new () => AudioContext;
interface AudioWindow {
  AudioContext?: AudioContextClass;
  webkitAudioContext?: AudioContextClass;
  __sorvaneSfxTap?: unknown;
  addEventListener: Window['addEventListener'];
  removeEventListener: Window['removeEventListener'];
  document?: Document;
}

export interface SfxBankOptions {
  /** The page's window (default: the global one; none: silent, no hook). */
  win?: AudioWindow | null;
  /** Milliseconds on the page's high-resolution clock. */
  now?: () => number;
}

export class SfxBank {
  /** Called with each sound that starts (the music player ducks here). */
  onPlay: ((name: SfxName) => void) | null = null;
  private volume = 0.4;
  private muted = false;
  private suspended = false;
  private hidden = false;
  private ctx: AudioContext | null = null;
  private master: GainNode | null = null;
  private samples: Record<SfxName, Float32Array> | null = null;
  private readonly buffers = new Map<SfxName, AudioBuffer | null>();
  private readonly lastPlayed = new Map<SfxName, number>();
  /** When the last sound started so far ends, on the `now` clock. */
  private quietAt = 0;
  private idleTimer: ReturnType<typeof setTimeout> | null = null;
  private readonly win: AudioWindow | null;
  private readonly now: () => number;

  constructor(options: SfxBankOptions = {}) {
    this.win = options.win !== undefined ? options.win : ((globalThis as { window?: AudioWindow }).window ?? null);
    this.now = options.now ?? (() => performance.now());
    this.watchPage();
  }

  /** Volume and mute from the save's settings; either may come alone. */
  configure(options: { volume?: number; muted?: boolean }): void {
    if (options.volume !== undefined) this.volume = options.volume;
    if (options.muted !== undefined) this.muted = options.muted;
    this.applyGain();
  }

  setSuspended(on: boolean): void {
    this.suspended = on;
    this.applyGain();
  }

  get gain(): number {
    if (this.muted || this.suspended || this.hidden || !Number.isFinite(this.volume)) return 0;
    return Math.max(0, Math.min(1, this.volume));
  }

  /** Whether an audio context exists (after the first gesture). */
  get hasContext(): boolean {
    return this.ctx !== null;
  }

  play(name: SfxName | string): void {
    if (!isSfxName(name)) return;
    const tap = this.win?.__sorvaneSfxTap;
    const hook = typeof tap === 'function' ? (tap as (n: SfxName) => void) : null;
    if (this.gain === 0 || (!hook && !(this.ctx && this.master))) return;
    const at = this.now();
    const last = this.lastPlayed.get(name);
    if (last !== undefined && at - last < RETRIGGER_MS) return;
    this.lastPlayed.set(name, at);
    try {
      hook?.(name);
    } catch (err) {
      console.warn('[sfx] test hook failed', err);
    }
    if (this.ctx && this.master && this.start(this.ctx, this.master, name)) {
      this.suspendWhenQuiet(at + ((this.buffers.get(name)?.length ?? 0) / SFX_RATE) * 1000);
      this.onPlay?.(name);
    }
  }

  /** Suspends the context a grace after `until` (the end of the sounds started so far). */
  private suspendWhenQuiet(until: number): void {
    const at = this.now();
    this.quietAt = Math.max(this.quietAt, until);
    if (this.idleTimer !== null) clearTimeout(this.idleTimer);
    this.idleTimer = setTimeout(
      () => {
        this.idleTimer = null;
        const ctx = this.ctx;
        // Also when not yet running: a resume still pending must not leave it running.
        if (!ctx || ctx.state === 'closed') return;
        try {
          Promise.resolve(ctx.suspend()).catch(() => {});
        } catch (err) {
          console.warn('[sfx] could not suspend the audio context', err);
        }
      },
      this.quietAt + SFX_IDLE_GRACE_MS - at,
    );
  }

  private start(ctx: AudioContext, master: GainNode, name: SfxName): boolean {
    if (ctx.state === 'suspended') {
      try {
        // Never awaited: a context without a sound device may never settle.
        Promise.resolve(ctx.resume()).catch(() => {});
      } catch {
        // resume missing or throwing: the buffer is still queued below.
      }
    }
    const buffer = this.buffer(ctx, name);
    if (!buffer) return false;
    try {
      const source = ctx.createBufferSource();
      source.buffer = buffer;
      const send = SEND_GAIN[name];
      if (send === undefined) {
        source.connect(master);
      } else {
        const g = ctx.createGain();
        g.gain.value = send;
        source.connect(g);
        g.connect(master);
      }
      source.start();
      return true;
    } catch (err) {
      console.warn(`[sfx] could not play ${name}`, err);
      return false;
    }
  }

  private buffer(ctx: AudioContext, name: SfxName): AudioBuffer | null {
    const cached = this.buffers.get(name);
    if (cached !== undefined) return cached;
    let made: AudioBuffer | null = null;
    try {
      this.samples ??= renderSfx();
      const data = this.samples[name];
      made = ctx.createBuffer(1, data.length, SFX_RATE);
      made.getChannelData(0).set(data);
    } catch (err) {
      console.warn(`[sfx] no buffer for ${name}`, err);
      made = null;
    }
    this.buffers.set(name, made);
    return made;
  }

  private applyGain(): void {
    if (this.master) this.master.gain.value = this.gain;
  }

  /** The first gesture creates the context; visibility is tracked for the bank's life. */
  private watchPage(): void {
    const win = this.win;
    if (!win) return;
    const doc = win.document;
    if (doc) {
      this.hidden = doc.hidden === true;
      doc.addEventListener('visibilitychange', () => {
        this.hidden = doc.hidden === true;
        this.applyGain();
      });
    }
    const unlock = (): void => {
      win.removeEventListener('pointerdown', unlock, true);
      win.removeEventListener('keydown', unlock, true);
      this.createContext();
    };
    win.addEventListener('pointerdown', unlock, true);
    win.addEventListener('keydown', unlock, true);
  }

  private createContext(): void {
    const win = this.win;
    const Ctor = win?.AudioContext ?? win?.webkitAudioContext;
    if (!Ctor || this.ctx) return;
    try {
      const ctx = new Ctor();
      const master = ctx.createGain();
      master.connect(ctx.destination);
      this.ctx = ctx;
      this.master = master;
      this.applyGain();
      // Made at a gesture so that later sounds may start it; until one does it rests.
      this.suspendWhenQuiet(this.now());
    } catch (err) {
      console.warn('[sfx] no audio context', err);
      this.ctx = null;
      this.master = null;
    }
  }
}
