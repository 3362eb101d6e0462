// A recording stand-in for a Web Audio context: every node and every
// automation call is kept, so tests read what would have sounded.
export interface Automation {
  kind: 'set' | 'linear' | 'target' | 'cancel';
  value: number;
  time: number;
  constant?: number;
}

export class FakeParam {
  value: number;
  readonly calls: Automation[] = [];
  constructor(value = 0) {
    this.value = value;
  }
  setValueAtTime(value: number, time: number) {
    this.calls.push({ kind: 'set', value, time });
    return this;
  }
  linearRampToValueAtTime(value: number, time: number) {
    this.calls.push({ kind: 'linear', value, time });
    return this;
  }
  setTargetAtTime(value: number, time: number, constant: number) {
    this.calls.push({ kind: 'target', value, time, constant });
    return this;
  }
  cancelScheduledValues(time: number) {
    this.calls.push({ kind: 'cancel', value: NaN, time });
    return this;
  }
  /** The automation after the last cancel. */
  get plan(): Automation[] {
    const i = this.calls.map((c) => c.kind).lastIndexOf('cancel');
    return this.calls.slice(i + 1);
  }
}

export class FakeNode {
  readonly outputs = new Set<unknown>();
  disconnected = 0;
  constructor(
    readonly kind: string,
    readonly ctx: FakeContext,
  ) {
    ctx.nodes.push(this);
  }
  connect<T>(target: T): T {
    this.outputs.add(target);
    return target;
  }
  disconnect() {
    this.disconnected++;
    this.outputs.clear();
  }
}

class FakeGain extends FakeNode {
  readonly gain = new FakeParam(1);
}

class FakeSource extends FakeNode {
  buffer: unknown = null;
  loop = false;
  readonly playbackRate = new FakeParam(1);
  readonly frequency = new FakeParam(440);
  startedAt: number | null = null;
  stoppedAt: number | null = null;
  onended: (() => void) | null = null;
  start(time = 0) {
    this.startedAt = time;
  }
  stop(time = 0) {
    this.stoppedAt = time;
  }
}

export class FakeContext {
  state: 'suspended' | 'running' | 'closed' = 'suspended';
  currentTime = 0;
  /** When true, resume() leaves the context suspended (autoplay rules). */
  refuseResume = false;
  resumes = 0;
  suspends = 0;
  readonly nodes: FakeNode[] = [];
  readonly destination = new FakeNode('destination', this);

  resume() {
    this.resumes++;
    if (!this.refuseResume) this.state = 'running';
    return Promise.resolve();
  }
  suspend() {
    this.suspends++;
    this.state = 'suspended';
    return Promise.resolve();
  }
  close() {
    this.state = 'closed';
    return Promise.resolve();
  }
  createGain() {
    return new FakeGain('gain', this);
  }
  createBufferSource() {
    return new FakeSource('buffer', this);
  }
  createOscillator() {
    return new FakeSource('oscillator', this);
  }
  createBiquadFilter() {
    return Object.assign(new FakeNode('filter', this), { type: 'lowpass', Q: new FakeParam(1), frequency: new FakeParam(350) });
  }
  createDelay() {
    return Object.assign(new FakeNode('delay', this), { delayTime: new FakeParam(0) });
  }
  createBuffer(_channels: number, length: number, sampleRate: number) {
    const data = new Float32Array(length);
    return { length, sampleRate, getChannelData: () => data };
  }
  of(kind: string): any[] {
    return this.nodes.filter((n) => n.kind === kind);
  }
}

/** Timeouts and intervals on a clock the test moves. */
export class ManualTimers {
  now = 0;
  private nextId = 1;
  private readonly pending = new Map<number, { at: number; fn: () => void; every: number | null }>();
  setTimeout = (fn: () => void, ms: number) => this.add(fn, ms, null);
  clearTimeout = (id: unknown) => void this.pending.delete(id as number);
  setInterval = (fn: () => void, ms: number) => this.add(fn, ms, ms);
  clearInterval = (id: unknown) => void this.pending.delete(id as number);

  advance(ms: number): void {
    const end = this.now + ms;
    for (;;) {
      const due = [...this.pending.entries()].filter(([, t]) => t.at <= end).sort((a, b) => a[1].at - b[1].at)[0];
      if (!due) break;
      const [id, t] = due;
      this.now = t.at;
      if (t.every === null) this.pending.delete(id);
      else t.at += t.every;
      t.fn();
    }
    this.now = end;
  }

  private add(fn: () => void, ms: number, every: number | null): number {
    const id = this.nextId++;
    this.pending.set(id, { at: this.now + ms, fn, every });
    return id;
  }
}
