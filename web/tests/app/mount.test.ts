// @vitest-environment happy-dom
// The mount's gates with the stage, sheets and room replaced by recording
// fakes: brews held while suspended, the engine's saves, and the order of
// the start.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { MemorySaveBackend } from '../../src/storage/backends';
import { liveSave } from '../support/liveSave';

const roomCalls: string[] = [];

vi.mock('../../src/stage/catSheets', () => ({ loadCatSheets: async () => ({ sheets: [], errors: [] }) }));
vi.mock('../../src/room/room', () => ({
  createRoom: async () => {
    const room = {
      view: {},
      baseWidth: 204,
      baseHeight: 186,
      editMode: false,
      opaqueRects: () => [],
      setTheme: () => {},
      setSize: () => {},
      setPlaced: () => {},
      getPlaced: () => [],
      addCat: () => {},
      removeCat: (_id: string, o: { onGone?: () => void } = {}) => o.onGone?.(),
      cheerCat: (_id: string, _n: number, onLand: () => void) => onLand(),
      cheerItem: () => {},
      heartCat: () => {},
      popBeans: (n: number) => roomCalls.push(`pop ${n}`),
      sparkle: () => roomCalls.push('sparkle'),
      setReducedMotion: () => {},
      setSuspended: (on: boolean) => roomCalls.push(`suspended ${on}`),
      setCatHome: () => {},
      setFurnitureLook: () => {},
      repaintFurniture: () => true,
      thumbnail: () => null,
      on: () => () => {},
    };
    return room;
  },
}));

const { mountGame } = await import('../../src/app/mount');

function fakeStage() {
  const calls: string[] = [];
  const stage = {
    baseWidth: 204,
    baseHeight: 186,
    world: { addChild: () => {} },
    canvas: document.createElement('canvas'),
    setBaseSize: (w: number, h: number) => calls.push(`base ${w}x${h}`),
    requestRender: () => {},
    setAnimating: (on: boolean) => calls.push(`animating ${on}`),
    onTick: () => () => {},
  };
  return { stage, calls };
}

afterEach(() => {
  roomCalls.length = 0;
  document.body.replaceChildren();
  vi.useRealTimers();
});

async function mounted() {
  const { stage, calls } = fakeStage();
  const host = document.createElement('div');
  document.body.append(host);
  const backend = new MemorySaveBackend();
  const activity = { onTick: () => () => {}, onResume: () => () => {} };
  const { game: handle, hooks } = await mountGame({ stage: stage as never, host, backend, activity });
  return { handle, hooks, calls, backend };
}

describe('mountGame', () => {
  it('errands pick among the cats in the room; own cats stay in step with the save after a reset', async () => {
    const { handle, hooks } = await mounted();
    const engine = handle.engine;
    hooks.director.sync(engine.save, engine.now());
    expect(hooks.director.presentIds.length).toBeGreaterThan(0);
    // The engine's errand runner reads the room's cats through its presence option.
    expect((engine as unknown as { presence(): readonly string[] }).presence()).toEqual(hooks.director.presentIds);
    expect(hooks.ownCats.create({ pattern: 'tabby', color: 'ginger', white: 'none', eyes: 'green' }, 'Biscotti')?.id).toBe(
      'own-1',
    );
    expect(engine.save.cats['own-1']).toMatchObject({ status: 'resident', name: 'Biscotti' });
    const stale = structuredClone(liveSave(engine));
    delete stale.customCats;
    engine.replaceSave(stale);
    expect(engine.save.cats['own-1']).toBeUndefined();
  });

  it('holds brews while the host suspends the game and shows one merged pop on resume', async () => {
    const { handle, hooks } = await mounted();
    const engine = handle.engine;
    liveSave(engine).settings.beanPopAnimation = true;
    handle.setSuspended(true);
    expect(hooks.suspended).toBe(true);
    const brew = (beans: number, stepUp = false) =>
      (engine as unknown as { deliver(n: string, p: unknown): void }).deliver('brew', {
        beans,
        stepUp,
        milestone: false,
        summary: false,
      });
    brew(2, true);
    brew(3);
    expect(roomCalls.filter((c) => c.startsWith('pop') || c === 'sparkle')).toEqual([]);
    handle.setSuspended(false);
    // One summary: the beans added up, the step-up dropped while away.
    expect(roomCalls.filter((c) => c.startsWith('pop') || c === 'sparkle')).toEqual(['pop 5']);
  });

  it('a held brew of no beans shows nothing', async () => {
    const { handle } = await mounted();
    handle.setSuspended(true);
    (handle.engine as unknown as { deliver(n: string, p: unknown): void }).deliver('brew', {
      beans: 0,
      stepUp: true,
      milestone: false,
      summary: false,
    });
    handle.setSuspended(false);
    expect(roomCalls.filter((c) => c.startsWith('pop') || c === 'sparkle')).toEqual([]);
  });

  it('suspension stops the stage and the room; resuming asks for frames again', async () => {
    const { handle, calls } = await mounted();
    calls.length = 0;
    handle.setSuspended(true);
    expect(calls).toEqual(['animating false']);
    expect(roomCalls).toContain('suspended true');
    handle.setSuspended(false);
    expect(calls).toEqual(['animating false', 'animating true']);
    expect(roomCalls).toContain('suspended false');
  });

  it('every engine change asks for a save, written at once the first time', async () => {
    const { handle, hooks, backend } = await mounted();
    const saved = vi.spyOn(backend, 'save');
    handle.engine.updateSettings({ trackingEnabled: true });
    await hooks.scheduler.flush();
    expect(saved).toHaveBeenCalled();
    expect((await backend.load()).save.settings.trackingEnabled).toBe(true);
  });
});
