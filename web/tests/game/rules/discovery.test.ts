import { describe, expect, it } from 'vitest';
import {
  discoveryRolls,
  eligibleCats,
  offlineVisits,
  PresenceDirector,
  recordVisit,
  visitWeight,
} from '../../../src/game/rules/discovery';
import { freshSave, scripted, T0, testCats, testContent } from './fixtures';

const WINTER = Date.UTC(2026, 11, 15, 12);
const ids = (cats: { id: string }[]) => cats.map((c) => c.id);

describe('discovery', () => {
  it('eligibility: focus minutes, required pieces, seasons, residents', () => {
    const save = freshSave();
    expect(ids(eligibleCats(save, testContent, T0))).toEqual(['marmalade', 'smoke', 'biscuit']);
    save.lifetime.focusSeconds = 150 * 60;
    expect(ids(eligibleCats(save, testContent, T0))).toEqual(['marmalade', 'smoke', 'biscuit', 'pepper']);
    save.cafe.placed.push({ uid: 'y', defId: 'yarn_basket', gx: 1, gy: 1, flip: false });
    expect(ids(eligibleCats(save, testContent, WINTER))).toEqual(['marmalade', 'smoke', 'biscuit', 'pepper', 'nami', 'juniper']);
    expect(ids(eligibleCats(save, testContent))).not.toContain('juniper');
  });

  it('a lure tag in the room triples the weight', () => {
    const biscuit = testCats.find((c) => c.id === 'biscuit')!;
    expect(visitWeight(biscuit, new Set())).toBe(3);
    expect(visitWeight(biscuit, new Set(['yarn']))).toBe(9);
  });

  it('rolls every 600 focus seconds; a failed roll still advances', () => {
    const save = freshSave();
    save.lifetime.focusSeconds = 1800;
    const visits = discoveryRolls(save, testContent, scripted([0.7, 0.2, 0, 0.5]), T0);
    expect(visits).toEqual([{ catId: 'marmalade', reason: 'roll', isNew: true, becameResident: false }]);
    expect(save.progress.nextRollAtFocusSeconds).toBe(2400);
  });

  it('the newcomer guarantee at 2,700 s picks a non-rare cat even when every roll fails', () => {
    const save = freshSave();
    save.lifetime.focusSeconds = 2700;
    save.progress.nextRollAtFocusSeconds = 3000;
    const visits = discoveryRolls(save, testContent, () => 0.99, T0);
    expect(visits).toEqual([{ catId: 'biscuit', reason: 'guarantee', isNew: true, becameResident: false }]);
  });

  it('the rare guarantee at 10,800 s ignores seasonal cats', () => {
    const save = freshSave();
    save.lifetime.focusSeconds = 10_800;
    save.progress.nextRollAtFocusSeconds = 20_000;
    save.cats.marmalade = { status: 'seen', visits: 1, bond: 0, outfit: {}, name: 'Marmalade' };
    const visits = discoveryRolls(save, testContent, () => 0, WINTER);
    expect(visits.map((v) => [v.catId, v.reason])).toEqual([['pepper', 'guarantee']]);
  });

  it('catches up at most 1,000 rolls in one call', () => {
    const save = freshSave();
    save.lifetime.focusSeconds = 600 * 1500;
    discoveryRolls(save, testContent, () => 0.99, T0);
    expect(save.progress.nextRollAtFocusSeconds).toBe(600 + 600 * 1000);
  });

  it('residency comes with the visit that reaches staysAfterVisits', () => {
    const save = freshSave();
    const marmalade = testCats.find((c) => c.id === 'marmalade')!;
    expect(recordVisit(save, marmalade, 'roll')).toMatchObject({ isNew: true, becameResident: false });
    expect(recordVisit(save, marmalade, 'roll')).toMatchObject({ isNew: false, becameResident: true });
    expect(save.cats.marmalade!.status).toBe('resident');
    expect(save.lifetime.visits).toBe(2);
  });

  it.each([
    ['9 minutes: none', 540, 0],
    ['29 minutes: one roll', 1740, 1],
    ['30 minutes: two rolls', 1800, 2],
    ['14 days: two rolls', 1_209_600, 2],
  ])('offline visits, %s', (_name, seconds, want) => {
    const save = freshSave();
    const visits = offlineVisits(save, testContent, seconds, () => 0, T0);
    expect(visits).toHaveLength(want);
    expect(new Set(visits.map((v) => v.catId)).size).toBe(want);
  });
});

describe('presence', () => {
  function director() {
    const events: string[] = [];
    const d = new PresenceDirector({
      rng: () => 0.5,
      onArrive: (id, kind) => events.push(`+${id}:${kind}`),
      onDepart: (id) => events.push(`-${id}`),
    });
    return { d, events };
  }

  it('a 6×6 café seats three; a visitor keeps one seat free of the invited cats', () => {
    const save = freshSave();
    for (const id of ['marmalade', 'smoke', 'biscuit'])
      save.cats[id] = { status: 'seen', visits: 1, bond: 0, outfit: {}, name: id };
    save.cafe.featured = ['marmalade', 'smoke', 'biscuit'];
    const { d, events } = director();
    d.sync(save, 0);
    expect(events).toEqual(['+marmalade:load', '+smoke:load', '+biscuit:load']);
    save.cats.pepper = { status: 'seen', visits: 1, bond: 0, outfit: {}, name: 'pepper' };
    d.addVisitor('pepper', 0);
    events.length = 0;
    d.sync(save, 1000);
    expect(events).toEqual(['-biscuit', '+pepper:visit']);
    expect(d.presentIds).toEqual(['marmalade', 'smoke', 'pepper']);
    // The visit ends after 180 s + floor(0.5 × 300,001) ms.
    events.length = 0;
    d.sync(save, 330_000);
    expect(events).toEqual(['-pepper', '+biscuit:resident']);
  });

  it('residents out on errands or sent away are not shown; the guest comes first', () => {
    const save = freshSave();
    for (const id of ['marmalade', 'smoke']) save.cats[id] = { status: 'resident', visits: 2, bond: 0, outfit: {}, name: id };
    save.cafe.away = ['smoke'];
    save.errands = {
      out: [{ catId: 'marmalade', place: 'park', startIso: '', dueFocus: 0, dueIso: '', seed: 0 }],
      nextAtFocus: 0,
      count: 1,
      found: {},
      unseen: [],
    };
    const { d } = director();
    expect(d.desired(save, 0)).toEqual(['mochi']);
    save.errands.out = [];
    d.guest = 'marmalade';
    expect(d.desired(save, 0)).toEqual(['marmalade', 'mochi']);
  });

  it('a visitor that moved in stays after its visit time', () => {
    const save = freshSave();
    const { d } = director();
    d.addVisitor('smoke', 0);
    save.cats.smoke = { status: 'resident', visits: 2, bond: 0, outfit: {}, name: 'smoke' };
    expect(d.desired(save, 10_000_000)).toContain('smoke');
  });
});
