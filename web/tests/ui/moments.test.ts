import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  catRewardToast,
  createMomentQueue,
  isFirstPurchase,
  pickRewardCues,
  RewardCueGate,
  visitRewardKind,
} from '../../src/ui/moments';

function clockQueue(canShow = () => true) {
  let t = 0;
  const timers: { at: number; fn: () => void }[] = [];
  const shown: string[] = [];
  const q = createMomentQueue({
    canShow: () => canShow(),
    now: () => t,
    setTimer: (fn, ms) => {
      const timer = { at: t + ms, fn };
      timers.push(timer);
      return timer;
    },
    clearTimer: (x) => timers.splice(timers.indexOf(x as never), 1),
  });
  const advance = (ms: number) => {
    const end = t + ms;
    for (;;) {
      timers.sort((a, b) => a.at - b.at);
      const next = timers[0];
      if (!next || next.at > end) break;
      timers.shift();
      t = next.at;
      next.fn();
    }
    t = end;
  };
  const push = (key: string, ms?: number) => q.push({ key, ms, show: () => shown.push(`${key}@${t}`) });
  return { q, push, advance, shown, timers };
}

describe('MomentQueue', () => {
  afterEach(() => vi.restoreAllMocks());

  it('spaces moments by their slot plus the gap', () => {
    const { push, advance, shown } = clockQueue();
    push('a');
    push('b');
    push('c');
    advance(20_000);
    expect(shown).toEqual(['a@0', 'b@7200', 'c@14400']);
    const short = clockQueue();
    short.push('x', 4000);
    short.push('y');
    short.advance(10_000);
    expect(short.shown).toEqual(['x@0', 'y@5200']);
  });

  it('refuses a waiting key but queues it again once shown', () => {
    const { q, push, advance, shown } = clockQueue();
    push('a');
    push('b');
    push('b');
    expect(q.pending()).toBe(1);
    advance(7200);
    push('b');
    advance(7200);
    expect(shown).toEqual(['a@0', 'b@7200', 'b@14400']);
  });

  it('keeps at most six waiting, dropping the oldest', () => {
    const { q, push, advance, shown } = clockQueue();
    push('first');
    for (let i = 1; i <= 7; i++) push(`m${i}`);
    expect(q.pending()).toBe(6);
    advance(100_000);
    expect(shown.map((s) => s.split('@')[0])).toEqual(['first', 'm2', 'm3', 'm4', 'm5', 'm6', 'm7']);
  });

  it('waits without a timer while it may not show, and a poke shows it', () => {
    let may = false;
    const { q, push, advance, shown, timers } = clockQueue(() => may);
    push('a');
    advance(10_000);
    expect(shown).toEqual([]);
    expect(timers).toHaveLength(0);
    may = true;
    q.poke();
    expect(shown).toEqual(['a@10000']);
  });

  it('logs a failing toast and keeps going', () => {
    const err = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { q, advance, shown } = clockQueue();
    q.push({
      key: 'bad',
      show: () => {
        throw new Error('x');
      },
    });
    q.push({ key: 'good', show: () => shown.push('good') });
    advance(7200);
    expect(err).toHaveBeenCalledWith('[moments] toast failed', expect.any(Error));
    expect(shown).toEqual(['good']);
  });
});

describe('reward cues', () => {
  const on = { suspended: false, muted: false, phone: false };
  it('a lower tier within the window is dropped, later it sounds', () => {
    const gate = new RewardCueGate();
    expect(pickRewardCues('movedIn', on, gate, 0).cues.map((c) => c.name)).toEqual(['chime', 'purr', 'chime']);
    expect(pickRewardCues('place', on, gate, 1000).cues).toEqual([]);
    expect(pickRewardCues('place', on, gate, 1800).cues).toEqual([{ name: 'pop', delayMs: 0 }]);
    expect(pickRewardCues('grew', on, gate, 1801).cues).toEqual([{ name: 'chime', delayMs: 0 }]);
  });
  it('muted on a phone: no sound, no buzz, but the gate is claimed', () => {
    const gate = new RewardCueGate();
    expect(pickRewardCues('newCat', { suspended: false, muted: true, phone: true }, gate, 0)).toEqual({
      cues: [],
      vibrate: null,
    });
    expect(gate.lastTier).toBe(4);
    expect(pickRewardCues('newCat', { ...on, phone: true }, gate, 10).vibrate).toEqual([12, 70, 18]);
  });
  it('suspended leaves the gate alone', () => {
    const gate = new RewardCueGate();
    pickRewardCues('movedIn', { ...on, suspended: true }, gate, 0);
    expect(gate.lastTier).toBe(0);
  });
});

describe('moment texts', () => {
  it('cat toasts trim the name and fall back to "A cat"', () => {
    expect(catRewardToast('movedIn', ' Mochi ')).toEqual({
      head: 'Moving in',
      title: 'Mochi',
      blurb: 'Mochi decided to stay. The café is home now.',
    });
    expect(catRewardToast('newCat', '  ').title).toBe('A cat');
  });
  it.each([
    [{ reason: 'offline', isNew: true, becameResident: true }, null],
    [{ reason: 'roll', isNew: true, becameResident: true }, 'movedIn'],
    [{ reason: 'roll', isNew: true }, 'newCat'],
    [{ reason: 'roll' }, null],
  ])('visit %j', (v, want) => expect(visitRewardKind(v)).toBe(want));
  it('first purchase is a count total of exactly one', () => {
    expect(isFirstPurchase({ rug: 1 })).toBe(true);
    expect(isFirstPurchase({ rug: 1, lamp: 1 })).toBe(false);
    expect(isFirstPurchase({})).toBe(false);
  });
});
