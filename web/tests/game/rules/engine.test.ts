import { describe, expect, it, vi } from 'vitest';
import { DesktopActivitySource } from '../../../src/core/activity/desktop';
import { isoOf } from '../../../src/game/rules/time';
import { gazetteData } from '../../../src/game/rules/gazette';
import type { GameEngine } from '../../../src/game/rules/engine';
import { grantDevBeans } from '../../../src/game/rules/devGrant';
import { freshSave, makeEngine, names, runTicks, scripted, T0 } from './fixtures';
import { liveSave } from '../../support/liveSave';

const DAY = 86_400_000;

/** Attaches the desktop host's activity source to `engine`; the test sends the host's events through what it returns. */
async function attachDesktopHost(engine: GameEngine): Promise<(event: string, payload: unknown) => void> {
  const handlers = new Map<string, (payload: unknown) => void>();
  const shell = {
    invoke: () => Promise.resolve(null),
    listen: (event: string, handler: (payload: unknown) => void) => {
      handlers.set(event, handler);
      return Promise.resolve(() => handlers.delete(event));
    },
  };
  engine.attach(new DesktopActivitySource({ shell }));
  await Promise.resolve();
  return (event, payload) => handlers.get(event)!(payload);
}

describe('tick', () => {
  it('an idle tick or a tick with tracking off only sets the status', () => {
    const { engine, log } = makeEngine();
    const before = JSON.stringify(engine.save);
    engine.tick(false, T0);
    expect(engine.lastTickStatus).toBe('idle');
    liveSave(engine).settings.trackingEnabled = false;
    engine.tick(true, T0 + 1000);
    expect(engine.lastTickStatus).toBe('paused');
    expect(log).toEqual([]);
    liveSave(engine).settings.trackingEnabled = true;
    expect(JSON.stringify(engine.save)).toBe(before);
  });

  it('a tick without a usable time counts at the engine clock', () => {
    const { engine, clock } = makeEngine();
    clock.now = T0 + 5000;
    engine.tick(true, Number.NaN);
    expect(engine.save.lastSeenAt).toBe(isoOf(T0 + 5000));
  });

  it('a simulated tick counts while tracking is off', () => {
    const { engine, log } = makeEngine();
    liveSave(engine).settings.trackingEnabled = false;
    engine.tick(true, T0, { simulated: true });
    expect(engine.lastTickStatus).toBe('brewing');
    expect(engine.save.lifetime.focusSeconds).toBe(1);
    expect(names(log)).toEqual(['change']);
  });

  it('30 ticks pay one bean, with one brew event on the paying tick', () => {
    const { engine, log } = makeEngine();
    runTicks(engine, 29, T0);
    expect(engine.save.beans).toBe(0);
    expect(names(log).filter((n) => n === 'brew')).toEqual([]);
    runTicks(engine, 1, T0 + 29_000);
    expect(engine.save.beans).toBe(1);
    expect(log.filter((l) => l.name === 'brew').map((l) => l.payload)).toEqual([
      { beans: 1, stepUp: false, milestone: false, summary: false },
    ]);
    expect(engine.save.transactions.hourly.reduce((s, h) => s + h.beans, 0)).toBe(1);
    expect(engine.save.lastSeenAt).toBe(isoOf(T0 + 29_000));
  });

  it('publishes in order: gift, brew, visit, errand, nudge, expand, change, then achievements and one more change', () => {
    const save = freshSave();
    save.lifetime.focusSeconds = 35_999;
    save.progress.nextRollAtFocusSeconds = 36_000;
    save.progress.beanCarry = 0.99;
    save.brewStreak = { seconds: 3599, lastActiveIso: isoOf(T0 - 1000), gifts: 0 };
    save.cats.marmalade = { status: 'seen', visits: 1, bond: 0, outfit: {}, name: 'Marmalade' };
    save.cats.pepper = { status: 'seen', visits: 1, bond: 0, outfit: {}, name: 'Pepper' };
    save.achievements = ['RARE_CAT'];
    save.errands = {
      out: [
        {
          catId: 'smoke',
          place: 'library',
          startIso: isoOf(T0 - 3_600_000),
          dueFocus: 36_000,
          dueIso: isoOf(T0 + 3_600_000),
          seed: 9,
        },
      ],
      nextAtFocus: 36_500,
      count: 1,
      found: {},
      unseen: [],
    };
    // Roll succeeds (0.1), the pick lands on the first eligible cat (0).
    const { engine, log, clock } = makeEngine(save, { rng: scripted([0.1, 0]) });
    engine.nudges.activeSeconds = 2999;
    clock.now = T0 + 5;
    engine.tick(true, T0);
    expect(names(log)).toEqual([
      'brewMilestone',
      'brew',
      'visit',
      'errand',
      'nudge',
      'expand',
      'change',
      'achievement',
      'achievement',
      'achievement',
      'change',
    ]);
    expect(log[0]!.payload).toEqual({ hours: 1, beans: 25 });
    expect(log[1]!.payload).toEqual({ beans: 1, stepUp: true, milestone: true, summary: false });
    expect(log[2]!.payload).toEqual({ catId: 'marmalade', reason: 'roll', isNew: false, becameResident: true });
    expect(log[3]!.payload).toMatchObject({
      departed: [],
      returned: [{ catId: 'smoke', souvenir: 'bookmark', away: false }],
      live: true,
    });
    expect(log[5]!.payload).toBe(12);
    expect(log.filter((l) => l.name === 'achievement').map((l) => l.payload)).toEqual(['FIRST_CAT', 'FOCUS_10H', 'CAFE_12']);
    const at = isoOf(T0 + 5);
    expect(engine.save.unlockedAt).toMatchObject({ FIRST_CAT: at, FOCUS_10H: at, CAFE_12: at });
    expect(engine.save.achievements).toEqual(['RARE_CAT', 'FIRST_CAT', 'FOCUS_10H', 'CAFE_12']);
    // Gift beans are outside the hourly history; the tick's own bean is in it.
    expect(engine.save.beans).toBe(26);
    expect(engine.save.transactions.hourly[0]!.beans).toBe(1);
    expect(engine.save.transactions.entries.map((e) => e.kind)).toEqual(['gift', 'expand']);
  });

  it('a batch of 300 ticks gives one summary brew and one change at its end; visits come at once', () => {
    const save = freshSave();
    save.progress.nextRollAtFocusSeconds = 100;
    const { engine, log } = makeEngine(save, { rng: scripted([0.1, 0]) });
    engine.beginBatch();
    engine.beginBatch();
    runTicks(engine, 300, T0);
    engine.endBatch();
    expect(names(log)).toEqual(['visit']);
    engine.endBatch();
    engine.endBatch(); // at depth 0: nothing
    expect(names(log)).toEqual(['visit', 'brew', 'change']);
    expect(log[1]!.payload).toEqual({ beans: 10, stepUp: false, milestone: false, summary: true });
  });

  it('achievements are looked for only when the held change goes out', () => {
    const save = freshSave();
    save.lifetime.focusSeconds = 35_990;
    const { engine, log } = makeEngine(save);
    engine.beginBatch();
    runTicks(engine, 20, T0);
    expect(engine.save.achievements).toEqual([]);
    expect(names(log)).not.toContain('change');
    expect(names(log)).toContain('expand');
    engine.endBatch();
    // The two guarantees (a newcomer and a rare cat) and the growth to 12×12 unlock together.
    expect(names(log)).toEqual(['visit', 'visit', 'expand', 'change', 'achievement', 'achievement', 'achievement', 'change']);
  });

  it('update announces an outside edit like its own changes; an edit that changed nothing stays quiet', () => {
    const { engine, log } = makeEngine();
    expect(engine.update(() => false)).toBe(false);
    expect(log).toEqual([]);
    expect(
      engine.update((save) => {
        save.lifetime.focusSeconds = 36_000;
      }),
    ).toBe(true);
    expect(names(log)).toEqual(['change', 'achievement', 'change']);
    expect(engine.save.achievements).toEqual(['FOCUS_10H']);
  });

  it('a throwing handler is logged and the others still run', () => {
    const { engine, log } = makeEngine();
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    engine.on('change', () => {
      throw new Error('boom');
    });
    engine.touch();
    expect(names(log)).toEqual(['change']);
    expect(error).toHaveBeenCalledWith('[game] change handler failed', expect.any(Error));
    error.mockRestore();
  });
});

