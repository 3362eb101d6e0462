// Plays the arranger's bars on Web Audio. The graph is built once: mix →
// low-pass → tape wobble → output, a comb reverb beside it and a looping vinyl
// bed. A one-second scheduler keeps four seconds of notes queued, so the page
// does no audio work per frame, and a stalled page skips ahead instead of
// catching up with a burst of notes.
import { LofiArranger, type Bar, type Instrument, type NoteEvent } from './arranger';
import { browserIntervals, type IntervalTimers } from '../core/timers';
import { renderVinyl, SAMPLE_RATE, sampleFor } from './instruments';

export const MIX = {
  levels: { keys: 0.42, lead: 0.3, bass: 0.36, kick: 0.5, snare: 0.62, hat: 0.95, ohat: 0.5 } as Record<Instrument, number>,
  sends: new Set<Instrument>(['keys', 'lead', 'snare']),
  release: 0.12,
  filterQ: 0.6,
  filterRest: 2600,
  combs: [0.0297, 0.0371, 0.0411, 0.0437],
  combFeedback: 0.72,
  combDamping: 2200,
  room: 0.22,
  wobbleDelay: 0.012,
  wobble: { hz: 0.33, depth: 0.0016 },
  flutter: { hz: 2.3, depth: 0.00012 },
  vinyl: 0.9,
  output: 0.9,
  fadeIn: 0.8,
  fadeOut: 0.5,
  periodMs: 1000,
  lookAhead: 4,
  lead: 0.05,
} as const;

interface Voice {
  source: AudioBufferSourceNode;
  gain: GainNode;
}

interface Graph {
  mix: GainNode;
  filter: BiquadFilterNode;
  delay: DelayNode;
  output: GainNode;
  send: GainNode;
  oscillators: OscillatorNode[];
  nodes: AudioNode[];
}

export class LofiRenderer {
  private readonly arranger: LofiArranger;
  private readonly timers: IntervalTimers;
  private readonly buffers = new Map<string, AudioBuffer>();
  private graph: Graph | null = null;
  private readonly voices = new Set<Voice>();
  private vinyl: AudioBufferSourceNode | null = null;
  private bus: GainNode | null = null;
  private readonly retired: { bus: GainNode; until: number }[] = [];
  private nextBarTime = 0;
  private lastSection = -1;
  private tickHandle: unknown = null;
  private running = false;
  private disposed = false;

  constructor(
    private readonly ctx: BaseAudioContext,
    private readonly destination: AudioNode,
    options: { seed?: number; timers?: IntervalTimers } = {},
  ) {
    this.arranger = new LofiArranger(options.seed ?? 1);
    this.timers = options.timers ?? browserIntervals;
  }

  get activeVoices(): number {
    return this.voices.size;
  }

  get liveBuses(): number {
    return (this.bus ? 1 : 0) + this.retired.length;
  }

  get isRunning(): boolean {
    return this.running;
  }

  start(time: number): void {
    if (this.running || this.disposed) return;
    const graph = (this.graph ??= this.build());
    this.running = true;
    this.nextBarTime = Math.max(time, this.ctx.currentTime) + MIX.lead;
    // A stop dropped the section bus: the next bar opens a fresh one.
    this.lastSection = -1;
    const vinyl = this.ctx.createBufferSource();
    vinyl.buffer = this.buffer('vinyl', renderVinyl);
    vinyl.loop = true;
    const level = this.ctx.createGain();
    level.gain.value = MIX.vinyl;
    vinyl.connect(level).connect(graph.output);
    vinyl.start(this.nextBarTime);
    this.vinyl = vinyl;
    this.tick();
    this.tickHandle = this.timers.setInterval(() => this.tick(), MIX.periodMs);
  }

  stop(): void {
    if (this.tickHandle !== null) this.timers.clearInterval(this.tickHandle);
    this.tickHandle = null;
    this.running = false;
    for (const v of [...this.voices]) this.endVoice(v, true);
    if (this.vinyl) {
      halt(this.vinyl);
      this.vinyl.disconnect();
      this.vinyl = null;
    }
    this.bus?.disconnect();
    this.bus = null;
    for (const r of this.retired.splice(0)) r.bus.disconnect();
    if (this.graph) this.graph.filter.frequency.setValueAtTime(MIX.filterRest, this.ctx.currentTime);
  }

  dispose(): void {
    this.stop();
    this.disposed = true;
    if (this.graph) {
      for (const o of this.graph.oscillators) halt(o);
      for (const n of this.graph.nodes) n.disconnect();
    }
    this.graph = null;
    this.buffers.clear();
  }

