import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { renderSfx, SFX_IDLE_GRACE_MS, SFX_NAMES, SFX_RATE, SfxBank } from '../../src/audio/sfx';

describe('renderSfx', () => {
  const rendered = renderSfx();

  it.each([
    ['purr', 12127],
    ['clink', 9261],
    ['pop', 3087],
    ['coin', 11025],
    ['chime', 13671],
    ['bloop', 5733],
    ['levelup', 13230],
    ['nope', 5733],
  ] as const)('%s has %i samples, a 0.7 peak and a silent last sample', (name, count) => {
    const s = rendered[name];
    expect(s.length).toBe(count);
    let peak = 0;
    for (const v of s) peak = Math.max(peak, Math.abs(v));
    expect(peak).toBeCloseTo(0.7, 5);
    expect(Math.abs(s.at(-1) ?? 1)).toBe(0);
    expect(s.every((v) => Number.isFinite(v))).toBe(true);
  });

  it('draws the same noise on every render', () => {
    expect(Array.from(renderSfx().purr.slice(0, 64))).toEqual(Array.from(rendered.purr.slice(0, 64)));
  });
});

/** A page with a fake Web Audio context whose parts can be made to fail. */
function page(
  o: { noAudio?: boolean; failResume?: 'throw' | 'reject' | 'never'; failBuffer?: boolean; failStart?: boolean } = {},
) {
  const listeners = new Map<string, Set<(e: unknown) => void>>();
  const doc = Object.assign(new EventTarget(), { hidden: false }) as unknown as Document & { hidden: boolean };
  const started: string[] = [];
  const buffers: number[] = [];
  const master = { gain: { value: -1 }, connect: vi.fn() };
  const states: string[] = [];
  class FakeContext {
    state = 'running';
    destination = {};
    suspend() {
      this.state = 'suspended';
      states.push('suspend');
      return Promise.resolve();
    }
    createGain() {
      return master;
    }
    resume() {
      if (o.failResume === 'throw') throw new Error('no device');
      if (o.failResume === 'reject') return Promise.reject(new Error('no device'));
      if (o.failResume === 'never') return new Promise(() => {});
      this.state = 'running';
      states.push('resume');
      return Promise.resolve();
    }
    createBuffer(_ch: number, length: number) {
      if (o.failBuffer) throw new Error('no buffers');
      buffers.push(length);
      return { getChannelData: () => new Float32Array(length), length };
    }
    createBufferSource() {
      const src = {
        buffer: null as { length: number } | null,
        connect: vi.fn(),
        start: () => {
          if (o.failStart) throw new Error('start failed');
          started.push(String(src.buffer?.length));
        },
      };
      return src;
    }
  }
  const win = {
    document: doc,
    AudioContext: o.noAudio ? undefined : FakeContext,
    __sorvaneSfxTap: undefined as unknown,
    addEventListener: (type: string, fn: (e: unknown) => void) => {
      if (!listeners.has(type)) listeners.set(type, new Set());
      listeners.get(type)!.add(fn);
    },
    removeEventListener: (type: string, fn: (e: unknown) => void) => listeners.get(type)?.delete(fn),
  };
  let clock = 1000;
  const bank = new SfxBank({ win: win as never, now: () => clock });
  const tapped: string[] = [];
  const p = {
    bank,
    win,
    doc,
    master,
    started,
    buffers,
    tapped,
    listeners,
    states,
    context: () => (p.bank as unknown as { ctx: FakeContext | null }).ctx,
    tap() {
      win.__sorvaneSfxTap = (n: string) => tapped.push(n);
    },
    gesture(type = 'pointerdown') {
      for (const fn of [...(listeners.get(type) ?? [])]) fn({});
    },
    advance(ms: number) {
      clock += ms;
      vi.advanceTimersByTime(ms);
    },
  };
  return p;
}

