import { describe, expect, it, vi } from 'vitest';
import { watchLanguage } from '../../../src/app/wiring/language';
import { newSave, type SaveData, type Settings } from '../../../src/game/save';
import { SaveScheduler } from '../../../src/storage/scheduler';

/**
 * The language watch over a real save scheduler whose writes wait until the
 * test lets them land; `tick` is the game changing meanwhile, as it does
 * every second while the player is there.
 */
function setup(o: { kind?: string; failWrite?: boolean } = {}) {
  const save = newSave(0);
  const order: string[] = [];
  let onSettings: ((s: Settings) => void) | null = null;
  const engine = {
    save,
    on: (name: string, h: (p: never) => void) => {
      if (name === 'settings') onSettings = h as never;
      return () => {};
    },
  };
  const landing: (() => void)[] = [];
  const written: number[] = [];
  const backend = {
    save: (s: SaveData) => {
      const beans = s.beans;
      return new Promise<void>((ok, no) => {
        landing.push(() => {
          if (o.failWrite) return no(new Error('disk full'));
          order.push(`written ${beans}`);
          written.push(beans);
          ok();
        });
      });
    },
  };
  const scheduler = new SaveScheduler(backend, { log: () => {} });
  const cancel = scheduler.cancel.bind(scheduler);
  scheduler.cancel = () => {
    order.push('cancel');
    cancel();
  };
  const reload = vi.fn(() => order.push('reload'));
  const log = vi.fn();
  watchLanguage({
    engine: engine as never,
    scheduler,
    backend: { kind: o.kind ?? 'local' },
    reload,
    store: () => order.push('store'),
    log,
  });
  const change = (locale: string) => {
    save.settings.locale = locale as never;
    onSettings!(save.settings);
  };
  const tick = () => {
    save.beans++;
    scheduler.request({ ...save });
  };
  /** Lets the oldest write waiting land, once one is waiting. */
  const land = async () => {
    await vi.waitFor(() => expect(landing.length).toBeGreaterThan(0));
    landing.shift()!();
  };
  return { change, tick, land, order, reload, log, written };
}

describe('language change', () => {
  it('reloads only after the save is written', async () => {
    const t = setup();
    t.change('de');
    await Promise.resolve();
    expect(t.reload).not.toHaveBeenCalled();
    await t.land();
    await vi.waitFor(() => expect(t.reload).toHaveBeenCalledOnce());
    expect(t.order).toEqual(['store', 'written 0', 'cancel', 'reload']);
  });

  it('a change while the write is on its way is written too, then the page reloads', async () => {
    const t = setup();
    t.change('de');
    t.tick();
    await t.land();
    t.tick();
    await t.land();
    await vi.waitFor(() => expect(t.reload).toHaveBeenCalledOnce());
    expect(t.order).toEqual(['store', 'written 1', 'written 2', 'cancel', 'reload']);
    expect(t.log).not.toHaveBeenCalled();
  });

  it.each([
    ['a failed write', { failWrite: true }],
    ['the memory store', { kind: 'memory' }],
  ])('does not reload with %s', async (_n, opts) => {
    const t = setup(opts);
    t.change('fr');
    await t.land();
    await new Promise((ok) => setTimeout(ok, 0));
    expect(t.reload).not.toHaveBeenCalled();
  });

  it('ignores a settings change that keeps the language', async () => {
    const t = setup();
    t.change('auto');
    await new Promise((ok) => setTimeout(ok, 0));
    expect(t.order).toEqual([]);
  });
});
