import { describe, expect, it } from 'vitest';
import { seasonCards, seasonCardSummary, seasonContent, seasonEntryStatus } from '../../../src/game/content/seasonCards';
import { newSave } from '../../../src/game/save/load';

describe('season content and cards', () => {
  it('lists what winter brings', () => {
    const w = seasonContent('winter');
    expect(w.cats.map((c) => c.id)).toEqual(['juniper', 'chestnut']);
    expect(w.furniture.map((f) => f.id)).toEqual(['string_lights', 'wreath', 'winter_tree', 'cocoa_bar']);
    expect(w.outfits.map((o) => o.id)).toEqual(['earmuffs', 'winter_scarf']);
    expect(w.souvenirs.map((s) => s.id)).toEqual(['snow_globe', 'mitten']);
  });

  it('puts the active season first and counts what the player has', () => {
    const save = newSave(0);
    save.ownedOutfits.push('earmuffs');
    save.cats.juniper = { status: 'resident', visits: 3, bond: 0, outfit: {}, name: '' };
    const cards = seasonCards(save, new Date(2026, 6, 4, 12));
    expect(cards.map((c) => c.id)).toEqual(['summer', 'autumn', 'winter', 'spring']);
    const winter = cards[2]!;
    expect(winter.on).toBe(false);
    expect(winter.line).toBe('Comes back every winter, December to February.');
    expect(winter.nextMs).toBe(new Date(2026, 11, 1).getTime());
    expect(winter.entries.filter((e) => e.have).map((e) => e.id)).toEqual(['juniper', 'earmuffs']);
    expect(winter.entries.find((e) => e.id === 'juniper')!.name).toBe('Juniper');
    expect(winter.entries.find((e) => e.id === 'chestnut')!.name).toBe('A winter guest');
    expect(seasonCardSummary(winter)).toBe(
      'Comes back every winter, December to February. 2 of 10 found. Yours to keep all year.',
    );
    expect(seasonCardSummary(cards[0]!)).toBe('Iced drinks and long sunny naps.');
  });

  it.each([
    [{ kind: 'cat', home: true, have: true }, false, 'Lives here all year'],
    [{ kind: 'cat', have: true }, false, 'Visits again next winter'],
    [{ kind: 'cat', have: false }, true, 'May drop by'],
    [{ kind: 'souvenir', have: false }, false, 'Turns up in winter'],
    [{ kind: 'outfit', have: false }, true, 'In the Wardrobe now'],
    [{ kind: 'furniture', have: false }, true, 'In the Shop now'],
    [{ kind: 'furniture', have: false }, false, 'Back in winter'],
    [{ kind: 'outfit', have: true }, false, 'Yours, all year'],
  ] as const)('status of %o, on %s', (entry, on, text) => {
    expect(seasonEntryStatus({ id: 'x', name: 'x', ...entry }, on, 'winter')).toBe(text);
  });
});
