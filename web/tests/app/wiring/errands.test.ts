// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { souvenirCatalog } from '../../../src/game/content';
import { ModalStack } from '../../../src/ui/modalStack';
import { Panels } from '../../../src/app/wiring/panels';
import { GameEngine } from '../../../src/game/rules/engine';
import { newSave, type ErrandOut } from '../../../src/game/save';
import { LEAVE_AFTER_MS, wireErrandsUi } from '../../../src/app/wiring/errands';

const T0 = Date.UTC(2026, 2, 2, 9, 0);

/** `slowCheers`: the hearts are still in the air (their landing is kept, not run). */
function world(o: { suspended?: boolean; slowCheers?: boolean } = {}) {
  document.head.innerHTML = '';
  document.body.innerHTML = '<div id="host"></div>';
  const host = document.getElementById('host')!;
  let now = T0;
  const save = newSave(T0);
  const cat = (name: string) => ({ status: 'resident' as const, visits: 3, bond: 1, outfit: {}, name });
  save.cats.mochi = cat('Mochi');
  save.cats.pip = cat('Pip');
  const engine = new GameEngine({ save, now: () => now });
  const said: string[] = [];
  const actors = new Map(['mochi', 'pip'].map((id) => [id, { say: (text: string) => said.push(`${id}:${text}`) }]));
  const painted: string[] = [];
  const cheered: string[] = [];
  const landings: (() => void)[] = [];
  const state = { suspended: o.suspended ?? false, syncs: 0 };
  const modals = new ModalStack(document);
  const ui = wireErrandsUi({
    host,
    engine,
    room: {
      cheerCat: (id, _hearts, onLand) => {
        cheered.push(id);
        if (o.slowCheers) landings.push(onLand);
        else onLand();
      },
      repaintFurniture: (id) => {
        painted.push(id);
        return true;
      },
    },
    actors,
    nameOf: (id) => id,
    syncDirector: () => state.syncs++,
    reward: () => {},
    isSuspended: () => state.suspended,
    panels: new Panels(modals),
  });
  const out = (catId: string, place: string, seed: number): ErrandOut => ({
    catId,
    place,
    startIso: new Date(now - 60_000).toISOString(),
    dueFocus: save.lifetime.focusSeconds,
    dueIso: new Date(now - 1000).toISOString(),
    seed,
  });
  const send = (...errands: ErrandOut[]) => {
    save.errands ??= { out: [], nextAtFocus: 0, count: 0, found: {}, unseen: [] };
    save.errands.out.push(...errands);
  };
  const heads = () =>
    Array.from(host.querySelectorAll('.sv-grow--souv .sv-toast__head'))
      .map((n) => n.textContent)
      .reverse();
  return {
    host,
    save,
    engine,
    ui,
    said,
    painted,
    cheered,
    landings,
    state,
    modals,
    out,
    send,
    heads,
    advance: (ms: number) => (now += ms),
  };
}

const flush = () => new Promise<void>((ok) => queueMicrotask(ok));

