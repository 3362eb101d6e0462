import { describe, expect, it } from 'vitest';
import {
  gazetteData,
  gazetteEdition,
  gazetteIssue,
  gazetteNudgeDue,
  markGazetteNudged,
  markGazetteSeen,
  rollGazetteWeeks,
  weekWindow,
} from '../../../src/game/rules/gazette';
import { newSave, type SaveData } from '../../../src/game/save';
import { isoOf } from '../../../src/game/rules/time';

// Dates from local parts: 7 Jan 2026 is a Wednesday.
const at = (d: number, h = 12, m = 1) => new Date(2026, m - 1, d, h).getTime();
const WED = at(7);
const order = ['mochi', 'latte', 'boots', 'pepper'];
const src = {
  nameOf: (id: string) => id[0]!.toUpperCase() + id.slice(1),
  order,
  souvenirName: (id: string) => id.replace(/_/g, ' '),
};

function cafe(created = WED): SaveData {
  const save = newSave(created);
  save.cats.mochi = { status: 'resident', visits: 1, bond: 0, outfit: {}, name: 'Mochi' };
  return save;
}

function focus(save: SaveData, ms: number, seconds: number, beans = 10): void {
  save.transactions.hourly.push({ hourIso: isoOf(ms), beans, focusSeconds: seconds });
}

describe('gazette weeks and editions', () => {
  it('keys weeks by their Monday and numbers issues from the week the café opened', () => {
    expect(weekWindow(WED)).toMatchObject({ key: '2026-01-05', startMs: at(5, 0), endMs: at(12, 0) });
    expect(weekWindow(at(4, 23))).toMatchObject({ key: '2025-12-29' });
    expect(gazetteEdition(WED, at(9))).toMatchObject({ edition: 'early', week: { key: '2026-01-05' } });
    expect(gazetteEdition(WED, at(12, 0))).toMatchObject({ edition: 'weekly', week: { key: '2026-01-05' } });
    expect(gazetteIssue(WED, weekWindow(at(12)))).toBe(2);
    expect(gazetteIssue(WED, weekWindow(at(5)))).toBe(1);
    expect(gazetteIssue(Number.NaN, weekWindow(at(20)))).toBe(1);
    expect(gazetteIssue(at(20), weekWindow(at(5)))).toBe(1);
  });

  it('rolls the snapshots once per week: last week becomes prev, a gap relabels, a clock set back drops prev', () => {
    const save = cafe();
    expect(rollGazetteWeeks(save, WED)).toBe(true);
    expect(rollGazetteWeeks(save, at(9))).toBe(false);
    save.cats.latte = { status: 'resident', visits: 3, bond: 2, outfit: {}, name: 'Latte' };
    expect(rollGazetteWeeks(save, at(13))).toBe(true);
    expect(save.gazette).toMatchObject({
      prev: { week: '2026-01-05', residents: ['mochi'] },
      cur: { week: '2026-01-12', visits: { latte: 3 } },
    });
    rollGazetteWeeks(save, at(30));
    expect(save.gazette).toMatchObject({
      prev: { week: '2026-01-19', residents: ['mochi', 'latte'] },
      cur: { week: '2026-01-26' },
    });
    rollGazetteWeeks(save, at(8));
    expect(save.gazette?.prev).toBeUndefined();
    expect(save.gazette?.cur?.week).toBe('2026-01-05');
  });

  it('nudges once a week for a weekly paper not yet seen, never for an early edition', () => {
    const save = cafe();
    expect(gazetteNudgeDue(save, at(9))).toBe(false);
    expect(gazetteNudgeDue(save, at(13))).toBe(true);
    markGazetteNudged(save, at(13));
    expect(gazetteNudgeDue(save, at(14))).toBe(false);
    expect(gazetteNudgeDue(save, at(20))).toBe(true);
    markGazetteSeen(save, '2026-01-12');
    markGazetteSeen(save, '2026-01-05');
    expect(save.gazette?.seen).toBe('2026-01-12');
    expect(gazetteNudgeDue(save, at(21))).toBe(false);
  });
});

describe('gazette data', () => {
  it('an early edition counts the week so far; next Monday the paper covers last week', () => {
    const save = cafe();
    rollGazetteWeeks(save, WED);
    focus(save, at(7, 10), 1200);
    focus(save, at(8, 10), 600);
    const early = gazetteData(save, src, at(9));
    expect(early).toMatchObject({ issue: 1, edition: 'early', focusSeconds: 1800, beans: 20, visits: 0 });
    expect(early.days.map((d) => d.focusSeconds)).toEqual([0, 0, 1200, 600, 0, 0, 0]);
    rollGazetteWeeks(save, at(12, 9));
    const weekly = gazetteData(save, src, at(12, 9));
    expect(weekly).toMatchObject({ issue: 1, edition: 'weekly', week: { key: '2026-01-05' }, focusSeconds: 1800 });
  });

  it('compares the snapshots for new cats, visits and the cat of the week', () => {
    const save = cafe(at(1));
    rollGazetteWeeks(save, at(5, 9));
    save.cats.latte = { status: 'resident', visits: 4, bond: 3, outfit: {}, name: 'Latte' };
    save.cats.boots = { status: 'seen', visits: 2, bond: 0, outfit: {}, name: 'Boots' };
    save.regular = { shifts: { mochi: 3 }, phase: 'off' };
    save.errands = {
      out: [],
      nextAtFocus: 0,
      count: 2,
      found: { tin_bell: { at: isoOf(at(6)), by: 'latte', n: 1 }, old_map: { at: isoOf(at(2)), by: 'latte', n: 1 } },
      unseen: [],
    };
    save.transactions.entries.push(
      { ts: isoOf(at(6)), kind: 'buy', label: 'Rug', amount: -40 },
      { ts: isoOf(at(6)), kind: 'expand', label: 'Café grew to 8×8', amount: 0 },
      { ts: isoOf(at(6)), kind: 'gift', label: 'Gift', amount: 7 },
      { ts: isoOf(at(6)), kind: 'gift', label: 'Dev', amount: 500, dev: true },
    );
    rollGazetteWeeks(save, at(12, 9));
    const d = gazetteData(save, src, at(12, 9));
    expect(d.newCats).toEqual([{ id: 'latte', name: 'Latte' }]);
    expect(d.visits).toBe(6);
    expect(d.shifts).toEqual({ id: 'mochi', name: 'Mochi', count: 3 });
    expect(d.catOfWeek).toEqual({ id: 'latte', name: 'Latte', reason: '4 VISITS THIS WEEK' }); // 4 + 3 beats 2 × 3
    expect(d).toMatchObject({ souvenirs: ['tin bell'], furniture: 1, grewTo: 8, beans: 7, residents: 2 });
  });

  it('without a snapshot pair lists only own cats made that week and no visits', () => {
    const save = cafe(at(1));
    save.customCats = [
      { id: 'own-1', name: 'Zoë', coat: {} as never, createdAt: isoOf(at(6)) },
      { id: 'own-2', name: 'Old', coat: {} as never, createdAt: isoOf(at(2)) },
    ];
    const d = gazetteData(save, src, at(12, 9));
    expect(d.newCats).toEqual([{ id: 'own-1', name: 'Own-1' }]);
    expect(d.visits).toBeNull();
    expect(d.catOfWeek).toMatchObject({ id: 'own-1', reason: 'NEWEST FACE IN THE CAFÉ' });
  });
});
