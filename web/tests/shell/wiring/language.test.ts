import { describe, expect, it, vi } from 'vitest';
import { watchLanguage } from '../../../src/shell/wiring/language';
import { newSave, type Settings } from '../../../src/game/save';

function setup(o: { kind?: string; failWrite?: boolean } = {}) {
  const save = newSave(0);
  const order: string[] = [];
  let pending = false;
  let onSettings: ((s: Settings) => void) | null = null;
  const engine = {
    save,
    on: (name: string, h: (p: never) => void) => {
      if (name === 'settings') onSettings = h as never;
      return () => {};
    },
  };
  let release!: () => void;
  const scheduler = {
    request: () => {
      pending = true;
    },
    flush: () =>
      new Promise<void>((ok) => {
        release = () => {
          order.push('written');
          if (!o.failWrite) pending = false;
          ok();
        };
      }),
    cancel: () => order.push('cancel'),
    get hasPending() {
      return pending;
    },
  };
  const reload = vi.fn(() => order.push('reload'));
  watchLanguage({
    engine: engine as never,
    scheduler,
    backend: { kind: o.kind ?? 'local' },
    reload,
    store: () => order.push('store'),
    log: () => {},
  });
  const change = (locale: string) => {
    save.settings.locale = locale as never;
    onSettings!(save.settings);
  };
  return { change, order, reload, release: () => release() };
}

describe('language change', () => {
  it('reloads only after the save is written', async () => {
    const t = setup();
    t.change('de');
    await Promise.resolve();
    expect(t.reload).not.toHaveBeenCalled();
    t.release();
    await vi.waitFor(() => expect(t.reload).toHaveBeenCalledOnce());
    expect(t.order).toEqual(['store', 'written', 'cancel', 'reload']);
  });

  it.each([
    ['a failed write', { failWrite: true }],
    ['the memory store', { kind: 'memory' }],
  ])('does not reload with %s', async (_n, opts) => {
    const t = setup(opts);
    t.change('fr');
    t.release();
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
