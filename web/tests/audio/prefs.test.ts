import { describe, expect, it } from 'vitest';
import { forgetMusicPrefs, loadMusicPrefs } from '../../src/audio/prefs';
import { PAGE_KEYS } from '../../src/core/pageStorage';
import { MemoryStorage, refusingStorage } from '../game/persistence/support/fakes';

const MUSIC_PREFS_KEY = PAGE_KEYS.legacyMusic;

function memory(initial?: string): MemoryStorage {
  const storage = new MemoryStorage();
  if (initial !== undefined) storage.data.set(MUSIC_PREFS_KEY, initial);
  return storage;
}

describe('music prefs of older builds', () => {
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

  it('forgets the old copy and ignores a failing storage', () => {
    const store = memory('{"on":false,"volume":0.4}');
    forgetMusicPrefs(store);
    expect(store.data.has(MUSIC_PREFS_KEY)).toBe(false);
    const broken = refusingStorage();
    expect(() => forgetMusicPrefs(broken)).not.toThrow();
    expect(loadMusicPrefs(broken)).toBeNull();
  });
});
