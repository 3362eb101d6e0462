import { describe, expect, it } from 'vitest';
import {
  achievementById,
  intentionHudLine,
  intentionJustMet,
  markFounding,
  markIntentionMet,
  newAchievements,
} from '../../../src/game/rules/achievements';
import type { SaveData } from '../../../src/game/save';
import { freshSave, makeEngine, T0, testContent } from './fixtures';
import { liveSave } from '../../support/liveSave';

const status = (save: SaveData, id: string, s: 'seen' | 'resident', bond = 0) => {
  save.cats[id] = { status: s, visits: 1, bond, outfit: {}, name: id };
};

describe('achievements', () => {
  it.each<[string, (s: SaveData) => void, string[]]>([
    ['only the starter resident unlocks nothing', () => {}, []],
    ['a first other resident', (s) => status(s, 'smoke', 'resident'), ['FIRST_CAT']],
    [
      'two residents and an own cat are not three',
      (s) => {
        status(s, 'smoke', 'resident');
        status(s, 'own-1', 'resident');
      },
      ['FIRST_CAT'],
    ],
    [
      'three catalogue residents, starter counted',
      (s) => {
        status(s, 'smoke', 'resident');
        status(s, 'marmalade', 'resident');
      },
      ['FIRST_CAT', 'THREE_RESIDENTS'],
    ],
    [
      'every non-seasonal cat met',
      (s) => {
        for (const c of testContent.cats) if (c.id !== 'mochi' && !c.season) status(s, c.id, 'seen');
      },
      ['FULL_CODEX', 'RARE_CAT'],
    ],
    ['a seasonal cat is not needed for the codex', (s) => status(s, 'juniper', 'seen'), []],
    ['an own cat at bond 100', (s) => status(s, 'own-2', 'resident', 100), ['BEST_FRIEND']],
    [
      'the founding apron alone is not an outfit',
      (s) => {
        s.founding = { sinceIso: '2026-01-01T00:00:00.000Z' };
      },
      [],
    ],
    [
      '25 placed pieces and a three-hour streak',
      (s) => {
        for (let i = s.cafe.placed.length; i < 25; i++)
          s.cafe.placed.push({ uid: `p${i}`, defId: 'rug', gx: 0, gy: 0, flip: false });
        s.brewStreak = { seconds: 10_800, lastActiveIso: '2026-01-01T00:00:00.000Z', gifts: 3 };
      },
      ['DECORATOR_25', 'MARATHON_BREW'],
    ],
  ])('%s', (_name, edit, want) => {
    const save = freshSave();
    for (const c of testContent.cats) save.cats[c.id] ??= { status: 'unknown', visits: 0, bond: 0, outfit: {}, name: c.id };
    edit(save);
    expect(newAchievements(save, testContent)).toEqual(want);
  });

  it('a rare seasonal cat unlocks RARE_CAT', () => {
    const save = freshSave();
    const chestnut = {
      id: 'chestnut',
      name: 'Chestnut',
      rarity: 'rare' as const,
      lures: [],
      staysAfterVisits: 4,
      minFocusMinutes: 60,
      starter: false,
      season: 'winter',
    };
    status(save, 'chestnut', 'seen');
    expect(newAchievements(save, { ...testContent, cats: [...testContent.cats, chestnut] })).toEqual(['RARE_CAT']);
  });

  it('titles follow the message table', () => {
    expect(achievementById('FIRST_CAT')?.title).toBe('A New Friend');
    expect(achievementById('NOPE')).toBeUndefined();
  });

  it('an unlocked achievement is never revoked or repeated', () => {
    const { engine, log } = makeEngine();
    liveSave(engine).cats.smoke!.status = 'resident';
    engine.touch();
    liveSave(engine).cats.smoke!.status = 'seen';
    engine.touch();
    expect(engine.save.achievements).toEqual(['FIRST_CAT']);
    expect(log.filter((l) => l.name === 'achievement')).toHaveLength(1);
  });
});

describe('founding and intention', () => {
  it('marks once and keeps the first time', () => {
    const save = freshSave();
    expect(markFounding(save, true, T0)).toBe(true);
    expect(markFounding(save, true, T0 + 1)).toBe(false);
    expect(save.founding).toEqual({ sinceIso: new Date(T0).toISOString() });
    expect(markFounding(freshSave(), false, T0)).toBe(false);
  });

  it('the intention is met once per local day', () => {
    const save = freshSave();
    save.settings.intentionMinutes = 60;
    save.progress.dayKey = '2026-05-04';
    save.progress.todayFocusSeconds = 3599;
    expect(intentionJustMet(save)).toBe(false);
    save.progress.todayFocusSeconds = 3600;
    expect(intentionJustMet(save)).toBe(true);
    markIntentionMet(save);
    expect(intentionJustMet(save)).toBe(false);
    save.progress.dayKey = '2026-05-05';
    expect(intentionJustMet(save)).toBe(true);
  });

  it.each([
    [45 * 60, 30, 'Today\u2019s intention met ·\u00a045m brewed'],
    [45 * 60, 120, 'Today\u2019s intention ·\u00a045m of 2h'],
    [100, 0, null],
  ])('HUD line for %s s against %s minutes', (focus, minutes, want) => {
    expect(intentionHudLine(focus, minutes)).toBe(want);
  });
});
