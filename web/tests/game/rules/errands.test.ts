import { describe, expect, it, vi } from 'vitest';
import { fnv1a32, mulberry32, weightedPick } from '../../../src/game/rules/random';
import {
  errandCardLine,
  errandReturnToast,
  errandsHudLine,
  maxErrandsOut,
  recentSouvenirIds,
  returnFromErrand,
  stepErrands,
  takeErrandReturns,
} from '../../../src/game/rules/errands';
import { isoOf } from '../../../src/game/rules/time';
import type { SaveData } from '../../../src/game/save';
import { freshSave, makeEngine, T0, testSouvenirs } from './fixtures';

describe('seeded randomness', () => {
  it('matches the published vectors', () => {
    expect(fnv1a32('a')).toBe(0xe40c292c);
    expect(fnv1a32('')).toBe(0x811c9dc5);
    expect(fnv1a32('foobar')).toBe(0xbf9cf968);
    expect(mulberry32(1)()).toBe(0.6270739405881613);
  });

  it('weightedPick draws exactly one number and skips non-positive weights', () => {
    let draws = 0;
    const rng = () => {
      draws++;
      return 0.5;
    };
    expect(weightedPick(['a', 'b', 'c'], (x) => (x === 'a' ? -3 : 1), rng)).toBe('c');
    expect(draws).toBe(1);
    expect(weightedPick(['a'], () => 0, rng)).toBeNull();
    expect(weightedPick([], () => 1, rng)).toBeNull();
    expect(draws).toBe(1);
  });
});

function residents(save: SaveData, ids: string[]) {
  for (const id of ids)
    save.cats[id] = { status: 'resident', visits: 3, bond: 0, outfit: {}, name: id[0]!.toUpperCase() + id.slice(1) };
}

/** A save whose errand check is due now, with the streak long enough. */
function dueSave(createdAt: string, cats = ['mochi', 'marmalade', 'smoke']): SaveData {
  const save = freshSave();
  save.createdAt = createdAt;
  residents(save, cats);
  save.lifetime.focusSeconds = 5000;
  save.brewStreak = { seconds: 2000, lastActiveIso: isoOf(T0), gifts: 0 };
  save.errands = { out: [], nextAtFocus: 5000, count: 0, found: {}, unseen: [] };
  return save;
}

/** The first creation time (of a fixed series) whose due check sends a cat out. */
function departingCreatedAt(): string {
  for (let i = 0; i < 200; i++) {
    const createdAt = isoOf(T0 - i * 1000);
    const probe = dueSave(createdAt);
    if (stepErrands(probe, T0, { focusing: true, live: true, catalogue: testSouvenirs }).departed.length > 0) return createdAt;
  }
  throw new Error('no departure in the series');
}

