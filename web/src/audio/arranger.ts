// The lo-fi arranger: writes the endless track one bar at a time. Sections of
// four or eight bars each pick a progression, a drum groove, a voicing centre,
// a comping pattern and a two-bar motif; every random choice comes from one
// seeded generator in a fixed order, so a seed always gives the same bars.
import { arrangerDraw, type Draw } from './random';

export type Instrument = 'keys' | 'lead' | 'bass' | 'kick' | 'snare' | 'hat' | 'ohat';
export type SectionKind = 'intro' | 'groove' | 'melody' | 'break';

export interface NoteEvent {
  instrument: Instrument;
  /** Seconds from the bar's start; a strum may lean slightly ahead of it. */
  at: number;
  vel: number;
  midi?: number;
  dur?: number;
}

export interface Bar {
  index: number;
  section: number;
  barInSection: number;
  barsInSection: number;
  seconds: number;
  beat: number;
  bpm: number;
  /** Low-pass frequency at the bar's start and end, Hz. */
  cutoff: { from: number; to: number };
  events: NoteEvent[];
  kind: SectionKind;
  key: number;
}

type ChordType = 'maj9' | 'maj7' | '69' | 'm9' | 'm7' | 'dom9' | 'dom13' | 'm7b5';

const CHORDS: Record<ChordType, readonly number[]> = {
  maj9: [4, 7, 11, 14],
  maj7: [0, 4, 7, 11],
  '69': [4, 9, 14, 7],
  m9: [3, 7, 10, 14],
  m7: [0, 3, 7, 10],
  dom9: [4, 10, 14, 7],
  dom13: [4, 10, 14, 21],
  m7b5: [3, 6, 10, 12],
};

interface Chord {
  degree: number;
  type: ChordType;
}

const chords = (...pairs: [number, ChordType][]): Chord[] => pairs.map(([degree, type]) => ({ degree, type }));

export const PROGRESSIONS: readonly Chord[][] = [
  chords([2, 'm9'], [7, 'dom9'], [0, 'maj9'], [0, '69']),
  chords([0, 'maj9'], [9, 'm9'], [2, 'm9'], [7, 'dom13']),
  chords([5, 'maj9'], [4, 'm7'], [2, 'm9'], [0, 'maj9']),
  chords([2, 'm9'], [7, 'dom9'], [4, 'm7'], [9, 'm9']),
  chords([9, 'm9'], [2, 'm9'], [7, 'dom9'], [0, 'maj7']),
  chords([5, 'maj9'], [7, 'dom9'], [4, 'm7'], [9, 'm9']),
  chords([0, 'maj9'], [5, 'maj9'], [4, 'm7b5'], [9, 'dom9']),
];

export const KEYS = [5, 3, 8, 2, 1, 0] as const;
const MELODY_SCALE = [0, 2, 4, 7, 9] as const;

interface Groove {
  kick: readonly number[];
  snare: readonly number[];
  ghost: readonly number[];
  hat: readonly number[];
  openHat: number | null;
}

const EVEN_STEPS = [0, 2, 4, 6, 8, 10, 12, 14];

export const GROOVES: readonly Groove[] = [
  { kick: [0, 7, 10], snare: [4, 12], ghost: [15], hat: EVEN_STEPS, openHat: null },
  { kick: [0, 3, 8, 10], snare: [4, 12], ghost: [7], hat: [...EVEN_STEPS, 13].sort((a, b) => a - b), openHat: null },
  { kick: [0, 10], snare: [4, 12], ghost: [7, 15], hat: EVEN_STEPS, openHat: 14 },
  { kick: [0, 6, 9], snare: [4, 12], ghost: [11], hat: EVEN_STEPS, openHat: null },
  { kick: [0, 11], snare: [8], ghost: [14], hat: [0, 4, 8, 12, 14], openHat: null },
];

export const CUTOFF = { open: 3800, closed: 950, intro: 1800 } as const;

interface MotifNote {
  step: number;
  deg: number;
  len: number;
}

export interface Section {
  kind: SectionKind;
  bars: number;
  key: number;
  prog: Chord[];
  groove: Groove;
  center: number;
  motif: MotifNote[];
  comp: number;
}

/** The element at floor(draw × length): one draw. */
function pick<T>(list: readonly T[], draw: Draw): T {
  return list[Math.floor(draw() * list.length)]!;
}

export class LofiArranger {
  readonly bpm: number;
  private readonly draw: Draw;
  private keyIndex: number;
  private sectionIndex = -1;
  private section: Section | null = null;
  private barInSection = 0;
  private barIndex = 0;