describe('SfxBank', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('starts at volume 0.4, unmuted, and takes either setting alone', () => {
    const p = page();
    expect(p.bank.gain).toBe(0.4);
    p.bank.configure({ muted: true });
    expect(p.bank.gain).toBe(0);
    p.bank.configure({ volume: 2 });
    expect(p.bank.gain).toBe(0);
    p.bank.configure({ muted: false });
    expect(p.bank.gain).toBe(1);
    p.bank.configure({ volume: Number.NaN });
    expect(p.bank.gain).toBe(0);
  });

  it('creates no context before a gesture, yet the hook hears the sound', () => {
    const p = page();
    p.tap();
    p.bank.play('coin');
    expect(p.tapped).toEqual(['coin']);
    expect(p.bank.hasContext).toBe(false);
    expect(p.started).toEqual([]);
  });

  it('opens the context on the first gesture and removes both gesture listeners', () => {
    const p = page();
    p.gesture('keydown');
    expect(p.bank.hasContext).toBe(true);
    expect(p.master.gain.value).toBe(0.4);
    expect(p.listeners.get('pointerdown')?.size).toBe(0);
    expect(p.listeners.get('keydown')?.size).toBe(0);
  });

  it('drops a repeat within 120 ms, leaves other sounds alone, and plays again afterwards', () => {
    const p = page();
    p.tap();
    p.gesture();
    const played: string[] = [];
    p.bank.onPlay = (n) => played.push(n);
    p.bank.play('coin');
    p.advance(50);
    p.bank.play('pop');
    p.advance(50);
    p.bank.play('coin');
    p.advance(30);
    p.bank.play('coin');
    expect(p.tapped).toEqual(['coin', 'pop', 'coin']);
    expect(played).toEqual(['coin', 'pop', 'coin']);
    expect(p.started.length).toBe(3);
  });

  it.each([
    ['volume 0', (p: ReturnType<typeof page>) => p.bank.configure({ volume: 0 })],
    ['mute', (p: ReturnType<typeof page>) => p.bank.configure({ muted: true })],
    ['a suspended game', (p: ReturnType<typeof page>) => p.bank.setSuspended(true)],
    [
      'a hidden page',
      (p: ReturnType<typeof page>) => {
        p.doc.hidden = true;
        p.doc.dispatchEvent(new Event('visibilitychange'));
      },
    ],
  ])('with %s nothing plays and the retrigger clock stays put', (_label, silence) => {
    const p = page();
    p.tap();
    p.gesture();
    silence(p);
    expect(p.master.gain.value).toBe(0);
    p.bank.play('coin');
    expect(p.tapped).toEqual([]);
    expect(p.started).toEqual([]);
    // Sound back on at once: had the silent call advanced the clock, this would be dropped.
    p.bank.configure({ volume: 0.4, muted: false });
    p.bank.setSuspended(false);
    p.doc.hidden = false;
    p.doc.dispatchEvent(new Event('visibilitychange'));
    p.bank.play('coin');
    expect(p.tapped).toEqual(['coin']);
  });

  it('ignores a name outside the eight', () => {
    const p = page();
    p.tap();
    p.gesture();
    expect(() => p.bank.play('meow')).not.toThrow();
    expect(p.tapped).toEqual([]);
    expect(p.started).toEqual([]);
  });

  it('stays silent without a Web Audio class, still reporting to the hook', () => {
    const p = page({ noAudio: true });
    p.tap();
    p.gesture();
    p.bank.play('chime');
    expect(p.bank.hasContext).toBe(false);
    expect(p.tapped).toEqual(['chime']);
  });

  it.each(['throw', 'reject', 'never'] as const)('plays on when resume() does %s', async (failResume) => {
    const p = page({ failResume });
    p.gesture();
    p.advance(SFX_IDLE_GRACE_MS); // at rest: the next sound has to resume it
    expect(() => p.bank.play('purr')).not.toThrow();
    await Promise.resolve();
    expect(p.started).toEqual(['12127']);
  });

  it('never throws when buffers or sources fail, and caches a failed buffer as none', () => {
    const p = page({ failBuffer: true });
    p.gesture();
    const played: string[] = [];
    p.bank.onPlay = (n) => played.push(n);
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(() => p.bank.play('pop')).not.toThrow();
    p.advance(200);
    p.bank.play('pop');
    expect(console.warn).toHaveBeenCalledTimes(1);
    expect(played).toEqual([]);

    const q = page({ failStart: true });
    q.gesture();
    q.bank.onPlay = (n) => played.push(n);
    expect(() => q.bank.play('coin')).not.toThrow();
    expect(played).toEqual([]);
    vi.restoreAllMocks();
  });

  it('renders each buffer once', () => {
    const p = page();
    p.gesture();
    for (const name of SFX_NAMES) {
      p.bank.play(name);
      p.advance(200);
      p.bank.play(name);
    }
    expect(p.buffers).toEqual([12127, 9261, 3087, 11025, 13671, 5733, 13230, 5733]);
  });

  it('suspends the context a grace after the last sound ends and resumes it for the next', () => {
    const p = page();
    p.gesture();
    // Made at the gesture, running with nothing to play: it rests after the grace.
    p.advance(SFX_IDLE_GRACE_MS);
    expect(p.context()?.state).toBe('suspended');
    expect(p.states).toEqual(['suspend']);

    p.bank.play('chime');
    expect(p.states).toEqual(['suspend', 'resume']);
    p.advance(300);
    p.bank.play('pop'); // ends before the chime: the chime's end still counts
    const chimeMs = (13671 / SFX_RATE) * 1000;
    p.advance(chimeMs - 300 + SFX_IDLE_GRACE_MS - 1);
    expect(p.context()?.state).toBe('running');
    p.advance(1);
    expect(p.context()?.state).toBe('suspended');

    p.advance(60_000);
    p.bank.play('coin');
    expect(p.context()?.state).toBe('running');
    expect(p.started.length).toBe(3);
    p.advance(5000);
    expect(p.states).toEqual(['suspend', 'resume', 'suspend', 'resume', 'suspend']);
  });

  it('suspends even while a resume has not settled, so it cannot be left running', () => {
    const p = page({ failResume: 'never' });
    p.gesture();
    p.advance(SFX_IDLE_GRACE_MS);
    p.bank.play('pop');
    p.advance(5000);
    expect(p.states).toEqual(['suspend', 'suspend']);
  });
});
