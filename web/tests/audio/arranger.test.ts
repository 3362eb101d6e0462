import { describe, expect, it } from 'vitest';
import { KEYS, LofiArranger, type Bar } from '../../src/audio/arranger';
import { arrangerDraw, fmix32, lcg } from '../../src/audio/random';

const SEEDS = Array.from({ length: 40 }, (_, i) => i * 7919 + 1);

function bars(seed: number, count: number): Bar[] {
  const a = new LofiArranger(seed);
  return Array.from({ length: count }, () => a.next());
}

/** The first bar of each section, in order. */
function sectionStarts(list: Bar[]): Bar[] {
  return list.filter((b) => b.barInSection === 0);
}

describe('music random source', () => {
  it('steps the 32-bit generator and finalises seeds', () => {
    // s1 = 1 × 1,664,525 + 1,013,904,223; a zero seed starts from 1 as well.
    expect(lcg(1)()).toBe(1015568748 / 2 ** 32);
    expect(lcg(0)()).toBe(lcg(1)());
    expect(fmix32(0)).toBe(0);
    expect(fmix32(1)).toBe(0x514e28b7);
    expect(arrangerDraw(5)()).toBe(lcg(fmix32(5 ^ 0x9e3779b9))());
  });
});

describe('LofiArranger', () => {
  it('keeps its draw order: the plan of seed 1 stays the same', () => {
    const list = bars(1, 64);
    expect(list[0]!.bpm).toBe(74);
    expect(sectionStarts(list).map((b) => [b.kind, b.key])).toEqual([
      ['intro', 8],
      ['groove', 8],
      ['melody', 0],
      ['melody', 0],
      ['melody', 2],
      ['groove', 2],
      ['groove', 5],
      ['groove', 5],
      ['melody', 3],
    ]);
  });

  it('writes the same bars for the same seed and different ones for another', () => {
    for (const seed of SEEDS.slice(0, 10)) expect(bars(seed, 60)).toEqual(bars(seed, 60));
    expect(bars(1, 20)).not.toEqual(bars(2, 20));
  });

  it.each(SEEDS)('seed %i: opens with a 4-bar intro without drums, bass from its third bar', (seed) => {
    const list = bars(seed, 4);
    expect(list.map((b) => [b.kind, b.barInSection, b.barsInSection])).toEqual([0, 1, 2, 3].map((a) => ['intro', a, 4]));
    const has = (b: Bar, instrument: string) => b.events.some((e) => e.instrument === instrument);
    expect(list.map((b) => has(b, 'bass'))).toEqual([false, false, true, true]);
    for (const b of list) expect(b.events.every((e) => e.instrument === 'keys' || e.instrument === 'bass')).toBe(true);
    expect(list[0]!.bpm).toBeGreaterThanOrEqual(70);
    expect(list[0]!.bpm).toBeLessThanOrEqual(80);
    expect(list[0]!.seconds).toBeCloseTo((60 / list[0]!.bpm) * 4, 12);
  });

  it('never breaks right after the intro, always plays a melody after a break, and sizes sections by kind', () => {
    let breaks = 0;
    for (const seed of SEEDS) {
      const starts = sectionStarts(bars(seed, 400));
      expect(starts[1]!.kind).not.toBe('break');
      starts.forEach((s, i) => {
        expect(s.barsInSection).toBe(s.kind === 'intro' || s.kind === 'break' ? 4 : 8);
        if (i > 0 && starts[i - 1]!.kind === 'break') expect(s.kind).toBe('melody');
        if (i > 0) expect(s.kind).not.toBe('intro');
      });
      breaks += starts.filter((s) => s.kind === 'break').length;
    }
    expect(breaks).toBeGreaterThan(0);
  });

  it('changes key at sections 2, 4, 6 … and always to a different key', () => {
    for (const seed of SEEDS) {
      const starts = sectionStarts(bars(seed, 400));
      for (let i = 1; i < starts.length; i++) {
        if (i >= 2 && i % 2 === 0) expect(starts[i]!.key, `section ${i}`).not.toBe(starts[i - 1]!.key);
        else expect(starts[i]!.key, `section ${i}`).toBe(starts[i - 1]!.key);
        expect(KEYS).toContain(starts[i]!.key);
      }
    }
  });

  it('plays the lead only in melody sections, never in their last bar, inside 66..84', () => {
    let leads = 0;
    for (const seed of SEEDS) {
      for (const b of bars(seed, 200)) {
        const lead = b.events.filter((e) => e.instrument === 'lead');
        if (b.kind !== 'melody' || b.barInSection === b.barsInSection - 1) expect(lead).toEqual([]);
        for (const e of lead) {
          expect(e.midi).toBeGreaterThanOrEqual(66);
          expect(e.midi).toBeLessThanOrEqual(84);
        }
        leads += lead.length;
      }
    }
    expect(leads).toBeGreaterThan(0);
  });

  it('keeps events sorted, inside the bar, and the filter on its path per section kind', () => {
    for (const seed of SEEDS.slice(0, 10)) {
      for (const b of bars(seed, 120)) {
        const times = b.events.map((e) => e.at);
        expect(times).toEqual([...times].sort((x, y) => x - y));
        // A strum may lean half a beat ahead; nothing starts after the bar.
        expect(Math.min(...times)).toBeGreaterThan(-b.beat / 2 - 0.01);
        expect(Math.max(...times)).toBeLessThan(b.seconds);
        for (const e of b.events) expect(e.vel).toBeGreaterThan(0);
        const last = b.barInSection === b.barsInSection - 1;
        if (b.kind === 'break') expect(b.cutoff).toEqual({ from: 1800, to: 1800 });
        else if (b.kind === 'intro') expect(b.cutoff.to).toBe(last ? 950 : 1800 + (2000 * (b.barInSection + 1)) / 4);
        else if (last) expect(b.cutoff).toEqual({ from: 3800, to: 950 });
        else if (b.barInSection === 0) expect(b.cutoff).toEqual({ from: 950, to: 3800 });
        else expect(b.cutoff).toEqual({ from: 3800, to: 3800 });
      }
    }
  });

  it('plays a break as kicks and two soft snares only, and cuts the last bar of a section short', () => {
    let seen = 0;
    for (const seed of SEEDS) {
      for (const b of bars(seed, 300).filter((x) => x.kind === 'break')) {
        seen++;
        const drums = b.events.filter((e) => !['keys', 'bass'].includes(e.instrument));
        expect(new Set(drums.map((e) => e.instrument))).toEqual(new Set(['kick', 'snare']));
        for (const s of drums.filter((e) => e.instrument === 'snare')) expect(s.vel).toBe(0.3);
        if (b.barInSection === 3) {
          // 8 or 12 steps: nothing after the third beat's end.
          for (const e of drums) expect(e.at).toBeLessThan(b.beat * 3 + 0.05);
        }
      }
    }
    expect(seen).toBeGreaterThan(0);
  });
});