describe('rules the tick decides whatever the page shows', () => {
  it("records the day's intention on the tick that meets it, announces it once a day, and marks a lowered goal quietly", () => {
    const { engine, log } = makeEngine();
    engine.updateSettings({ intentionMinutes: 1 });
    let t = runTicks(engine, 59, T0);
    expect(engine.save.intentionMetDay).toBeUndefined();
    t = runTicks(engine, 1, t);
    expect(engine.save.intentionMetDay).toBe(engine.save.progress.dayKey);
    t = runTicks(engine, 120, t);
    const intentions = () => log.filter((l) => l.name === 'intention').map((l) => l.payload);
    expect(intentions()).toEqual([{ minutes: 1 }]);
    // The next local day the goal can be met again.
    t = runTicks(engine, 60, t + DAY);
    expect(intentions()).toHaveLength(2);

    // A goal lowered to what today already brewed counts as met, without a cheer.
    engine.updateSettings({ intentionMinutes: 240 });
    runTicks(engine, 60, t + DAY);
    engine.updateSettings({ intentionMinutes: 1 });
    expect(engine.save.intentionMetDay).toBe(engine.save.progress.dayKey);
    expect(intentions()).toHaveLength(2);
  });

  it("takes the gazette's week snapshot on the week's first counting tick, once, and again for a new café", () => {
    const { engine } = makeEngine();
    const monday = T0 - ((new Date(T0).getDay() + 6) % 7) * DAY;
    runTicks(engine, 2, T0 + 3600_000);
    const week = engine.save.gazette?.cur?.week;
    expect(week).toBeDefined();
    liveSave(engine).cats.mochi!.visits += 5;
    runTicks(engine, 2, T0 + 2 * 3600_000);
    // Within the week the snapshot stays as taken.
    expect(engine.save.gazette?.cur?.visits.mochi ?? 0).toBeLessThan(engine.save.cats.mochi!.visits);
    runTicks(engine, 1, monday + 7 * DAY + 3600_000);
    expect(engine.save.gazette?.prev?.week).toBe(week);
    expect(engine.save.gazette?.cur?.week).not.toBe(week);
    engine.replaceSave(freshSave());
    expect(engine.save.gazette?.cur).toBeDefined();
  });
});