describe('errand steps', () => {
  it.each([
    [0, 0],
    [1, 0],
    [2, 1],
    [4, 1],
    [5, 2],
    [9, 2],
  ])('maxErrandsOut(%s) = %s', (n, want) => {
    expect(maxErrandsOut(n)).toBe(want);
  });

  it('one resident never creates the errands state; two plan the first check 900 seconds on', () => {
    const save = freshSave();
    save.lifetime.focusSeconds = 4000;
    save.brewStreak = { seconds: 1200, lastActiveIso: isoOf(T0), gifts: 0 };
    stepErrands(save, T0, { focusing: true, live: true, catalogue: testSouvenirs });
    expect(save.errands).toBeUndefined();
    residents(save, ['smoke']);
    stepErrands(save, T0, { focusing: true, live: true, catalogue: testSouvenirs });
    expect(save.errands?.nextAtFocus).toBe(4900);
  });

  it('two engines over the same save choose the same cat, place and length', () => {
    const createdAt = departingCreatedAt();
    const runs = [0, 1].map(() => {
      const { engine, log } = makeEngine(dueSave(createdAt), { presence: () => ['marmalade', 'smoke'] });
      engine.runErrands(T0, true);
      return { out: engine.save.errands!.out, next: engine.save.errands!.nextAtFocus, events: log.map((l) => l.name) };
    });
    expect(runs[0]!.out).toHaveLength(1);
    expect(runs[1]).toEqual(runs[0]);
    const errand = runs[0]!.out[0]!;
    expect(['marmalade', 'smoke']).toContain(errand.catId); // the regular (mochi here: first in order at equal bond) stays home
    expect(errand.dueFocus - 5000).toBeGreaterThanOrEqual(1800);
    expect(errand.dueFocus - 5000).toBeLessThanOrEqual(3600);
    expect(Date.parse(errand.dueIso) - T0).toBe((errand.dueFocus - 5000) * 1000 + 1_800_000);
    expect(runs[0]!.events).toEqual(['errand']);
  });

  it("hands listeners the errand's live record read-only", () => {
    const { engine } = makeEngine(dueSave(departingCreatedAt()), { presence: () => ['marmalade', 'smoke'] });
    const failed = vi.spyOn(console, 'error').mockImplementation(() => {});
    engine.on('errand', ({ departed }) => {
      // @ts-expect-error the departure is the save's own record
      departed[0]!.dueFocus = 0;
    });
    engine.runErrands(T0, true);
    expect(failed).toHaveBeenCalledWith('[game] errand handler failed', expect.any(TypeError));
    expect(engine.save.errands!.out[0]!.dueFocus).toBeGreaterThan(5000);
    failed.mockRestore();
  });

  it('plans the next check 900 to 1800 focus seconds on, whether a cat left or not', () => {
    const outcomes = new Set<boolean>();
    for (let i = 0; i < 40; i++) {
      const save = dueSave(isoOf(T0 - i * 1000));
      const step = stepErrands(save, T0, { focusing: true, live: true, keepHome: ['mochi'], catalogue: testSouvenirs });
      outcomes.add(step.departed.length > 0);
      expect(save.errands!.nextAtFocus - 5000).toSatisfy((gap: number) => gap >= 900 && gap <= 1800);
    }
    expect(outcomes).toEqual(new Set([true, false]));
  });

  it('prefers a cat present in the room; never sends the kept-home or an away cat', () => {
    const createdAt = departingCreatedAt();
    for (const present of [['smoke'], ['marmalade']]) {
      const save = dueSave(createdAt, ['mochi', 'marmalade', 'smoke', 'biscuit']);
      save.cafe.away = ['biscuit'];
      stepErrands(save, T0, { focusing: true, live: true, present, keepHome: ['mochi'], catalogue: testSouvenirs });
      expect(save.errands!.out.map((e) => e.catId)).toEqual(present);
    }
  });

  it('returns by focus or by the wall clock; returns during a resume are away', () => {
    const save = freshSave();
    residents(save, ['smoke', 'marmalade']);
    const start = T0;
    const errand = {
      catId: 'smoke',
      place: 'library',
      startIso: isoOf(start),
      dueFocus: 12_000,
      dueIso: isoOf(start + 3_800_000),
      seed: 7,
    };
    save.errands = { out: [errand], nextAtFocus: 99_999, count: 1, found: {}, unseen: [] };
    save.lifetime.focusSeconds = 11_999;
    expect(stepErrands(save, start + 3_799_000, { focusing: false, live: false, catalogue: testSouvenirs }).returned).toEqual([]);
    const back = stepErrands(save, start + 3_800_000, { focusing: false, live: false, catalogue: testSouvenirs }).returned;
    expect(back).toEqual([
      {
        catId: 'smoke',
        place: 'library',
        souvenir: 'bookmark',
        dup: false,
        beans: 0,
        atIso: isoOf(start + 3_800_000),
        away: true,
      },
    ]);
    save.errands.out = [{ ...errand }];
    save.lifetime.focusSeconds = 12_000;
    const dup = stepErrands(save, start, { focusing: true, live: true, catalogue: testSouvenirs }).returned[0]!;
    expect(dup).toMatchObject({ dup: true, beans: 8, away: false });
    expect(save.errands.found.bookmark!.n).toBe(2);
    expect(save.beans).toBe(8);
    expect(save.transactions.entries.at(-1)).toMatchObject({ kind: 'gift', amount: 8, label: 'Spare bookmark from Smoke' });
  });

  it('an unparseable or far-future due time makes the errand due at once', () => {
    for (const dueIso of ['bad', isoOf(T0 + 4 * 3_600_000)]) {
      const save = freshSave();
      save.errands = {
        out: [{ catId: 'smoke', place: 'park', startIso: isoOf(T0), dueFocus: 1e9, dueIso, seed: 1 }],
        nextAtFocus: 0,
        count: 1,
        found: {},
        unseen: [],
      };
      expect(stepErrands(save, T0, { focusing: false, live: true, catalogue: testSouvenirs }).returned).toHaveLength(1);
    }
  });

  it('keeps the newest 24 unseen returns; takeErrandReturns empties or filters', () => {
    const save = freshSave();
    for (let i = 0; i < 30; i++) {
      returnFromErrand(
        save,
        { catId: i % 2 ? 'smoke' : 'marmalade', place: 'park', startIso: '', dueFocus: 0, dueIso: '', seed: i },
        T0 + i,
        true,
        testSouvenirs,
      );
    }
    expect(save.errands!.unseen).toHaveLength(24);
    expect(save.errands!.unseen[0]!.atIso).toBe(isoOf(T0 + 6));
    expect(takeErrandReturns(save, (r) => r.catId === 'smoke')).toHaveLength(12);
    expect(takeErrandReturns(save)).toHaveLength(12);
    expect(takeErrandReturns(save)).toEqual([]);
  });

  it('a place whose only souvenirs are out of season still gives one', () => {
    const catalogue = {
      places: [{ id: 'night_market', name: 'the night market', doing: 'is at the night market' }],
      souvenirs: [
        ...testSouvenirs.souvenirs,
        { id: 'snow_globe', name: 'Snow globe', place: 'night_market', line: '{cat}', season: 'winter' },
      ],
    };
    const save = freshSave();
    const back = returnFromErrand(
      save,
      { catId: 'smoke', place: 'night_market', startIso: '', dueFocus: 0, dueIso: '', seed: 3 },
      T0,
      true,
      catalogue,
    );
    expect(back.souvenir).toBe('fish_bone');
  });
});

