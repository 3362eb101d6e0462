import { describe, expect, it } from 'vitest';
import { emptyLedger, emptyProgress, readProgress } from '../../../src/game/save/progress';

const ledger = { fromIso: '2026-01-05T10:00:00.000Z', focusSeconds: 60, beans: 2, visitors: ['smoke'], newCats: [] };
const progress = {
  dayKey: '2026-01-05',
  todayFocusSeconds: 60,
  beanCarry: 0.5,
  nextRollAtFocusSeconds: 600,
  petsToday: { mochi: 2 },
  firstRunSeen: true,
  ledger,
};

describe('readProgress', () => {
  it.each([
    ['valid', progress, progress],
    [
      'null fromIso',
      { ...progress, ledger: { ...ledger, fromIso: null } },
      { ...progress, ledger: { ...ledger, fromIso: null } },
    ],
    ['playToday kept', { ...progress, playToday: { mochi: 1 } }, { ...progress, playToday: { mochi: 1 } }],
    ['a bad playToday drops only it', { ...progress, playToday: { mochi: -1, smoke: 1 } }, progress],
    ['absent', undefined, emptyProgress()],
    ['a bad petsToday resets everything', { ...progress, petsToday: { mochi: -1 } }, emptyProgress()],
    ['beanCarry above 1 resets', { ...progress, beanCarry: 1.01 }, emptyProgress()],
    ['a bad ledger resets', { ...progress, ledger: { ...ledger, visitors: ['smoke', ''] } }, emptyProgress()],
    ['missing firstRunSeen resets', { ...progress, firstRunSeen: undefined }, emptyProgress()],
    ['unknown key dropped', { ...progress, junk: 1 }, progress],
  ])('%s', (_name, value, expected) => {
    expect(readProgress(value)).toEqual(expected);
  });

  it('fresh records are separate', () => {
    const a = emptyProgress();
    a.ledger.visitors.push('x');
    expect(emptyProgress().ledger).toEqual(emptyLedger());
  });
});