describe("the gazette's week roll with counting off", () => {
  // The page stays open over Monday midnight and nothing counts: the first
  // change of the new week, or the paper opened, still takes the snapshots,
  // so last week's paper has its pair (its visits, its new cats).
  it.each([
    ['a settings change', (e: GameEngine) => void e.updateSettings({ musicVolume: 0.5 })],
    ['an edit of the save', (e: GameEngine) => void e.update(() => {})],
    ['the paper opened', (e: GameEngine) => void e.rollWeek()],
  ])('%s in the new week takes them', (_what, act) => {
    const { engine, clock } = makeEngine(freshSave(T0 - 8 * DAY));
    runTicks(engine, 2, T0 + 3600_000);
    const week = engine.save.gazette!.cur!.week;
    liveSave(engine).cats.mochi!.visits += 3;
    engine.updateSettings({ trackingEnabled: false });
    clock.now = T0 + 7 * DAY + 60_000;
    runTicks(engine, 5, clock.now);
    expect(engine.save.gazette!.cur!.week).toBe(week);
    act(engine);
    expect([engine.save.gazette!.prev?.week, engine.save.gazette!.cur!.week]).toEqual([week, isoOf(T0 + 7 * DAY).slice(0, 10)]);
    const paper = gazetteData(engine.save, { nameOf: (id) => id, order: [], souvenirName: () => null }, clock.now);
    expect([paper.edition, paper.week.key, paper.visits]).toEqual(['weekly', week, 3]);
  });

  it('a new week seen twice rolls once', () => {
    const { engine, clock, log } = makeEngine();
    runTicks(engine, 1, T0 + 3600_000);
    engine.updateSettings({ trackingEnabled: false });
    clock.now = T0 + 7 * DAY + 60_000;
    log.length = 0;
    expect(engine.rollWeek()).toBe(true);
    expect(engine.rollWeek()).toBe(false);
    expect(names(log)).toEqual(['change']);
  });
});