describe('errands on screen', () => {
  afterEach(() => vi.useRealTimers());

  it('shows a return at most once: the resume’s returns and afterStart list the same one', async () => {
    const w = world();
    w.send(w.out('mochi', 'fish_market', 1));
    w.engine.runErrands(T0, false);
    w.ui.afterStart();
    await flush();
    expect(w.heads()).toEqual(['Back from the fish market']);
    expect(w.said).toEqual(['mochi:for you']);
    expect(w.save.errands!.unseen).toEqual([]);
    expect(w.cheered).toEqual([]);
  });

  it('holds live returns while suspended and shows both, in order, after the next change', () => {
    const w = world({ suspended: true });
    w.send(w.out('mochi', 'fish_market', 1), w.out('pip', 'library', 2));
    w.engine.runErrands(T0, true);
    expect(w.heads()).toEqual([]);
    w.engine.touch();
    expect(w.heads()).toEqual([]);
    w.state.suspended = false;
    w.engine.touch();
    expect(w.heads()).toEqual(['Back from the fish market', 'Back from the library']);
    expect(w.cheered).toEqual(['mochi', 'pip']);
    expect(w.save.errands!.unseen).toEqual([]);
  });

  it('cheers every live return at once; each toast follows its own cheer, in order', () => {
    const w = world({ slowCheers: true });
    w.send(w.out('mochi', 'fish_market', 1), w.out('pip', 'library', 2));
    w.engine.runErrands(T0, true);
    expect(w.cheered).toEqual(['mochi', 'pip']);
    expect(w.heads()).toEqual([]);
    for (const land of w.landings) land();
    expect(w.heads()).toEqual(['Back from the fish market', 'Back from the library']);
  });

  it('a spare: "another one" and a toast naming its beans', () => {
    const w = world();
    w.send(w.out('pip', 'bakery', 3));
    w.save.errands!.found = Object.fromEntries(
      souvenirCatalog.souvenirs.map((s) => [s.id, { at: new Date(T0).toISOString(), by: 'mochi', n: 1 }]),
    );
    w.engine.runErrands(T0, true);
    expect(w.said).toEqual(['pip:another one']);
    expect(w.host.querySelector('.sv-grow--souv .sv-toast__blurb')?.textContent).toBe(
      'Pip found another one. The spare is worth 8 beans.',
    );
  });

  it('returns with a receipt pending give no toast; they are receipt rows until collected', async () => {
    const w = world();
    w.send(w.out('pip', 'park', 4));
    w.save.pendingReceipt = {
      fromIso: new Date(T0 - 3_600_000).toISOString(),
      toIso: new Date(T0).toISOString(),
      focusSeconds: 60,
      beans: 1,
      visitors: [],
      newCats: [],
      gifts: [],
    };
    w.engine.runErrands(T0, false);
    await flush();
    w.ui.afterStart();
    expect(w.heads()).toEqual([]);
    const rows = w.ui.receiptRows();
    expect(rows).toHaveLength(1);
    expect(rows[0]).toMatchObject({ label: expect.stringMatching(/^Pip ·\u00a0/), value: 'new', isNew: true });
    w.ui.collected();
    expect(w.save.errands!.unseen).toEqual([]);
    expect(w.ui.receiptRows()).toEqual([]);
  });

  it('repaints the wall shelf only when the newest three souvenirs change', () => {
    const w = world();
    expect(w.painted).toEqual(['souvenir_shelf']);
    w.send(w.out('pip', 'park', 5));
    w.save.errands!.found = Object.fromEntries(
      souvenirCatalog.souvenirs.map((s) => [s.id, { at: new Date(T0 - 5000).toISOString(), by: 'mochi', n: 1 }]),
    );
    w.engine.runErrands(T0, true);
    expect(w.painted).toHaveLength(2);
    // Another spare: n counts up, the three newest stay the same.
    w.send(w.out('mochi', 'park', 6));
    w.engine.runErrands(T0, true);
    expect(w.said).toEqual(['pip:another one', 'mochi:another one']);
    expect(w.painted).toHaveLength(2);
  });

  it('a departing cat says "back soon" and leaves once the bubble had its moment', () => {
    vi.useFakeTimers();
    const w = world();
    const syncs = w.state.syncs;
    w.engine.on('errand', () => {});
    (w.engine as unknown as { deliver: (n: string, p: unknown) => void }).deliver('errand', {
      departed: [w.out('pip', 'park', 7)],
      returned: [],
      live: true,
    });
    expect(w.said).toEqual(['pip:back soon']);
    expect(w.state.syncs).toBe(syncs);
    vi.advanceTimersByTime(LEAVE_AFTER_MS);
    expect(w.state.syncs).toBe(syncs + 1);
  });

  it('the shelf: few-cats intro, 25 souvenirs, a souvenir found twice; another dialog on top closes it', () => {
    const w = world();
    w.save.cats.pip!.status = 'seen';
    const first = souvenirCatalog.souvenirs[0]!;
    w.save.errands = {
      out: [],
      nextAtFocus: 0,
      count: 0,
      unseen: [],
      found: { [first.id]: { at: new Date(T0).toISOString(), by: 'mochi', n: 2 } },
    };
    w.ui.codexShelf.open();
    const shelf = w.host.querySelector('.sv-souv')!;
    expect(shelf.querySelector('.sv-souv__intro')?.textContent).toBe(
      'Once two cats live here, they take turns running errands during long focus and bring souvenirs home.',
    );
    expect(shelf.querySelectorAll('.sv-souv__card')).toHaveLength(25);
    expect(shelf.querySelector('.sv-codex__count')?.textContent).toBe('1/25');
    (shelf.querySelector(`[data-souvenir="${first.id}"]`) as HTMLElement).click();
    expect(w.host.querySelector('.sv-souv__meta')?.textContent).toMatch(/^Found .+ ·\u00a0brought home 2 times$/);
    expect(w.modals.top()?.id).toBe('souvenirs');
    w.modals.push({ id: 'codex', close: () => {} });
    expect(w.host.querySelector('.sv-souv')).toBeNull();
  });
});
