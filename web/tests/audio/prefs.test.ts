import { describe, expect, it } from 'vitest';
import { loadMusicPrefs, saveMusicPrefs } from '../../src/audio/prefs';
import { PAGE_KEYS } from '../../src/core/pageStorage';
import { MemoryStorage, refusingStorage } from '../game/persistence/support/fakes';

const MUSIC_PREFS_KEY = PAGE_KEYS.music;

function memory(initial?: string): MemoryStorage {
  const storage = new MemoryStorage();
  if (initial !== undefined) storage.data.set(MUSIC_PREFS_KEY, initial);
  return storage;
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

  it('stores the choice with the volume to hundredths, and a failing storage is no error', () => {
    const store = memory();
    saveMusicPrefs({ on: false, volume: 0.456 }, store);
    expect(store.data.get(MUSIC_PREFS_KEY)).toBe('{"on":false,"volume":0.46}');
    expect(loadMusicPrefs(store)).toEqual({ on: false, volume: 0.46 });
    const broken = refusingStorage();
    expect(() => saveMusicPrefs({ on: true, volume: 0.5 }, broken)).not.toThrow();
    expect(loadMusicPrefs(broken)).toBeNull();
  });
});