describe('resume and receipts', () => {
  it('below 600 seconds nothing happens', () => {
    const { engine, log } = makeEngine();
    const before = JSON.stringify(engine.save);
    expect(engine.resume(599)).toBeNull();
    expect(log).toEqual([]);
    expect(JSON.stringify(engine.save)).toBe(before);
  });

  it('a resume with nothing to report publishes only change and still uses up the absence', () => {
    const save = freshSave();
    const { engine, log, clock } = makeEngine(save);
    clock.now = T0 + 3600_000;
    expect(engine.resume(3600)).toBeNull();
    expect(names(log)).toEqual(['change']);
    expect(engine.save.lastSeenAt).toBe(isoOf(T0 + 3600_000));
    // A reload right after resumes for nothing.
    expect(engine.launch()).toBeNull();
  });

  it('2,000,000 seconds behaves as 14 days, and the window reaches back at most 14 days', () => {
    const run = (seconds: number) => {
      const save = freshSave(T0 - 30 * DAY);
      save.lastSeenAt = isoOf(T0 - 30 * DAY);
      save.progress.ledger = { fromIso: isoOf(T0 - 30 * DAY), focusSeconds: 40, beans: 1, visitors: [], newCats: [] };
      const { engine, log, clock } = makeEngine(save, { rng: scripted([0.1, 0, 0.1, 0]) });
      clock.now = T0;
      const receipt = engine.resume(seconds);
      return { receipt, events: names(log), save: engine.save };
    };
    const long = run(2_000_000);
    const cap = run(1_209_600);
    expect(long).toEqual(cap);
    expect(long.receipt).toMatchObject({ fromIso: isoOf(T0 - 14 * DAY), toIso: isoOf(T0), focusSeconds: 40 });
    expect(long.events).toEqual(['visit', 'visit', 'receipt', 'change']);
  });

  it('offline visits never pick the same cat twice', () => {
    const { engine, log } = makeEngine(freshSave(), { rng: () => 0 });
    engine.resume(7200);
    const visits = log.filter((l) => l.name === 'visit').map((l) => (l.payload as { catId: string }).catId);
    expect(visits).toEqual(['marmalade', 'smoke']);
    expect(engine.offlineVisitors).toEqual(['marmalade', 'smoke']);
    expect(log.filter((l) => l.name === 'visit').every((l) => (l.payload as { reason: string }).reason === 'offline')).toBe(true);
  });

  it('two resumes before a collect give one merged receipt; launch shows it again; collect clears it', () => {
    const save = freshSave();
    const { engine, log, clock } = makeEngine(save, { rng: scripted([0.1, 0, 0.9, 0.1, 0.5]) });
    runTicks(engine, 60, T0);
    clock.now = T0 + 3600_000;
    const first = engine.resume(3000)!;
    runTicks(engine, 30, T0 + 3600_000);
    clock.now = T0 + 7200_000;
    const second = engine.resume(3000)!;
    expect(second.fromIso).toBe(first.fromIso);
    expect(second.toIso).toBe(isoOf(T0 + 7200_000));
    expect(second.focusSeconds).toBe(90);
    expect(second.beans).toBe(3);
    expect(second.visitors).toEqual(['marmalade', 'smoke']);
    expect(second.newCats).toEqual(['marmalade', 'smoke']);
    log.length = 0;
    expect(engine.launch()).toEqual(second);
    expect(names(log)).toEqual(['receipt']);
    engine.collect();
    expect(engine.save.pendingReceipt).toBeUndefined();
    expect(engine.offlineVisitors).toEqual([]);
    expect(names(log)).toEqual(['receipt', 'collect', 'change']);
  });

  it('collect pays gifts stored by older saves', () => {
    const save = freshSave();
    save.pendingReceipt = {
      fromIso: isoOf(T0),
      toIso: isoOf(T0),
      focusSeconds: 0,
      beans: 0,
      visitors: [],
      newCats: [],
      gifts: [
        { kind: 'beans', amount: 12 },
        { kind: 'decor', id: 'rug' },
        { kind: 'decor', id: 'nope' },
      ],
    };
    const { engine } = makeEngine(save);
    engine.collect();
    expect(engine.save.beans).toBe(12);
    expect(engine.save.lifetime.beansEarned).toBe(12);
    expect(engine.save.ownedFurniture).toEqual({ rug: 1 });
  });
});

