// Outside the rules the save is read-only by type: every write below, through
// the engine's view, an alias, a nested record or an event payload, must fail
// the type check (`make lint` type-checks the tests). The type has doors (a
// helper that takes the mutable record, `Object.assign`, `Reflect`, a
// property's descriptor), so in tests and development builds the view also
// refuses every write at run time, and so do the events' payloads.
// The engine's own operations are the way to change it.
import { describe, expect, it, vi } from 'vitest';
import { defaultCoat } from '../../../src/game/content/coats';
import type { Settings } from '../../../src/game/save';
import { liveSave } from '../../support/liveSave';
import { makeEngine, names, T0 } from './fixtures';

type Engine = ReturnType<typeof makeEngine>['engine'];

/** A helper that takes the mutable record, as one written for the rules does. */
const mute = (settings: Settings): void => {
  settings.musicOn = false;
};
const resize = (room: { size: number }): void => {
  room.size = 12;
};
const stock = (owned: Record<string, number>): void => {
  owned['lamp'] = 3;
};

describe('the save outside the rules', () => {
  it.each<[string, (engine: Engine) => unknown]>([
    [
      'a field',
      (engine) => {
        // @ts-expect-error the save is read-only outside the rules
        engine.save.beans = 1;
      },
    ],
    [
      'a nested list',
      (engine) => {
        const cafe = engine.save.cafe;
        // @ts-expect-error nested records are read-only too
        cafe.featured.push('mochi');
      },
    ],
    [
      'a record in a map',
      (engine) => {
        // @ts-expect-error and so are the records in maps
        engine.save.cats['mochi']!.bond = 3;
      },
    ],
    [
      'a delete',
      (engine) => {
        // @ts-expect-error no delete either
        delete engine.save.pendingReceipt;
      },
    ],
    ['a helper given the settings', (engine) => mute(engine.save.settings)],
    ['a structural helper given the café', (engine) => resize(engine.save.cafe)],
    ['a helper given a map', (engine) => stock(engine.save.ownedFurniture)],
    ['Object.assign on an alias', (engine) => Object.assign(engine.save.settings, { musicOn: false })],
    ['Reflect.set', (engine) => Reflect.set(engine.save, 'beans', 1)],
    ['Object.defineProperty', (engine) => Object.defineProperty(engine.save.lifetime, 'focusSeconds', { value: 9 })],
    ['freezing it', (engine) => Object.freeze(engine.save.cafe)],
    [
      "a property's descriptor",
      (engine) => {
        const settings = Object.getOwnPropertyDescriptor(engine.save, 'settings')!.value as Settings;
        settings.musicOn = false;
      },
    ],
    [
      "a list's descriptor among all",
      (engine) => (Object.getOwnPropertyDescriptors(engine.save.cafe).featured.value as string[]).push('mochi'),
    ],
  ])('refuses a write through %s at once', (_name, write) => {
    const { engine } = makeEngine();
    const before = JSON.stringify(engine.save);
    expect(() => write(engine)).toThrow(TypeError);
    expect(JSON.stringify(engine.save)).toBe(before);
  });

  it('hands the same guarded view to the change event', () => {
    const { engine } = makeEngine();
    const failed = vi.spyOn(console, 'error').mockImplementation(() => {});
    engine.on('change', (save) => {
      // @ts-expect-error the change event hands out the same read-only view
      save.settings.trackingEnabled = false;
    });
    engine.touch();
    expect(failed).toHaveBeenCalledWith('[game] change handler failed', expect.any(TypeError));
    expect(engine.save.settings.trackingEnabled).toBe(true);
    failed.mockRestore();
  });

  it("hands the café's live style to the theme event read-only", () => {
    const { engine } = makeEngine();
    liveSave(engine).beans = 100;
    expect(engine.buyTheme('wall:sage')).toBe(true);
    const failed = vi.spyOn(console, 'error').mockImplementation(() => {});
    engine.on('theme', (style) => {
      // @ts-expect-error the style is the café's own record
      style.wallColor = 'cream';
    });
    expect(engine.applyTheme({ wallColor: 'sage' })).toBe(true);
    expect(failed).toHaveBeenCalledWith('[game] theme handler failed', expect.any(TypeError));
    expect(engine.save.cafe.theme?.wallColor).toBe('sage');
    failed.mockRestore();
  });

  it('reads what the rules wrote last, as the same records each time', () => {
    const { engine } = makeEngine();
    const settings = engine.save.settings;
    expect(engine.updateSettings({ musicOn: !settings.musicOn })).toBe(true);
    expect(settings.musicOn).toBe(engine.save.settings.musicOn);
    expect(engine.save.settings).toBe(settings);
  });

  it('changes own cats through the engine, announced as a change', () => {
    const { engine, log } = makeEngine();
    const cat = engine.addOwnCat(defaultCoat, 'Biscotti');
    expect(cat).toMatchObject({ id: 'own-1', name: 'Biscotti', createdAt: new Date(T0).toISOString() });
    expect(engine.save.cats['own-1']).toMatchObject({ status: 'resident', name: 'Biscotti' });
    expect(engine.editOwnCat('own-1', { name: 'Latte' })).toBe(true);
    expect(engine.save.cats['own-1']?.name).toBe('Latte');
    expect(engine.editOwnCat('own-9', { name: 'Nobody' })).toBe(false);
    expect(engine.reconcileOwnCats()).toBe(false);
    expect(names(log).filter((name) => name === 'change')).toHaveLength(2);
  });
});