  private build(): Graph {
    const c = this.ctx;
    const gain = (value: number) => {
      const g = c.createGain();
      g.gain.value = value;
      return g;
    };
    const mix = gain(1);
    const filter = c.createBiquadFilter();
    filter.type = 'lowpass';
    filter.Q.value = MIX.filterQ;
    filter.frequency.value = MIX.filterRest;
    const delay = c.createDelay(0.05);
    delay.delayTime.value = MIX.wobbleDelay;
    const output = gain(MIX.output);
    mix.connect(filter).connect(delay).connect(output).connect(this.destination);
    const nodes: AudioNode[] = [mix, filter, delay, output];
    const oscillators = [MIX.wobble, MIX.flutter].map(({ hz, depth }) => {
      const osc = c.createOscillator();
      osc.frequency.value = hz;
      const amount = gain(depth);
      osc.connect(amount).connect(delay.delayTime);
      osc.start();
      nodes.push(osc, amount);
      return osc;
    });
    const send = gain(1);
    const room = gain(MIX.room);
    room.connect(filter);
    nodes.push(send, room);
    for (const seconds of MIX.combs) {
      const comb = c.createDelay(0.1);
      comb.delayTime.value = seconds;
      const damp = c.createBiquadFilter();
      damp.type = 'lowpass';
      damp.frequency.value = MIX.combDamping;
      const feedback = gain(MIX.combFeedback);
      send.connect(comb).connect(damp);
      damp.connect(feedback).connect(comb);
      damp.connect(room);
      nodes.push(comb, damp, feedback);
    }
    return { mix, filter, delay, output, send, oscillators, nodes };
  }

  private buffer(name: string, render: () => Float32Array): AudioBuffer {
    let buf = this.buffers.get(name);
    if (!buf) {
      const data = render();
      buf = this.ctx.createBuffer(1, data.length, SAMPLE_RATE);
      buf.getChannelData(0).set(data);
      this.buffers.set(name, buf);
    }
    return buf;
  }

  private tick(): void {
    if (!this.running) return;
    const now = this.ctx.currentTime;
    if (this.nextBarTime < now) this.nextBarTime = now + MIX.lead;
    while (this.nextBarTime < now + MIX.lookAhead) {
      const bar = this.arranger.next();
      this.scheduleBar(bar, this.nextBarTime);
      this.nextBarTime += bar.seconds;
    }
    for (const r of this.retired.filter((x) => x.until <= now)) {
      r.bus.disconnect();
      this.retired.splice(this.retired.indexOf(r), 1);
    }
  }

  private scheduleBar(bar: Bar, t: number): void {
    const graph = this.graph!;
    const now = this.ctx.currentTime;
    if (bar.section !== this.lastSection) {
      this.lastSection = bar.section;
      const bus = this.ctx.createGain();
      bus.gain.setValueAtTime(0.0001, Math.max(now, t - bar.beat));
      bus.gain.linearRampToValueAtTime(1, t + MIX.fadeIn);
      bus.connect(graph.mix);
      if (this.bus) {
        this.bus.gain.setTargetAtTime(0, t, MIX.fadeOut);
        this.retired.push({ bus: this.bus, until: t + 8 });
      }
      this.bus = bus;
    }
    graph.filter.frequency.setValueAtTime(bar.cutoff.from, t);
    graph.filter.frequency.linearRampToValueAtTime(bar.cutoff.to, t + bar.seconds);
    for (const e of bar.events) {
      const at = t + e.at;
      if (at < now - 0.02) continue;
      this.play(e, Math.max(at, now));
    }
  }

  private play(e: NoteEvent, at: number): void {
    const graph = this.graph!;
    const choice = sampleFor(e.instrument, e.midi);
    const source = this.ctx.createBufferSource();
    source.buffer = this.buffer(choice.name, choice.render);
    source.playbackRate.value = choice.rate;
    const gain = this.ctx.createGain();
    const level = MIX.levels[e.instrument] * e.vel ** 1.4;
    gain.gain.setValueAtTime(level, at);
    source.connect(gain).connect(this.bus ?? graph.mix);
    if (MIX.sends.has(e.instrument)) gain.connect(graph.send);
    const voice: Voice = { source, gain };
    source.onended = () => this.endVoice(voice, false);
    source.start(at);
    if (e.dur !== undefined) {
      const release = at + e.dur;
      gain.gain.setValueAtTime(level, release);
      gain.gain.setTargetAtTime(0, release, MIX.release);
      source.stop(release + 6 * MIX.release);
    }
    this.voices.add(voice);
  }

  private endVoice(voice: Voice, halted: boolean): void {
    if (!this.voices.delete(voice)) return;
    if (halted) halt(voice.source);
    voice.source.disconnect();
    voice.gain.disconnect();
  }
}

/** Stops a source that may not have started or already ended. */
function halt(node: AudioScheduledSourceNode): void {
  try {
    node.stop();
  } catch {
    // Never started: nothing plays, nothing to stop.
  }
}