describe('player actions', () => {
  it('feed needs beans and cats; bond rises by 3 up to 100', () => {
    const { engine, log } = makeEngine();
    liveSave(engine).beans = 4;
    expect(engine.feed(['mochi'])).toBe(false);
    liveSave(engine).beans = 10;
    expect(engine.feed([])).toBe(false);
    liveSave(engine).cats.mochi!.bond = 99;
    expect(engine.feed(['mochi', 'smoke', 'ghost'])).toBe(true);
    expect(engine.save.beans).toBe(5);
    expect(engine.save.cats.mochi!.bond).toBe(100);
    expect(engine.save.transactions.entries.at(-1)).toMatchObject({ kind: 'feed', amount: -5, label: 'Treats for Mochi +2' });
    // Bond 100 unlocks an achievement on the same change.
    expect(names(log)).toEqual(['change', 'achievement', 'change']);
  });

  it('the 21st pet of a day counts but adds no bond; the counts start over the next local day', () => {
    const { engine } = makeEngine();
    const noon = new Date(2026, 4, 4, 12).getTime();
    for (let i = 0; i < 20; i++) expect(engine.pet('mochi', noon)).toBe(true);
    expect(engine.pet('mochi', noon)).toBe(false);
    expect(engine.save.lifetime.pets).toBe(21);
    expect(engine.save.cats.mochi!.bond).toBe(20);
    expect(engine.pet('mochi', noon + DAY)).toBe(true);
    expect(engine.pet('ghost', noon)).toBe(false);
  });

  it('playBond works three times a day', () => {
    const { engine, log } = makeEngine();
    const noon = new Date(2026, 4, 4, 12).getTime();
    expect([1, 2, 3, 4].map(() => engine.playBond('mochi', noon))).toEqual([true, true, true, false]);
    expect(names(log)).toEqual(['change', 'change', 'change']);
  });

  it('buying, selling, placing and returning keep storage right', () => {
    const { engine, log } = makeEngine();
    liveSave(engine).beans = 500;
    expect(engine.buy('rug')).toBe(true);
    expect(engine.buy('rug')).toBe(true);
    expect(engine.placeFromInventory({ uid: 'r1', defId: 'rug', gx: 1, gy: 1, flip: false })).toBe(true);
    expect(engine.sellBack('counter')).toBe(false);
    expect(engine.sellableCount('rug')).toBe(1);
    expect(engine.sellBack('rug')).toBe(true);
    expect(engine.sellBack('rug')).toBe(false);
    expect(engine.save.beans).toBe(500 - 180 + 90);
    expect(engine.save.ownedFurniture).toEqual({});
    expect(engine.save.purchased).toEqual({ rug: 1 });
    expect(engine.save.transactions.lifetimeRefunded).toBe(90);
    expect(log.filter((l) => l.name === 'purchase').map((l) => l.payload)).toEqual([
      { kind: 'furniture', id: 'rug' },
      { kind: 'furniture', id: 'rug' },
    ]);
    expect(engine.buy('wreath')).toBe(false); // a winter piece in May
  });

  it('syncLayout: the same list publishes nothing; removing a table stores what stands on it; an orphan is rejected', () => {
    const { engine, log } = makeEngine();
    const same = engine.syncLayout(engine.save.cafe.placed.map((p) => ({ ...p })));
    expect(same).toEqual({ placed: [], stored: [], moved: [], rejected: [] });
    expect(log).toEqual([]);
    expect(engine.returnToInventory('starter-table')).toBe(true);
    expect(engine.save.ownedFurniture).toEqual({ round_table: 1, potted_plant: 1 });
    liveSave(engine).ownedFurniture.rug = 1;
    const r = engine.syncLayout([...engine.save.cafe.placed, { uid: 'x', defId: 'rug', gx: 2, gy: 2, flip: false, on: 'gone' }]);
    expect(r.rejected).toEqual(['x']);
    expect(engine.save.ownedFurniture.rug).toBe(1);
  });

  it('outfits: buy, wear, recolour; the founding apron is owned through the mark', () => {
    const { engine, log } = makeEngine();
    liveSave(engine).beans = 100;
    expect(engine.buyOutfit('founding_apron')).toBe(false);
    expect(engine.buyOutfit('earmuffs')).toBe(false);
    expect(engine.buyOutfit('beret')).toBe(true);
    expect(engine.buyOutfit('beret')).toBe(false);
    expect(engine.setOutfit('mochi', 'head', 'beret')).toBe(true);
    expect(engine.setOutfit('mochi', 'head', 'beret')).toBe(true);
    expect(engine.setOutfit('mochi', 'neck', 'beret')).toBe(false);
    expect(engine.setOutfitColor('mochi', 'beret', 'sky')).toBe(true);
    expect(engine.save.cats.mochi!.outfitColors).toEqual({ beret: 'sky' });
    expect(engine.setOutfitColor('mochi', 'beret', 'rose')).toBe(true);
    expect(engine.save.cats.mochi!.outfitColors).toBeUndefined();
    expect(engine.ownsOutfit('founding_apron')).toBe(false);
    liveSave(engine).founding = { sinceIso: isoOf(T0) };
    expect(engine.setOutfit('mochi', 'neck', 'founding_apron')).toBe(true);
    expect(names(log).filter((n) => n === 'outfit')).toHaveLength(4);
  });

  it('styles: an unowned slot refuses the whole change', () => {
    const { engine, log } = makeEngine();
    liveSave(engine).beans = 100;
    expect(engine.applyTheme({ wallColor: 'sage', wallpaper: 'plain' })).toBe(false);
    expect(engine.save.cafe.theme).toBeUndefined();
    expect(engine.buyTheme('wall:sage')).toBe(true);
    expect(engine.buyTheme('wall:cream')).toBe(false);
    expect(engine.save.transactions.entries.at(-1)!.label).toBe('Wall colour: Sage');
    expect(engine.applyTheme({ wallColor: 'sage' })).toBe(true);
    expect(engine.theme).toEqual({ wallColor: 'sage', wallpaper: 'plain', floor: 'planks', trim: 'walnut' });
    log.length = 0;
    expect(engine.applyTheme({ wallColor: 'sage' })).toBe(true);
    expect(log).toEqual([]);
  });

  it('updateSettings keeps only values the settings record accepts', () => {
    const { engine, log } = makeEngine();
    expect(engine.updateSettings({ volume: 2, muted: true, intentionMinutes: 481 })).toBe(true);
    expect(engine.save.settings.volume).toBe(0.4);
    expect(engine.save.settings.muted).toBe(true);
    expect(engine.save.settings.intentionMinutes).toBe(0);
    expect(names(log)).toEqual(['settings', 'change']);
    expect(engine.updateSettings({ muted: true, theme: 'sepia' as never })).toBe(false);
    expect(names(log)).toEqual(['settings', 'change']);
  });

  it('the first run gives the welcome tip once and turns tracking on', () => {
    const save = freshSave();
    save.progress.firstRunSeen = false;
    save.settings.trackingEnabled = false;
    const { engine } = makeEngine(save);
    engine.acknowledgeFirstRun();
    expect(engine.save.beans).toBe(25);
    expect(engine.save.lifetime.beansEarned).toBe(0);
    expect(engine.save.settings.trackingEnabled).toBe(true);
    liveSave(engine).progress.firstRunSeen = false;
    engine.acknowledgeFirstRun();
    expect(engine.save.beans).toBe(25);
  });

  it('a new engine and replaceSave fill in the catalogue cats', () => {
    const { engine, log } = makeEngine();
    expect(Object.keys(engine.save.cats)).toEqual(['mochi', 'marmalade', 'smoke', 'biscuit', 'pepper', 'nami', 'juniper']);
    engine.offlineVisitors.push('smoke');
    engine.reset();
    expect(Object.keys(engine.save.cats)).toHaveLength(7);
    expect(engine.offlineVisitors).toEqual([]);
    expect(names(log)).toEqual(['reset', 'change']);
  });

  it("a reset listener's edit goes out with the reset's one change, after every reset listener", () => {
    const { engine } = makeEngine();
    const seen: string[] = [];
    engine.on('reset', () => {
      seen.push('reset 1');
      engine.update((save) => {
        save.beans = 7;
      });
    });
    engine.on('reset', () => seen.push('reset 2'));
    engine.on('change', (save) => seen.push(`change ${save.beans}`));
    engine.reset();
    expect(seen).toEqual(['reset 1', 'reset 2', 'change 7']);
  });
});

