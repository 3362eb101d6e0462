import { afterEach, describe, expect, it } from 'vitest';
import { createRegularDirector, type RegularActor } from '../../../src/app/wiring/regular';
import { wireSeasons } from '../../../src/app/wiring/seasons';
import { setSeasonDate } from '../../../src/game/content';
import { newSave } from '../../../src/game/save';
import { fakeUpdate } from '../../support/engineUpdate';

const T0 = new Date(2026, 2, 2, 9, 0).getTime();

function world() {
  let t = T0;
  const save = newSave(T0);
  const cat = (name: string) => ({ status: 'resident' as const, visits: 3, bond: 1, outfit: {}, name });
  save.cats = { mochi: cat('Mochi'), pip: cat('Pip') };
  const said: string[] = [];
  const actor = (id: string): RegularActor => ({
    state: 'idle',
    forced: null,
    say: (text) => said.push(`${id}:${text}`),
    play: () => {},
  });
  const actors = new Map([
    ['mochi', actor('mochi')],
    ['pip', actor('pip')],
  ]);
  const homes: string[] = [];
  const toasts: string[] = [];
  let covered = false;
  const director = { guest: null as string | null };
  const saves = fakeUpdate(() => save);
  const reg = createRegularDirector({
    engine: { save, content: { cats: [{ id: 'mochi' }, { id: 'pip' }] }, now: () => t, update: saves.update },
    director,
    room: {
      setCatHome: (id, on) => homes.push(`${on ? '+' : '-'}${id}`),
      cheerCat: (_id, _n, land) => land(),
    },
    actors,
    syncDirector: () => {},
    reward: () => {},
    toast: (texts) => toasts.push(texts().title),
    hello: () => {},
    changed: () => {},
    isSuspended: () => false,
    isCovered: () => covered,
    nameOf: (id) => save.cats[id]?.name ?? id,
    formatTime: () => '9:00',
  });
  return {
    reg,
    save,
    said,
    homes,
    toasts,
    director,
    saves,
    at: (ms: number) => (t = ms),
    cover: (on: boolean) => (covered = on),
  };
}

describe('regular director', () => {
  it('a clock-in while covered waits, plays at the next tick after, and is dropped after two hours', () => {
    const w = world();
    w.cover(true);
    w.reg.tick(true, T0);
    expect(w.director.guest).toBe('mochi');
    expect(w.toasts).toEqual([]);
    w.cover(false);
    w.at(T0 + 1000);
    w.reg.tick(true, T0 + 1000);
    // The clock-in went out as a change; the second, eventless step did not.
    expect(w.saves.changes).toBe(1);
    expect(w.said).toEqual(['mochi:clocking in']);
    expect(w.toasts).toEqual(['Mochi']);
    expect(w.reg.peekLine()).toBe('Mochi clocked in at 9:00');

    const late = world();
    late.cover(true);
    late.reg.tick(true, T0);
    late.cover(false);
    late.at(T0 + 7_200_001);
    late.reg.tick(true, T0 + 7_200_001);
    expect(late.said).not.toContain('mochi:clocking in');
    expect(late.toasts).toEqual([]);
  });

  it('choosing another regular after the clock-in moves the seat to it', () => {
    const w = world();
    w.reg.tick(true, T0);
    w.said.length = 0;
    w.reg.choose('pip');
    expect(w.director.guest).toBe('pip');
    expect(w.homes).toEqual(['+mochi', '-mochi', '+pip']);
    expect(w.said).toEqual(['pip:clocking in']);
    expect(w.save.regular?.clockInCat).toBe('pip');
    expect(w.saves.changes).toBe(2);
    w.reg.choose('nobody');
    expect(w.save.regular?.catId).toBe('pip');
    expect(w.saves.changes).toBe(2);
  });
});

describe('seasons runtime', () => {
  afterEach(() => setSeasonDate(null));

  function seasons(canGreet = () => true) {
    let t = new Date(2026, 6, 1).getTime();
    const save = newSave(t);
    const looks: string[] = [];
    const toasts: string[] = [];
    const saves = fakeUpdate(() => save);
    const rt = wireSeasons({
      engine: { save, now: () => t, update: saves.update },
      room: { setFurnitureLook: (p, l) => looks.push(`${p}=${l}`) },
      toast: (texts) => toasts.push(texts.head),
      reward: () => {},
      say: (title) => title,
      changed: () => {},
      canGreet,
    });
    return { rt, looks, toasts, save, saves, at: (ms: number) => (t = ms) };
  }

  it('dresses the window for winter and back, and greets a season once, retrying a held greeting', () => {
    let may = false;
    const s = seasons(() => may);
    s.rt.setDate(new Date(2026, 11, 20));
    expect(s.looks).toEqual(['window=window_winter']);
    expect(s.rt.current()).toBe('winter');
    expect(s.toasts).toEqual([]);
    may = true;
    s.rt.sync();
    s.rt.sync();
    expect(s.toasts).toHaveLength(1);
    // The greeting is marked in the save through the engine, as one change.
    expect(s.saves.changes).toBe(1);
    expect(s.save.seasons?.greeted).toHaveLength(1);
    s.rt.setDate(null);
    expect(s.looks).toEqual(['window=window_winter', 'window=null']);
  });

  it('ticks sync at most once a minute', () => {
    const s = seasons();
    s.rt.tick(0);
    s.rt.setDate(new Date(2026, 11, 20));
    s.looks.length = 0;
    s.rt.setDate(null);
    s.looks.length = 0;
    setSeasonDate(new Date(2026, 11, 20));
    s.rt.tick(30_000);
    expect(s.looks).toEqual([]);
    s.rt.tick(60_000);
    expect(s.looks).toEqual(['window=window_winter']);
  });
});

describe('room life', () => {
  afterEach(() => setSeasonDate(null));

  it('greets the season only after start and with no dialog open', async () => {
    const { wireRoomLife } = await import('../../../src/app/wiring/roomLife');
    const { ModalStack } = await import('../../../src/ui/modalStack');
    setSeasonDate(new Date(2026, 11, 20));
    const save = newSave(Date.now());
    const cheers: string[] = [];
    const modals = new ModalStack({ addEventListener() {}, activeElement: null } as unknown as Document);
    const handlers: Record<string, (() => void)[]> = {};
    const life = wireRoomLife({
      engine: {
        save,
        content: { cats: [] },
        now: () => Date.now(),
        touch: () => {},
        update: fakeUpdate(() => save).update,
        on: (name: string, h: () => void) => {
          (handlers[name] ??= []).push(h);
          return () => {};
        },
      } as never,
      ui: {
        cheer: (t) => cheers.push(typeof t === 'function' ? t().head : t.head),
        reward: () => {},
        say: () => {},
        blocked: () => false,
        coachRunning: () => false,
        foundingWaiting: () => false,
        refreshHud: () => {},
      },
      director: { guest: null },
      room: { setCatHome: () => {}, cheerCat: () => {}, setFurnitureLook: () => {} },
      actors: new Map(),
      syncDirector: () => {},
      isSuspended: () => false,
      nameOf: (id) => id,
      host: { querySelector: () => null } as unknown as HTMLElement,
      modals,
    });
    handlers.change?.forEach((h) => h());
    expect(cheers).toEqual([]);
    const remove = modals.push({ id: 'history', close() {} });
    life.start();
    expect(cheers).toEqual([]);
    remove();
    life.seasons.sync();
    expect(cheers).toHaveLength(1);
    life.seasons.sync();
    expect(cheers).toHaveLength(1);
    life.destroy();
  });
});
