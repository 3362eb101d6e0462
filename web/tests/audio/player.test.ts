import { describe, expect, it } from 'vitest';
import { MusicPlayer, musicReason, type MusicConditions } from '../../src/audio/player';
import { Playlist, proceduralTrack, type MusicSource, type Track } from '../../src/audio/tracks';
import { FakeContext, ManualTimers } from '../support/fakeAudio';

interface Recorded extends MusicSource {
  log: string[];
}

function recordingTrack(id: string, made: Recorded[]): Track {
  return {
    id,
    title: id,
    create() {
      const log: string[] = [];
      const source: Recorded = {
        log,
        start: (t) => void log.push(`start ${t}`),
        stop: () => void log.push('stop'),
        dispose: () => void log.push('dispose'),
        onEnded: null,
      };
      made.push(source);
      return source;
    },
  };
}

function setup(initial: Partial<MusicConditions> = {}, ctx: FakeContext | null = new FakeContext()) {
  const timers = new ManualTimers();
  const made: Recorded[] = [];
  const player = new MusicPlayer({
    playlist: new Playlist([recordingTrack('a', made), recordingTrack('b', made)]),
    timers,
    createContext: () => ctx as unknown as AudioContext,
    initial,
  });
  const states: string[] = [];
  player.onState((s) => states.push(s));
  const master = () => ctx!.of('gain')[0].gain;
  const duck = () => ctx!.of('gain')[1].gain;
  return { player, timers, made, states, ctx: ctx!, master, duck };
}

describe('musicReason', () => {
  const all: MusicConditions = {
    hostAllows: true,
    musicOn: true,
    volume: 0.5,
    pageActive: true,
    hostSuspended: false,
    unlocked: true,
  };
  it.each([
    ['not-here', { hostAllows: false, musicOn: false, unlocked: false }],
    ['off', { musicOn: false, volume: 0 }],
    ['silent-volume', { volume: 0, pageActive: false }],
    ['silent-volume', { volume: Number.NaN }],
    ['hidden', { pageActive: false, hostSuspended: true }],
    ['suspended', { hostSuspended: true, unlocked: false }],
    ['waiting-for-tap', { unlocked: false }],
    ['playing', {}],
  ] as const)('%s for %o', (reason, patch) => {
    expect(musicReason({ ...all, ...patch })).toBe(reason);
  });
});

