import { describe, expect, it } from 'vitest';
import { emptyErrands, readErrands } from '../../../src/game/save/errands';

const out = (catId: string) => ({
  catId,
  place: 'park',
  startIso: '2026-01-05T10:00:00Z',
  dueFocus: 100,
  dueIso: '2026-01-05T12:00:00Z',
  seed: 7,
});
const ret = (n: number) => ({
  catId: 'smoke',
  place: 'park',
  souvenir: 'acorn',
  dup: false,
  beans: n,
  atIso: '2026-01-05T10:00:00Z',
  away: false,
});

describe('readErrands', () => {
  it.each([
    ['not an object', 5, undefined],
    ['empty object', {}, emptyErrands()],
  ])('%s', (_name, value, expected) => {
    expect(readErrands(value)).toEqual(expected);
  });

  it.each([
    ['cats a, a, b, c keep the first a and b', [out('a'), { ...out('a'), seed: 9 }, out('b'), out('c')], ['a', 'b'], [7, 7]],
    ['an invalid entry is skipped', [{ ...out('a'), seed: -1 }, out('b')], ['b'], [7]],
  ])('out: %s', (_name, list, cats, seeds) => {
    const got = readErrands({ out: list })!;
    expect(got.out.map((o) => o.catId)).toEqual(cats);
    expect(got.out.map((o) => o.seed)).toEqual(seeds);
  });

  it('keeps the last 24 unseen returns and drops bad found entries', () => {
    const got = readErrands({
      unseen: Array.from({ length: 30 }, (_, i) => ret(i)),
      found: {
        acorn: { at: '2026-01-05T10:00:00Z', by: 'smoke', n: 2 },
        cookie: { at: '2026-01-05T10:00:00Z', by: 'smoke', n: 0 },
      },
      nextAtFocus: 1.5,
      count: 3,
    })!;
    expect(got.unseen.map((r) => r.beans)).toEqual(Array.from({ length: 24 }, (_, i) => i + 6));
    expect(Object.keys(got.found)).toEqual(['acorn']);
    expect([got.nextAtFocus, got.count]).toEqual([0, 3]);
  });
});