  constructor(seed = 1) {
    this.draw = arrangerDraw(seed);
    this.bpm = Math.round(70 + this.draw() * 10);
    this.keyIndex = Math.floor(this.draw() * 6);
  }

  next(): Bar {
    if (!this.section || this.barInSection >= this.section.bars) this.startSection();
    const section = this.section!;
    const writer = new BarWriter(this.draw, section, this.barInSection, 60 / this.bpm);
    const bar: Bar = {
      index: this.barIndex,
      section: this.sectionIndex,
      barInSection: this.barInSection,
      barsInSection: section.bars,
      seconds: writer.bar,
      beat: writer.beat,
      bpm: this.bpm,
      cutoff: writer.cutoff(),
      events: writer.write(),
      kind: section.kind,
      key: section.key,
    };
    this.barIndex += 1;
    this.barInSection += 1;
    return bar;
  }

  private startSection(): void {
    const d = this.draw;
    const previous = this.section?.kind ?? null;
    this.sectionIndex += 1;
    this.barInSection = 0;
    if (this.sectionIndex >= 2 && this.sectionIndex % 2 === 0)
      this.keyIndex = (this.keyIndex + 1 + Math.floor(d() * 5)) % KEYS.length;
    const kind = this.nextKind(previous);
    const count = 3 + Math.floor(d() * 3);
    const motif: MotifNote[] = [];
    for (let i = 0; i < count; i++) {
      const step = Math.floor(d() * 14) * 2 + (d() < 0.2 ? 1 : 0);
      const deg = Math.floor(d() * 7);
      const len = 1 + Math.floor(d() * 3);
      motif.push({ step, deg, len });
    }
    motif.sort((a, b) => a.step - b.step);
    const prog = pick(PROGRESSIONS, d);
    const groove = pick(GROOVES, d);
    const center = 60 + Math.floor(d() * 6);
    const comp = Math.floor(d() * 3);
    const bars = kind === 'intro' || kind === 'break' ? 4 : 8;
    this.section = { kind, bars, key: KEYS[this.keyIndex]!, prog, groove, center, motif, comp };
  }

  private nextKind(previous: SectionKind | null): SectionKind {
    if (previous === null) return 'intro';
    if (previous === 'break') return 'melody';
    const d = this.draw();
    if (d < 0.15 && previous !== 'intro') return 'break';
    return d < 0.6 ? 'groove' : 'melody';
  }
}

/** One bar of one section: the comping, bass, drums and melody, drawn in that order. */
class BarWriter {
  readonly beat: number;
  readonly bar: number;
  private readonly step: number;
  private readonly last: boolean;
  private readonly chord: Chord;
  private readonly nextChord: Chord | null;
  private readonly events: NoteEvent[] = [];

  constructor(
    private readonly draw: Draw,
    private readonly s: Section,
    private readonly a: number,
    beat: number,
  ) {
    this.beat = beat;
    this.step = beat / 4;
    this.bar = beat * 4;
    this.last = a === s.bars - 1;
    this.chord = s.prog[a % 4]!;
    this.nextChord = this.last ? null : s.prog[(a + 1) % 4]!;
  }

  write(): NoteEvent[] {
    this.comping();
    if (!(this.s.kind === 'intro' && this.a < 2)) this.bass();
    this.drums();
    if (this.s.kind === 'melody' && !this.last) this.melody();
    return this.events.sort((x, y) => x.at - y.at);
  }

  cutoff(): { from: number; to: number } {
    const { kind, bars } = this.s;
    if (kind === 'intro')
      return { from: CUTOFF.intro, to: this.last ? CUTOFF.closed : CUTOFF.intro + (2000 * (this.a + 1)) / bars };
    if (kind === 'break') return { from: CUTOFF.intro, to: CUTOFF.intro };
    if (this.last) return { from: CUTOFF.open, to: CUTOFF.closed };
    if (this.a === 0) return { from: CUTOFF.closed, to: CUTOFF.open };
    return { from: CUTOFF.open, to: CUTOFF.open };
  }

  private chance(p: number): boolean {
    return this.draw() < p;
  }

  private jitter(ms: number): number {
    return ((this.draw() * 2 - 1) * ms) / 1000;
  }

  private swung(k: number): number {
    return k * this.step + (k % 4 === 2 ? 0.07 * this.beat : 0) + (k % 2 === 1 ? 0.045 * this.beat : 0);
  }

  private voicing(): number[] {
    const { center, key } = this.s;
    const notes = CHORDS[this.chord.type].map((interval) => {
      let n = key + this.chord.degree + interval;
      while (n > center + 5) n -= 12;
      while (n < center - 6) n += 12;
      return n;
    });
    return [...new Set(notes)].sort((x, y) => x - y);
  }

