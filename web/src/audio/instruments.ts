// The music's instruments as plain sample arrays at 22,050 Hz: an electric
// piano and a bass per root note, a kick, a snare, two hats and a vinyl loop.
// Each is rendered once and then only replayed at a playback rate, so this
// holds no audio graph and can be measured and tested on its own.
import { lcg } from './random';
import type { Instrument } from './arranger';

export const SAMPLE_RATE = 22050;
export const KEYS_ROOTS = [42, 48, 54, 60, 66, 72, 78, 84] as const;
export const BASS_ROOTS = [30, 36, 42] as const;

const TAU = Math.PI * 2;

export const midiHz = (m: number) => 440 * 2 ** ((m - 69) / 12);
const softClip = (x: number, k: number) => Math.tanh(k * x) / Math.tanh(k);

/** A buffer of `seconds`, filled sample by sample from t, then faded at both ends. */
function render(seconds: number, fadeIn: number, fadeOut: number, sample: (t: number, i: number) => number): Float32Array {
  const out = new Float32Array(Math.round(seconds * SAMPLE_RATE));
  for (let i = 0; i < out.length; i++) out[i] = sample(i / SAMPLE_RATE, i);
  fade(out, fadeIn, fadeOut);
  return out;
}

function fade(out: Float32Array, fadeIn: number, fadeOut: number): void {
  const inLen = Math.max(1, Math.round(fadeIn * SAMPLE_RATE));
  const outLen = Math.max(1, Math.round(fadeOut * SAMPLE_RATE));
  for (let i = 0; i < inLen && i < out.length; i++) out[i] = out[i]! * (i / inLen);
  for (let i = 0; i < outLen && i < out.length; i++) out[out.length - 1 - i] = out[out.length - 1 - i]! * (i / outLen);
}

export function renderKeys(root: number): Float32Array {
  const f = midiHz(root);
  const decay = 1.6 * (220 / f) ** 0.35;
  return render(4, 0.001, 0.06, (t) => {
    const index = 1.1 * Math.exp(-t / 0.18) + 0.18;
    const carrier = Math.sin(TAU * f * t + index * Math.sin(TAU * f * t));
    const tine = 0.06 * Math.sin(TAU * 4.02 * f * t) * Math.exp(-t / 0.06);
    const env = Math.min(1, t / 0.004) * (0.75 * Math.exp(-t / decay) + 0.25 * Math.exp(-t / (3.2 * decay)));
    const tremolo = 1 + 0.09 * Math.sin(TAU * 4.6 * t);
    return 0.55 * softClip((carrier + tine) * env * tremolo, 1.4);
  });
}

export function renderBass(root: number): Float32Array {
  const f = midiHz(root);
  return render(2.4, 0.002, 0.04, (t) => {
    const env = Math.min(1, t / 0.012) * Math.exp(-t / 1.4);
    return 0.7 * softClip((Math.sin(TAU * f * t) + 0.18 * Math.sin(TAU * 2 * f * t)) * env, 1.6);
  });
}

export function renderKick(): Float32Array {
  let phase = 0;
  return render(0.42, 0.0005, 0.02, (t) => {
    const value = 0.95 * softClip(Math.sin(phase) * Math.exp(-t / 0.13), 1.8);
    phase += (TAU * (48 + 70 * Math.exp(-t / 0.035))) / SAMPLE_RATE;
    return value;
  });
}

export function renderSnare(): Float32Array {
  const noise = lcg(11);
  let l = 0;
  let m = 0;
  return render(0.3, 0.0005, 0.02, (t) => {
    const w = noise() * 2 - 1;
    l += 0.35 * (w - l);
    const h = l - m;
    m += 0.06 * (l - m);
    const tone = Math.sin(TAU * 185 * t) * Math.exp(-t / 0.05);
    return 0.75 * (0.55 * tone + 1.1 * h * Math.exp(-t / 0.09));
  });
}

export function renderHat(open: boolean): Float32Array {
  const noise = lcg(open ? 23 : 19);
  const c1 = 1 - Math.exp((-TAU * 2200) / SAMPLE_RATE);
  const c2 = 1 - Math.exp((-TAU * 6000) / SAMPLE_RATE);
  let s = 0;
  let y = 0;
  const decay = open ? 0.16 : 0.025;
  return render(open ? 0.45 : 0.09, 0.0003, 0.01, (t) => {
    const w = noise() * 2 - 1;
    s += c1 * (w - s);
    y += c2 * (w - s - y);
    return 0.9 * y * Math.exp(-t / decay);
  });
}

const VINYL_LOOP_SECONDS = 7;
const VINYL_OVERLAP_SECONDS = 0.25;

/** Seven seconds of hiss, rumble and crackles that loop without a seam. */
export function renderVinyl(): Float32Array {
  const draw = lcg(5);
  const loop = VINYL_LOOP_SECONDS * SAMPLE_RATE;
  const overlap = Math.floor(VINYL_OVERLAP_SECONDS * SAMPLE_RATE);
  const buf = new Float32Array(loop + overlap);
  let h = 0;
  let r = 0;
  for (let i = 0; i < buf.length; i++) {
    const w = draw() * 2 - 1;
    h += 0.12 * (w - h);
    r += 0.004 * (w - r);
    buf[i] = 0.06 * h + 0.5 * r;
  }
  for (let n = 0; n < 7 * 9; n++) addCrackle(buf, draw, loop);
  const out = buf.slice(0, loop);
  for (let i = 0; i < overlap; i++) out[i] = buf[i]! * (i / overlap) + buf[loop + i]! * (1 - i / overlap);
  return out;
}

function addCrackle(buf: Float32Array, draw: () => number, loop: number): void {
  const pos = Math.floor(draw() * loop);
  const large = draw() < 0.08;
  const size = large ? 0.35 : 0.06 + draw() * 0.12;
  const amp = draw() < 0.5 ? -size : size;
  const len = Math.floor((large ? 0.006 : 0.0015) * SAMPLE_RATE) + 2;
  let c = 0;
  for (let i = 0; i < 4 * len; i++) {
    const input = i < len ? amp * (draw() * 2 - 1) : 0;
    c += 0.5 * (input - c);
    if (pos + i < buf.length) buf[pos + i] = buf[pos + i]! + c;
  }
}

/** The nearest root of the list (the lower one on a tie). */
export function nearestRoot(roots: readonly number[], note: number): number {
  let best = roots[0]!;
  for (const r of roots) if (Math.abs(note - r) < Math.abs(note - best)) best = r;
  return best;
}

export interface SampleChoice {
  /** Cache name of the buffer. */
  name: string;
  rate: number;
  render: () => Float32Array;
}

/** Which sample plays an event of an instrument, and at what rate. */
export function sampleFor(instrument: Instrument, midi = 60): SampleChoice {
  if (instrument === 'keys' || instrument === 'lead' || instrument === 'bass') {
    const bass = instrument === 'bass';
    const root = nearestRoot(bass ? BASS_ROOTS : KEYS_ROOTS, midi);
    return {
      name: `${bass ? 'bass' : 'keys'}${root}`,
      rate: 2 ** ((midi - root) / 12),
      render: () => (bass ? renderBass(root) : renderKeys(root)),
    };
  }
  const drums = { kick: renderKick, snare: renderSnare, hat: () => renderHat(false), ohat: () => renderHat(true) };
  return { name: instrument, rate: 1, render: drums[instrument] };
}
