import { describe, expect, it } from 'vitest';
import { loadMusicPrefs, MUSIC_PREFS_KEY, saveMusicPrefs } from '../../src/audio/prefs';

function memory(initial?: string) {
  const map = new Map<string, string>();
  if (initial !== undefined) map.set(MUSIC_PREFS_KEY, initial);
  return {
    map,
    getItem: (k: string) => map.get(k) ?? null,
    setItem: (k: string, v: string) => void map.set(k, v),
  };
}

describe('music prefs', () => {
  it.each([
    ['absent', undefined, null],
    ['not JSON', '{on:', null],
    ['not an object', '"yes"', null],
    ['on not a boolean', '{"on":"true","volume":0.5}', null],
    ['volume not a number', '{"on":true,"volume":"0.5"}', null],
    ['volume not finite', '{"on":true,"volume":null}', null],
    ['valid', '{"on":false,"volume":0.4}', { on: false, volume: 0.4 }],
    ['volume above 1', '{"on":true,"volume":3}', { on: true, volume: 1 }],
    ['volume below 0', '{"on":true,"volume":-2}', { on: true, volume: 0 }],
  ])('%s', (_name, stored, expected) => {
    expect(loadMusicPrefs(memory(stored))).toEqual(expected);
  });

  it('stores the volume to hundredths and ignores a failing storage', () => {
    const store = memory();
    saveMusicPrefs({ on: true, volume: 0.34567 }, store);
    expect(store.map.get(MUSIC_PREFS_KEY)).toBe('{"on":true,"volume":0.35}');
    const broken = {
      getItem: () => {
        throw new Error('blocked');
      },
      setItem: () => {
        throw new Error('quota');
      },
    };
    expect(() => saveMusicPrefs({ on: true, volume: 1 }, broken)).not.toThrow();
    expect(loadMusicPrefs(broken)).toBeNull();
  });
});
