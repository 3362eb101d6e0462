import { describe, expect, it } from 'vitest';
import { PAGE_KEYS } from '../../src/core/pageStorage';
import { bumpDaily, dailyCount, normalizeStreamPrefs, StreamPrefsStore } from '../../src/stream/prefs';

const DEFAULTS = { enabled: false, channel: '', cap: 6, blockedWords: [], blockedUsers: [], stats: { day: '', count: 0 } };

describe('stream preferences', () => {
  it.each([
    [null, DEFAULTS],
    ['text', DEFAULTS],
    [[1, 2], DEFAULTS],
    [{ enabled: 'true', cap: Number.NaN }, DEFAULTS],
    [{ enabled: 1 }, DEFAULTS],
    [
      { enabled: true, channel: 'c'.repeat(90), cap: 0.4 },
      { ...DEFAULTS, enabled: true, channel: 'c'.repeat(80), cap: 1 },
    ],
    [
      { cap: 99, blockedWords: ['a', 3, null, 'w'.repeat(50)] },
      { ...DEFAULTS, cap: 12, blockedWords: ['a', 'w'.repeat(40)] },
    ],
    [
      { blockedUsers: Array.from({ length: 300 }, () => 'u') },
      { ...DEFAULTS, blockedUsers: Array.from({ length: 200 }, () => 'u') },
    ],
    [{ stats: { day: '2026-12-14-extra', count: 3.7 } }, { ...DEFAULTS, stats: { day: '2026-12-14', count: 3 } }],
    [{ stats: { day: 5, count: -2 } }, DEFAULTS],
  ])('%j reads as %j', (stored, expected) => {
    expect(normalizeStreamPrefs(stored)).toEqual(expected);
  });

  it('writes merge and normalise; unreadable JSON reads as empty', () => {
    const data = new Map<string, string>([[PAGE_KEYS.streamPrefs, '{not json']]);
    const storage = {
      getItem: (k: string) => data.get(k) ?? null,
      setItem: (k: string, v: string) => void data.set(k, v),
      removeItem: (k: string) => void data.delete(k),
    };
    const store = new StreamPrefsStore(storage);
    expect(store.read()).toEqual(DEFAULTS);
    store.write({ channel: 'cozy' });
    store.write({ cap: 50 });
    expect(JSON.parse(data.get(PAGE_KEYS.streamPrefs)!)).toEqual({ ...DEFAULTS, channel: 'cozy', cap: 12 });
  });

  it('keeps the choices in memory when storage refuses them', () => {
    const refusing = {
      getItem: () => null,
      setItem: () => {
        throw new Error('QuotaExceededError');
      },
      removeItem: () => {},
    };
    const store = new StreamPrefsStore(refusing);
    store.write({ enabled: true, channel: 'cozy' });
    expect(store.read()).toMatchObject({ enabled: true, channel: 'cozy' });
  });

  it('counts guests per local day', () => {
    const noon = new Date(2026, 11, 14, 12).getTime();
    const nextDay = new Date(2026, 11, 15, 0, 0, 1).getTime();
    expect(bumpDaily({ day: '', count: 0 }, noon)).toEqual({ day: '2026-12-14', count: 1 });
    expect(bumpDaily({ day: '2026-12-14', count: 4 }, noon)).toEqual({ day: '2026-12-14', count: 5 });
    expect(bumpDaily({ day: '2026-12-14', count: 4 }, nextDay)).toEqual({ day: '2026-12-15', count: 1 });
    expect([dailyCount({ day: '2026-12-14', count: 4 }, noon), dailyCount({ day: '2026-12-14', count: 4 }, nextDay)]).toEqual([
      4, 0,
    ]);
  });
});
