import { describe, expect, it } from 'vitest';
import { createOwnCat, editOwnCat, nextOwnCatId, ownCatArrivalToast, reconcileOwnCats } from '../../../src/game/content/ownCats';
import { defaultCoat } from '../../../src/game/content/coats';
import { newSave } from '../../../src/game/save/load';
import type { CustomCat } from '../../../src/game/save/customCats';

const own = (n: number, name = `Cat ${n}`): CustomCat => ({
  id: `own-${n}`,
  name,
  coat: { ...defaultCoat },
  createdAt: '2026-01-05T10:00:00.000Z',
});

describe('own cats', () => {
  it('takes the smallest free id', () => {
    const save = newSave(0);
    save.customCats = [own(1), own(3)];
    expect(nextOwnCatId(save)).toBe('own-2');
  });

  it('creates a resident cat under a clean name, up to three', () => {
    const save = newSave(0);
    const cat = createOwnCat(
      save,
      { pattern: 'calico', color: 'white', white: 'lots', eyes: 'blue' },
      '  Tom\u200B  Kat\n',
      Date.UTC(2026, 0, 5),
    );
    expect(cat).toEqual({
      id: 'own-1',
      name: 'Tom Kat',
      coat: { pattern: 'calico', color: 'black', white: 'none', eyes: 'blue' },
      createdAt: '2026-01-05T00:00:00.000Z',
    });
    expect(save.cats['own-1']).toEqual({ status: 'resident', visits: 0, bond: 0, outfit: {}, name: 'Tom Kat' });
    expect(createOwnCat(save, defaultCoat, '\u200B')).toBeUndefined();
    createOwnCat(save, defaultCoat, 'B');
    createOwnCat(save, defaultCoat, 'C');
    expect(createOwnCat(save, defaultCoat, 'D')).toBeUndefined();
    expect(save.customCats).toHaveLength(3);
  });

  it('edits any of eight loaded cats in place', () => {
    const save = newSave(0);
    save.customCats = Array.from({ length: 8 }, (_, i) => own(i + 1));
    reconcileOwnCats(save);
    expect(editOwnCat(save, 'own-8', { name: 'Pip' })).toBe(true);
    expect(save.customCats[7]!.name).toBe('Pip');
    expect(save.cats['own-8']!.name).toBe('Pip');
    expect(editOwnCat(save, 'own-8', { name: '   ' })).toBe(false);
    expect(editOwnCat(save, 'own-9', { name: 'X' })).toBe(false);
  });

  it('reconciles: drops entries of own cats that are gone, never a catalogue cat', () => {
    const save = newSave(0);
    save.cats['own-2'] = { status: 'resident', visits: 4, bond: 9, outfit: {}, name: 'Gone' };
    save.cats.smoke = { status: 'seen', visits: 1, bond: 0, outfit: {}, name: 'Smoke' };
    save.cafe.featured = ['own-2', 'smoke'];
    save.cafe.away = ['own-2'];
    save.customCats = [own(1)];
    expect(reconcileOwnCats(save)).toBe(true);
    expect(Object.keys(save.cats).sort()).toEqual(['mochi', 'own-1', 'smoke']);
    expect(save.cafe.featured).toEqual(['smoke']);
    expect(save.cafe.away).toEqual([]);
    expect(reconcileOwnCats(save)).toBe(false);
  });

  it('welcomes a cat, literally', () => {
    expect(ownCatArrivalToast(' $& ')).toEqual({ head: 'Your cat moved in', title: '$&', blurb: '$& found the café. Home now.' });
    expect(ownCatArrivalToast('  ').title).toBe('Your cat');
  });
});
