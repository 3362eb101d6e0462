import { describe, expect, it } from 'vitest';
import { readCustomCat, readCustomCats } from '../../../src/game/save/customCats';

const coat = { pattern: 'tabby', color: 'ginger', white: 'none', eyes: 'green' };
const own = (id: string, name = 'Tom') => ({ id, name, coat, createdAt: '2026-01-05T10:00:00.000Z' });

describe('readCustomCat', () => {
  it.each([
    ['valid', own('own-1'), { ok: true, cat: own('own-1') }],
    ['name sanitised', own('own-2', '  Tom\u200B  Kat\n'), { ok: true, cat: own('own-2', 'Tom Kat') }],
    ['name of only controls', own('own-1', '\u200B\u0007'), { ok: false, message: 'empty name' }],
    [
      'coat normalised',
      { ...own('own-1'), coat: { pattern: 'calico', color: 'white', white: 'lots', eyes: 'blue' } },
      { ok: true, cat: { ...own('own-1'), coat: { pattern: 'calico', color: 'black', white: 'none', eyes: 'blue' } } },
    ],
    ['coat with red eyes', { ...own('own-1'), coat: { ...coat, eyes: 'red' } }, { ok: false, message: 'bad coat' }],
    ['id own-0', own('own-0'), { ok: false, message: 'bad id' }],
    ['id own-07', own('own-07'), { ok: false, message: 'bad id' }],
    ['id own-100', own('own-100'), { ok: false, message: 'bad id' }],
  ])('%s', (_name, value, expected) => {
    expect(readCustomCat(value)).toEqual(expected);
  });
});

describe('readCustomCats', () => {
  it.each([
    ['absent', undefined, undefined],
    ['none valid is absent', [own('own-0')], undefined],
    ['distinct ids, first kept', [own('own-1', 'A'), own('own-1', 'B'), own('own-2')], ['own-1:A', 'own-2:Tom']],
    [
      'first eight valid',
      Array.from({ length: 10 }, (_, i) => own(`own-${i + 1}`)),
      Array.from({ length: 8 }, (_, i) => `own-${i + 1}:Tom`),
    ],
  ])('%s', (_name, value, expected) => {
    expect(readCustomCats(value)?.map((c) => `${c.id}:${c.name}`)).toEqual(expected);
  });
});
