import { describe, expect, it } from 'vitest';
import { LofiArranger } from '../../src/audio/arranger';
import { LofiRenderer } from '../../src/audio/renderer';
import { FakeContext, ManualTimers } from '../support/fakeAudio';

function setup(seed = 9) {
  const ctx = new FakeContext();
  ctx.state = 'running';
  const timers = new ManualTimers();
  const out = ctx.createGain();
  const renderer = new LofiRenderer(ctx as unknown as BaseAudioContext, out as unknown as AudioNode, { seed, timers });
  const bar = new LofiArranger(seed).next();
  /** Buffer voices with a start time, in order (the vinyl loop excluded). */
  const notes = () => ctx.of('buffer').filter((n) => !n.loop && n.startedAt !== null);
  return { ctx, timers, renderer, bar, notes };
}

describe('LofiRenderer', () => {
  it('keeps four seconds queued, one tick a second, starting 0.05 s after the start time', () => {
    const { ctx, timers, renderer, bar, notes } = setup();
    ctx.currentTime = 2;
    renderer.start(1);
    expect(renderer.isRunning).toBe(true);
    const vinyl = ctx.of('buffer').find((n) => n.loop)!;
    expect(vinyl.startedAt).toBeCloseTo(2.05, 12);
    const queuedUntil = () => Math.max(...notes().map((n) => n.startedAt));
    const barsAhead = Math.ceil(4 / bar.seconds);
    expect(queuedUntil()).toBeLessThan(2.05 + barsAhead * bar.seconds);
    expect(queuedUntil()).toBeGreaterThan(2 + 4 - bar.seconds);
    const before = notes().length;
    ctx.currentTime = 2.5;
    timers.advance(999);
    expect(notes().length).toBe(before);
    ctx.currentTime = 3;
    timers.advance(1);
    // Still within four seconds of now: at most one more bar.
    expect(queuedUntil()).toBeLessThan(3 + 4 + bar.seconds);
  });

  it('skips ahead after a stall instead of playing the missed bars in a burst', () => {
    const { ctx, timers, renderer, notes } = setup();
    renderer.start(0);
    const count = notes().length;
    ctx.currentTime = 60;
    timers.advance(1000);
    const late = notes().slice(count);
    expect(late.length).toBeGreaterThan(0);
    for (const n of late) expect(n.startedAt).toBeGreaterThanOrEqual(60);
    expect(Math.min(...late.map((n) => n.startedAt))).toBeLessThan(60.1);
  });

  it('fades sections across buses and lets retired buses go after 8 s', () => {
    const { ctx, timers, renderer, bar } = setup();
    renderer.start(0);
    const buses = () => ctx.of('gain').filter((g) => g.gain.calls[0]?.value === 0.0001);
    const first = buses()[0];
    expect(first.gain.calls.at(-1)).toEqual({ kind: 'linear', value: 1, time: 0.05 + 0.8 });
    // The intro has four bars: run on to the second section.
    for (let t = 1; buses().length < 2; t++) {
      ctx.currentTime = t;
      timers.advance(1000);
    }
    const second = buses()[1];
    const start = second.gain.calls.at(-1).time - 0.8;
    expect(start).toBeCloseTo(0.05 + 4 * bar.seconds, 9);
    expect(first.gain.calls.at(-1)).toEqual({ kind: 'target', value: 0, time: start, constant: 0.5 });
    expect(renderer.liveBuses).toBe(2);
    ctx.currentTime = start + 8;
    timers.advance(1000);
    expect(first.disconnected).toBeGreaterThan(0);
    expect(renderer.liveBuses).toBe(1);
  });

  it('stops every voice, and when restarted mid-section plays the next bar on a new bus', () => {
    const { ctx, timers, renderer } = setup();
    renderer.start(0);
    expect(renderer.activeVoices).toBeGreaterThan(0);
    const busCount = () => ctx.of('gain').filter((g) => g.gain.calls[0]?.value === 0.0001).length;
    expect(busCount()).toBe(1);
    renderer.stop();
    expect(renderer.activeVoices).toBe(0);
    expect(renderer.liveBuses).toBe(0);
    expect(ctx.of('buffer').every((n) => n.stoppedAt !== null)).toBe(true);
    ctx.currentTime = 1;
    timers.advance(5000);
    expect(busCount()).toBe(1);
    renderer.start(1);
    expect(busCount()).toBe(2);
    expect(renderer.isRunning).toBe(true);
  });

  it('releases held notes with the 0.12 s constant and disconnects ended voices', () => {
    const { ctx, renderer } = setup();
    renderer.start(0);
    const keys = ctx.of('buffer').find((n) => !n.loop && n.stoppedAt !== null)!;
    const gain = [...keys.outputs][0] as any;
    const release = gain.gain.calls.find((c: any) => c.kind === 'target');
    expect(release.constant).toBe(0.12);
    expect(keys.stoppedAt).toBeCloseTo(release.time + 0.72, 9);
    const voices = renderer.activeVoices;
    keys.onended();
    expect(renderer.activeVoices).toBe(voices - 1);
    expect(keys.disconnected).toBe(1);
  });

  it('renders each sample once and drops everything on dispose', () => {
    const { ctx, renderer } = setup();
    renderer.start(0);
    const buffers = new Set(ctx.of('buffer').map((n) => n.buffer));
    // Drums and a handful of roots, never one buffer per note.
    expect(buffers.size).toBeLessThan(16);
    renderer.dispose();
    expect(ctx.of('oscillator').every((o) => o.stoppedAt !== null)).toBe(true);
    renderer.start(0);
    expect(renderer.isRunning).toBe(false);
  });
});
