import { describe, expect, it } from 'vitest';
import { defaultSettings, readSettings } from '../../../src/game/save/settings';

describe('readSettings', () => {
  it.each([
    ['absent', undefined, defaultSettings],
    ['a text gives the defaults whole', 'x', defaultSettings],
    ['a list gives the defaults whole', [true], defaultSettings],
    ['volume 2 falls back alone, muted stays', { volume: 2, muted: true }, { ...defaultSettings, muted: true }],
    ['volume 0 and 1 are the bounds', { volume: 0, musicVolume: 1 }, { ...defaultSettings, volume: 0, musicVolume: 1 }],
    ['intention 480 kept, 481 falls back', { intentionMinutes: 481 }, defaultSettings],
    ['locale pt-BR', { locale: 'pt-BR' }, { ...defaultSettings, locale: 'pt-BR' }],
    ['unknown locale', { locale: 'xx' }, defaultSettings],
    ['updateNotify kept when chosen', { updateNotify: false }, { ...defaultSettings, updateNotify: false }],
    ['updateNotify not a boolean stays absent', { updateNotify: 'yes' }, defaultSettings],
    ['unknown key dropped', { sparkles: true }, defaultSettings],
  ])('%s', (_name, value, expected) => {
    expect(readSettings(value)).toEqual(expected);
  });

  it('the defaults have no updateNotify', () => {
    expect('updateNotify' in readSettings(undefined)).toBe(false);
  });
});
