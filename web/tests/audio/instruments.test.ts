import { describe, expect, it } from 'vitest';
import {
  BASS_ROOTS,
  KEYS_ROOTS,
  nearestRoot,
  renderBass,
  renderHat,
  renderKeys,
  renderKick,
  renderSnare,
  renderVinyl,
  SAMPLE_RATE,
  sampleFor,
} from '../../src/audio/instruments';

const peak = (s: Float32Array) => s.reduce((m, v) => Math.max(m, Math.abs(v)), 0);

describe('instrument samples', () => {
  it.each([
    ['keys 60', () => renderKeys(60), 4],
    ['keys 84', () => renderKeys(84), 4],
    ['bass 36', () => renderBass(36), 2.4],
    ['kick', renderKick, 0.42],
    ['snare', renderSnare, 0.3],
    ['hat', () => renderHat(false), 0.09],
    ['open hat', () => renderHat(true), 0.45],
    ['vinyl', renderVinyl, 7],
  ] as const)('%s: finite, audible, within ±1, faded where it ends', (_name, render, seconds) => {
    const s = render();
    expect(s.length).toBe(Math.round(seconds * SAMPLE_RATE));
    expect(s.every(Number.isFinite)).toBe(true);
    expect(peak(s)).toBeGreaterThan(0.02);
    expect(peak(s)).toBeLessThanOrEqual(1);
    // The vinyl loops, so it has no fades; every other sample starts and ends silent.
    if (_name !== 'vinyl') expect([Math.abs(s[0]!), Math.abs(s[s.length - 1]!)]).toEqual([0, 0]);
  });

  it('renders the same noise every time (seeded)', () => {
    expect(renderSnare()).toEqual(renderSnare());
    expect(renderHat(true)).not.toEqual(renderHat(false).slice(0, 1));
  });

  it('loops the vinyl without a seam: its start continues from the loop end', () => {
    const v = renderVinyl();
    // Across the wrap the step is no larger than the bed's ordinary steps.
    const steps = v.slice(1, 2000).map((x, i) => Math.abs(x - v[i]!));
    expect(Math.abs(v[0]! - v[v.length - 1]!)).toBeLessThanOrEqual(Math.max(...steps) + 1e-6);
  });

  it.each([
    ['keys', 60, 'keys60', 1],
    ['lead', 63, 'keys60', 2 ** (3 / 12)],
    ['keys', 57, 'keys54', 2 ** (3 / 12)], // a tie takes the lower root
    ['keys', 90, 'keys84', 2 ** (6 / 12)],
    ['bass', 40, 'bass42', 2 ** (-2 / 12)],
    ['bass', 33, 'bass30', 2 ** (3 / 12)],
    ['kick', undefined, 'kick', 1],
    ['ohat', undefined, 'ohat', 1],
  ] as const)('%s %s plays sample %s at rate %f', (instrument, midi, name, rate) => {
    const choice = sampleFor(instrument, midi);
    expect(choice.name).toBe(name);
    expect(choice.rate).toBeCloseTo(rate, 12);
  });

  it('picks the nearest root from each list', () => {
    expect(nearestRoot(KEYS_ROOTS, 45)).toBe(42);
    expect(nearestRoot(BASS_ROOTS, 39)).toBe(36);
  });
});