describe('MusicPlayer', () => {
  it('waits for a tap, then plays with a 2 s fade to volume × 0.8', () => {
    const { player, made, states, ctx, master } = setup({ volume: 0.5 });
    expect(player.reason).toBe('waiting-for-tap');
    expect(player.context).toBeNull();
    ctx.currentTime = 3;
    player.unlock();
    expect(player.state).toBe('playing');
    expect(states).toEqual(['playing']);
    expect(ctx.state).toBe('running');
    expect(made[0]!.log).toEqual(['start 3']);
    expect(master().plan).toEqual([
      { kind: 'set', value: 0, time: 3 },
      { kind: 'linear', value: 0.4, time: 5 },
    ]);
  });

  it('fades out over 1 s at volume 0 and is off at 1,060 ms; a raise while playing ramps in 0.15 s', () => {
    const { player, timers, made, states, ctx, master } = setup({ unlocked: true });
    player.set({ musicOn: true });
    master().value = 0.28;
    player.set({ volume: 0.9 });
    expect(master().plan.at(-1)).toEqual({ kind: 'linear', value: 0.9 * 0.8, time: 0.15 });
    player.set({ volume: 0 });
    expect(player.reason).toBe('silent-volume');
    expect(player.state).toBe('stopping');
    expect(master().plan.at(-1)).toEqual({ kind: 'linear', value: 0, time: 1 });
    timers.advance(1059);
    expect(player.state).toBe('stopping');
    timers.advance(1);
    expect(player.state).toBe('off');
    expect(states).toEqual(['playing', 'stopping', 'off']);
    expect(made[0]!.log).toEqual(['start 0', 'stop']);
    expect(ctx.state).toBe('suspended');
  });

  it('comes back from stopping with a 2 s fade-in and never halts', () => {
    const { player, timers, made, master, ctx } = setup({ unlocked: true });
    player.set({});
    ctx.currentTime = 10;
    player.set({ pageActive: false });
    timers.advance(500);
    ctx.currentTime = 10.5;
    player.set({ pageActive: true });
    expect(player.state).toBe('playing');
    expect(master().plan.at(-1)).toEqual({ kind: 'linear', value: 0.35 * 0.8, time: 12.5 });
    timers.advance(2000);
    expect(player.state).toBe('playing');
    expect(made[0]!.log).toEqual(['start 0', 'start 10.5']);
  });

  it('stops at once with an immediate change', () => {
    const { player, master, timers, states } = setup({ unlocked: true });
    player.set({});
    player.set({ pageActive: false }, { immediate: true });
    expect(player.state).toBe('off');
    expect(master().plan).toEqual([{ kind: 'set', value: 0, time: 0 }]);
    timers.advance(5000);
    expect(states).toEqual(['playing', 'off']);
  });

  it('ducks under a sound effect only while playing', () => {
    const { player, duck, ctx, timers } = setup({ unlocked: true, musicOn: false });
    player.unlock();
    player.duck();
    expect(duck().calls).toEqual([]);
    player.set({ musicOn: true });
    ctx.currentTime = 7;
    player.duck();
    expect(duck().plan).toEqual([
      { kind: 'set', value: 1, time: 7 },
      { kind: 'linear', value: 0.6, time: 7.04 },
      { kind: 'set', value: 0.6, time: 7.35 },
      { kind: 'linear', value: 1, time: 7.95 },
    ]);
    const before = duck().calls.length;
    player.set({ musicOn: false });
    player.duck();
    timers.advance(2000);
    player.duck();
    expect(duck().calls.length).toBe(before);
  });

  it('retries a context that will not resume every 500 ms, at most 6 times per kick', () => {
    const ctx = new FakeContext();
    ctx.refuseResume = true;
    const { player, timers } = setup({}, ctx);
    player.kick();
    const first = ctx.resumes;
    timers.advance(10_000);
    expect(ctx.resumes - first).toBe(6);
    player.kick();
    const second = ctx.resumes;
    timers.advance(1000);
    expect(ctx.resumes - second).toBe(2);
    ctx.refuseResume = false;
    timers.advance(500);
    expect(ctx.state).toBe('running');
    const settled = ctx.resumes;
    timers.advance(5000);
    expect(ctx.resumes).toBe(settled);
  });

  it('lets the context rest whenever nothing plays: made at a tap with the music off, paused, silenced', () => {
    const ctx = new FakeContext();
    ctx.state = 'running'; // a context made inside a gesture starts running
    const { player, timers } = setup({ musicOn: false }, ctx);
    player.unlock();
    expect(player.context).not.toBeNull();
    expect(ctx.state).toBe('suspended');

    player.set({ musicOn: true });
    expect(ctx.state).toBe('running');
    player.set({ musicOn: false });
    timers.advance(1060);
    expect(ctx.state).toBe('suspended');

    player.set({ musicOn: true });
    expect(ctx.state).toBe('running');
    player.set({ volume: 0 });
    timers.advance(1060);
    expect(ctx.state).toBe('suspended');
    player.set({ volume: 0.4 });
    expect(ctx.state).toBe('running');
    expect(ctx.suspends).toBe(3);
  });

  it('stays off without an audio context', () => {
    const { player } = setup({ unlocked: true }, null);
    player.set({ volume: 0.7 });
    player.kick();
    expect(player.reason).toBe('playing');
    expect(player.state).toBe('off');
  });

  it('moves to the next track when a source ends, and releases everything on dispose', () => {
    const { player, made, ctx, states } = setup({ unlocked: true });
    player.set({});
    made[0]!.onEnded!();
    expect(made.map((m) => m.log)).toEqual([['start 0', 'dispose'], ['start 0']]);
    player.dispose();
    expect(made[1]!.log).toEqual(['start 0', 'stop', 'dispose']);
    expect(ctx.state).toBe('closed');
    player.set({ musicOn: false });
    expect(states).toEqual(['playing', 'off']);
  });
});

describe('Playlist and the procedural track', () => {
  it('refuses an empty list and wraps around', () => {
    expect(() => new Playlist([])).toThrow('empty playlist');
    const list = new Playlist([proceduralTrack(3), proceduralTrack(4)]);
    expect(list.current.id).toBe('procedural-lofi');
    expect(list.current.title).toBe('Sorvane lofi (procedural)');
    const first = list.current;
    list.advance();
    expect(list.current).not.toBe(first);
    list.advance();
    expect(list.current).toBe(first);
  });
});