describe('errand texts', () => {
  it('card, HUD line, toast and shelf order', () => {
    const save = freshSave();
    save.errands = {
      out: [{ catId: 'smoke', place: 'fish_market', startIso: isoOf(T0), dueFocus: 1, dueIso: isoOf(T0), seed: 1 }],
      nextAtFocus: 0,
      count: 1,
      found: {
        acorn: { at: isoOf(T0), by: 'smoke', n: 1 },
        bookmark: { at: isoOf(T0), by: 'smoke', n: 1 },
        fish_bone: { at: 'bad', by: 'x', n: 1 },
      },
      unseen: [],
    };
    save.cats.smoke = { status: 'resident', visits: 2, bond: 0, outfit: {}, name: 'Smoke' };
    expect(errandCardLine(save, 'smoke', testSouvenirs)).toBe('At the fish market ·\u00a0back soon');
    expect(errandCardLine(save, 'mochi', testSouvenirs)).toBeNull();
    expect(errandsHudLine(save, (id) => id, testSouvenirs)).toBe('Smoke is at the fish market ·\u00a0back soon');
    const spare = errandReturnToast(
      { catId: 'smoke', place: 'park', souvenir: 'acorn', dup: true, beans: 8, atIso: '', away: false },
      '  ',
      testSouvenirs,
    );
    expect(spare).toEqual({
      head: 'Back from the park',
      title: 'Acorn (a spare)',
      blurb: 'A cat found another one. The spare is worth 8 beans.',
    });
    const fresh = errandReturnToast(
      { catId: 'smoke', place: 'park', souvenir: 'acorn', dup: false, beans: 0, atIso: '', away: false },
      'Smoke',
      testSouvenirs,
    );
    expect(fresh.blurb).toBe('Smoke brought back an acorn.');
    // Same time: the later catalogue position first; a bad time is left out.
    expect(recentSouvenirIds(save, 3, testSouvenirs)).toEqual(['acorn', 'bookmark']);
  });
});