  private strum(start: number, vel: number, dur: number): void {
    this.voicing().forEach((midi, i) => {
      const at = start + i * (0.012 + this.draw() * 0.01);
      this.events.push({ instrument: 'keys', at, vel: vel * (0.85 + this.draw() * 0.2), midi, dur });
    });
  }

  private comping(): void {
    const { beat, bar } = this;
    const comp = this.s.kind === 'intro' ? 0 : this.s.comp;
    if (comp === 0) {
      this.strum(this.jitter(6), 0.62, bar - 0.05);
    } else if (comp === 1) {
      this.strum(this.jitter(6), 0.6, 2.2 * beat);
      this.strum(this.swung(10) + this.jitter(6), 0.42, bar - this.swung(10) - 0.05);
    } else {
      const early = this.a > 0 && this.chance(0.6);
      this.strum((early ? -beat / 2 : 0) + this.jitter(6), 0.6, bar + (early ? beat / 2 : 0) - 0.05);
      if (this.chance(0.5)) this.strum(this.swung(6) + this.jitter(6), 0.38, 1.2 * beat);
    }
  }

  private rootOf(chord: Chord): number {
    return ((this.s.key + chord.degree) % 12) + 36;
  }

  private note(instrument: Instrument, midi: number, at: number, vel: number, dur: number): void {
    this.events.push({ instrument, at, vel, midi, dur });
  }

  private bass(): void {
    const { beat } = this;
    const root = this.rootOf(this.chord);
    this.note('bass', root, this.jitter(5), 0.85, 1.6 * beat);
    const fifthOrOctave = this.chance(0.5) ? root + 7 : root + 12;
    this.note('bass', fifthOrOctave, this.swung(6) + this.jitter(5), 0.6, 0.8 * beat);
    if (this.nextChord && this.chance(0.55)) {
      const target = this.rootOf(this.nextChord);
      const approach = this.chance(0.5) ? target - 1 : target + 2;
      this.note('bass', approach, this.swung(14) + this.jitter(5), 0.5, 0.4 * beat);
    } else {
      this.note('bass', root, this.swung(10) + this.jitter(5), 0.55, 1.1 * beat);
    }
  }

  private hit(instrument: Instrument, at: number, vel: number): void {
    this.events.push({ instrument, at, vel });
  }

  private drums(): void {
    let steps = 16;
    if (this.last) steps = this.chance(0.5) ? 8 : 12;
    if (this.s.kind === 'intro') return;
    const g = this.s.groove;
    const within = (list: readonly number[]) => list.filter((k) => k < steps);
    for (const k of within(g.kick)) {
      const at = this.swung(k) + this.jitter(7);
      this.hit('kick', at, k === 0 ? 0.95 : 0.75 + this.draw() * 0.1);
    }
    if (this.s.kind === 'break') {
      for (const k of within([4, 12])) this.hit('snare', this.swung(k) + 0.012 + this.jitter(6), 0.3);
      return;
    }
    for (const k of within(g.snare)) {
      const at = this.swung(k) + 0.012 + this.jitter(6);
      this.hit('snare', at, 0.78 + this.draw() * 0.1);
    }
    for (const k of within(g.ghost)) {
      if (!this.chance(0.7)) continue;
      const at = this.swung(k) + this.jitter(8);
      this.hit('snare', at, 0.18 + this.draw() * 0.1);
    }
    for (const k of within(g.hat)) this.hat(k, g.openHat);
  }

  private hat(k: number, openHat: number | null): void {
    if (k === openHat && this.chance(0.6)) {
      this.hit('ohat', this.swung(k) + this.jitter(5), 0.35);
      return;
    }
    const base = k % 4 === 0 ? 0.55 : k % 2 === 0 ? 0.38 : 0.26;
    if (this.chance(0.06)) return;
    const at = this.swung(k) + this.jitter(9);
    this.hit('hat', at, base * (0.85 + this.draw() * 0.3));
  }

  private melody(): void {
    const odd = this.a % 2 === 1;
    for (const n of this.s.motif) {
      if (odd !== n.step >= 16) continue;
      const step = odd ? n.step - 16 : n.step;
      const degree = this.a >= 4 && this.chance(0.3) ? n.deg + 1 : n.deg;
      let midi = 72 + this.s.key + MELODY_SCALE[degree % 5]! + 12 * Math.floor(degree / 5);
      while (midi > 84) midi -= 12;
      while (midi < 66) midi += 12;
      const at = this.swung(step) + this.jitter(8);
      this.note('lead', midi, at, 0.42 + this.draw() * 0.12, (n.len * this.beat) / 2);
    }
  }
}