describe("with the game's own tables", () => {
  it('fills all catalogue cats, grows to 16 at most, and labels style purchases in English', async () => {
    const { GameEngine } = await import('../../../src/game/rules/engine');
    const save = freshSave();
    save.lifetime.focusSeconds = 100 * 3600;
    save.beans = 1000;
    const engine = new GameEngine({ save, now: () => T0, rng: () => 0.99 });
    expect(Object.keys(engine.save.cats)).toHaveLength(14);
    expect(engine.maxCafeSize).toBe(16);
    engine.launch();
    expect(engine.save.cafe.size).toBe(16);
    expect(engine.nextGrowth).toBeNull();
    expect(engine.buyTheme('paper:brick')).toBe(true);
    expect(engine.save.transactions.entries.at(-1)).toMatchObject({ kind: 'buy', label: 'Wallpaper: Brick', amount: -200 });
    expect(engine.buy('string_lights')).toBe(false); // winter only, and this is May
  });
});

describe('sources, invitations and the room', () => {
  it('attach feeds ticks, resumes and batches, and detaches all three', () => {
    const listeners = {
      tick: [] as ((a: boolean, w: number) => void)[],
      resume: [] as ((s: number) => void)[],
      batch: [] as ((b: boolean) => void)[],
    };
    const source = {
      onTick: (l: (a: boolean, w: number) => void) => (
        listeners.tick.push(l),
        () => listeners.tick.splice(listeners.tick.indexOf(l), 1)
      ),
      onResume: (l: (s: number) => void) => (
        listeners.resume.push(l),
        () => listeners.resume.splice(listeners.resume.indexOf(l), 1)
      ),
      onBatch: (l: (b: boolean) => void) => (
        listeners.batch.push(l),
        () => listeners.batch.splice(listeners.batch.indexOf(l), 1)
      ),
    };
    const { engine, log } = makeEngine();
    liveSave(engine).settings.trackingEnabled = false;
    const detach = engine.attach(source, { simulated: true });
    listeners.batch[0]!(true);
    for (let i = 0; i < 30; i++) listeners.tick[0]!(true, T0 + i * 1000);
    listeners.batch[0]!(false);
    expect(names(log)).toEqual(['brew', 'change']);
    listeners.resume[0]!(100);
    detach();
    expect(listeners).toEqual({ tick: [], resume: [], batch: [] });
  });

  it('invites, sends away and clears', () => {
    const { engine, log } = makeEngine();
    expect(engine.featureCat('smoke')).toBe(false); // never met
    liveSave(engine).cats.smoke!.status = 'seen';
    expect(engine.featureCat('smoke')).toBe(true);
    expect(engine.featureCat('smoke')).toBe(true);
    expect(engine.unfeatureCat('mochi')).toBe(true); // a resident at home is sent away
    expect(engine.save.cafe.away).toEqual(['mochi']);
    expect(engine.unfeatureCat('mochi')).toBe(false);
    expect(engine.featureCat('mochi')).toBe(true);
    expect(engine.save.cafe).toMatchObject({ featured: ['smoke', 'mochi'], away: [] });
    // Ahead of the others: moved to the front once, then already there.
    expect(engine.featureCat('mochi', { ahead: true })).toBe(true);
    expect(engine.featureCat('mochi', { ahead: true })).toBe(true);
    expect(engine.save.cafe.featured).toEqual(['mochi', 'smoke']);
    expect(engine.clearFeatured()).toBe(true);
    expect(engine.clearFeatured()).toBe(false);
    expect(names(log).filter((n) => n === 'change')).toHaveLength(5);
  });

  it('moving a piece reports it and normalises the record', () => {
    const { engine } = makeEngine();
    expect(engine.moveItem({ uid: 'nope', defId: 'chair', gx: 0, gy: 0, flip: false })).toBe(false);
    expect(engine.moveItem({ uid: 'starter-chair', defId: 'chair', gx: 2.4, gy: 1.6, flip: true, facing: 3, mountY: 80.2 })).toBe(
      true,
    );
    expect(engine.save.cafe.placed.find((p) => p.uid === 'starter-chair')).toEqual({
      uid: 'starter-chair',
      defId: 'chair',
      gx: 2,
      gy: 2,
      flip: true,
      facing: 3,
      mountY: 72,
    });
    const r = engine.syncLayout(engine.save.cafe.placed.map((p) => (p.uid === 'starter-chair' ? { ...p, defId: 'rug' } : p)));
    expect(r.rejected).toEqual(['starter-chair']);
  });

  it('seeArrivals takes the unseen returns and publishes a change only when it took some', () => {
    const { engine, log } = makeEngine();
    expect(engine.seeArrivals()).toEqual([]);
    liveSave(engine).errands = {
      out: [],
      nextAtFocus: 0,
      count: 1,
      found: {},
      unseen: [{ catId: 'smoke', place: 'park', souvenir: 'acorn', dup: false, beans: 0, atIso: isoOf(T0), away: true }],
    };
    expect(engine.seeArrivals((r) => !r.away)).toEqual([]);
    expect(engine.seeArrivals()).toHaveLength(1);
    expect(names(log)).toEqual(['change']);
  });

  it('a real absence as the desktop host reports it ends the receipt, lastSeenAt and errands at the return', async () => {
    // The host's sampler: active while the last input is under a minute old,
    // idle ticks through the absence, then on the pass that sees input again
    // an active tick followed by the resume with the seconds since that input.
    const save = freshSave();
    for (const id of ['smoke', 'marmalade', 'biscuit'])
      save.cats[id] = { status: 'resident', visits: 3, bond: 0, outfit: {}, name: id };
    save.errands = {
      out: [{ catId: 'smoke', place: 'park', startIso: isoOf(T0), dueFocus: 1e9, dueIso: isoOf(T0 + 600_000), seed: 1 }],
      nextAtFocus: 1e9,
      count: 1,
      found: {},
      unseen: [],
    };
    const { engine, log, clock } = makeEngine(save);
    const send = await attachDesktopHost(engine);
    const pass = (atMs: number, idleMs: number, resumeSeconds?: number) => {
      clock.now = atMs;
      send('focus://tick', { active: idleMs < 60_000, ts: atMs });
      if (resumeSeconds !== undefined) send('system://resume', { idleSeconds: resumeSeconds });
    };
    const lastInput = T0 + 5_000;
    for (let at = T0 + 1_000; at <= T0 + 1_800_000; at += 1_000) pass(at, Math.max(0, at - lastInput));
    const back = T0 + 1_801_000;
    pass(back, 0, Math.floor((back - 1_000 - lastInput) / 1000));

    const receipt = engine.save.pendingReceipt!;
    expect(receipt.toIso).toBe(isoOf(back));
    expect(engine.save.lastSeenAt).toBe(isoOf(back));
    const errand = log.find((l) => l.name === 'errand')!.payload as { returned: { atIso: string }[] };
    expect(errand.returned).toEqual([expect.objectContaining({ atIso: isoOf(back) })]);
  });

  it('after a restart, the idle time the host counted from before the launch ends the receipt now, not in the future', async () => {
    // Quit at T0 with focus brewed; the café starts again 10 min 18 s later
    // and the launch builds the receipt. The X idle counter ran on while the
    // café was closed, so after the first input the host reports an idle
    // spell that began before the launch.
    const save = freshSave(T0 - 3_600_000);
    save.lastSeenAt = isoOf(T0);
    save.progress.ledger = { fromIso: isoOf(T0 - 1_600_000), focusSeconds: 1_500, beans: 50, visitors: [], newCats: [] };
    const start = T0 + 618_000;
    const { engine, clock } = makeEngine(save, { now: start });
    const send = await attachDesktopHost(engine);
    expect(engine.launch()!.toIso).toBe(isoOf(start));

    const input = start + 12_000;
    clock.now = input;
    send('focus://tick', { active: true, ts: input });
    send('system://resume', { idleSeconds: 654 });

    const receipt = engine.save.pendingReceipt!;
    expect(Date.parse(receipt.toIso)).toBeLessThanOrEqual(input);
    expect(Date.parse(engine.save.lastSeenAt)).toBeLessThanOrEqual(input);
    expect(receipt.fromIso).toBe(isoOf(T0 - 1_600_000));
  });

  it('resume brings due errands home at the end of the absence, marked away, and starts none', () => {
    const save = freshSave();
    for (const id of ['smoke', 'marmalade', 'biscuit'])
      save.cats[id] = { status: 'resident', visits: 3, bond: 0, outfit: {}, name: id };
    save.lastSeenAt = isoOf(T0 - 3 * 3_600_000);
    save.errands = {
      out: [
        {
          catId: 'smoke',
          place: 'library',
          startIso: isoOf(T0 - 4 * 3_600_000),
          dueFocus: 1e9,
          dueIso: isoOf(T0 - 3_600_000),
          seed: 1,
        },
      ],
      nextAtFocus: 1,
      count: 1,
      found: {},
      unseen: [],
    };
    const { engine, log, clock } = makeEngine(save);
    clock.now = T0; // three hours after the player was last seen
    engine.resume(3 * 3600);
    const errand = log.find((l) => l.name === 'errand')!.payload as {
      returned: { away: boolean; atIso: string }[];
      departed: unknown[];
      live: boolean;
    };
    expect(errand.live).toBe(false);
    expect(errand.departed).toEqual([]);
    expect(errand.returned).toEqual([expect.objectContaining({ away: true, atIso: isoOf(T0) })]);
  });
});

describe('ids and amounts from outside', () => {
  it('names inherited from Object are no cats, and a non-finite grant adds nothing', () => {
    const { engine, log } = makeEngine();
    liveSave(engine).beans = 50;
    expect(engine.pet('constructor')).toBe(false);
    expect(engine.playBond('__proto__')).toBe(false);
    expect(engine.featureCat('toString')).toBe(false);
    expect(engine.setOutfit('hasOwnProperty', 'head', null)).toBe(false);
    expect(({} as Record<string, unknown>).bond).toBeUndefined();
    grantDevBeans(engine, Number.POSITIVE_INFINITY);
    expect(engine.save.beans).toBe(50);
    grantDevBeans(engine, 500.9);
    expect(engine.save.beans).toBe(550);
    expect(engine.save.transactions.entries.at(-1)).toMatchObject({ kind: 'grant', label: 'Dev beans', amount: 500, dev: true });
    expect(names(log)).toEqual(['change', 'change']);
  });
});
