// Outside the rules the save is read-only by type: every write below, through
// the engine's view, an alias, a nested record or an event payload, must fail
// the type check (`make lint` type-checks the tests), and the engine's own
// operations are the way to change it.
import { describe, expect, it } from 'vitest';
import { defaultCoat } from '../../../src/game/content/coats';
import { makeEngine, names, T0 } from './fixtures';

describe('the save outside the rules', () => {
  it('takes no write through the engine, an alias or a payload (checked by the compiler)', () => {
    const { engine } = makeEngine();
    const writes = (): void => {
      const s = engine.save;
      // @ts-expect-error the save is read-only outside the rules
      s.beans = 1;
      const cafe = s.cafe;
      // @ts-expect-error nested records are read-only too
      cafe.featured.push('mochi');
      // @ts-expect-error and so are the records in maps
      s.cats['mochi']!.bond = 3;
      // @ts-expect-error no delete either
      delete s.pendingReceipt;
      engine.on('change', (save) => {
        // @ts-expect-error the change event hands out the same read-only view
        save.settings.trackingEnabled = false;
      });
    };
    expect(writes).toBeTypeOf('function');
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
