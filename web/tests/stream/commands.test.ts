import { describe, expect, it } from 'vitest';
import { findOutfit, guestWardrobe, nextHat, parseCommand } from '../../src/stream/commands';
import { outfitCatalog, type OutfitDef } from '../../src/game/content/outfits';

it.each([
  ['!visit', { kind: 'visit' }],
  ['  !VISIT now please ', { kind: 'visit' }],
  ['!hat', { kind: 'hat' }],
  ['!outfit   Rose    Hat ', { kind: 'outfit', name: 'Rose Hat' }],
  ['!outfit', { kind: 'outfit', name: '' }],
  [`!outfit ${'x'.repeat(60)}`, { kind: 'outfit', name: 'x'.repeat(40) }],
  ['visit', null],
  ['!visits', null],
  ['hello !visit', null],
  [`!visit ${'x'.repeat(200)}`, null],
])('parseCommand(%j) → %j', (text, expected) => {
  expect(parseCommand(text)).toEqual(expected);
});

describe('guest wardrobe', () => {
  const wardrobe = guestWardrobe();

  it('holds the everyday outfits of at most 120 beans, never a granted one', () => {
    expect(wardrobe.length).toBeGreaterThan(3);
    expect(wardrobe.every((o) => o.price <= 120 && o.grant === undefined)).toBe(true);
    expect(wardrobe.map((o) => o.id)).toContain('rose_hat');
    expect(wardrobe.map((o) => o.id)).not.toContain('founding_apron');
    expect(wardrobe.map((o) => o.id)).not.toContain('beret');
  });

  it.each([
    ['off', 'off'],
    ['None', 'off'],
    ['REMOVE', 'off'],
    ['rose hat', 'rose_hat'],
    ['rose_hat', 'rose_hat'],
    ['Party-Hat!', 'party_hat'],
    ['scarf', 'scarf'],
    ['glasses', 'round_glasses'],
    ['collar', 'flower_collar'],
    ['ro', null],
    ['', null],
    ['!!!', null],
    ['beret', null],
    ['tiara', null],
  ])('findOutfit(%j) → %j', (name, id) => {
    const found = findOutfit(name, wardrobe);
    expect(found === 'off' || found === null ? found : found.id).toBe(id);
  });

  it('a two-letter name finds an outfit whose key is exactly those letters, and apostrophes are ignored', () => {
    const tiny: OutfitDef[] = [
      { ...outfitCatalog[0]!, id: 'xo', name: 'Kiss' },
      { ...outfitCatalog[0]!, id: 'chef_toque', name: 'Chef’s Toque' },
    ];
    expect(findOutfit('XO', tiny)).toBe(tiny[0]);
    expect(findOutfit("chef's", tiny)).toBe(tiny[1]);
  });

  it('nextHat walks the head outfits in order and wraps', () => {
    const hats = wardrobe.filter((o) => o.slot === 'head').map((o) => o.id);
    expect(hats.length).toBeGreaterThan(1);
    expect(nextHat(undefined, wardrobe)?.id).toBe(hats[0]);
    expect(nextHat('bow_tie', wardrobe)?.id).toBe(hats[0]);
    expect(nextHat(hats[0], wardrobe)?.id).toBe(hats[1]);
    expect(nextHat(hats.at(-1), wardrobe)?.id).toBe(hats[0]);
    expect(nextHat(undefined, [])).toBeNull();
  });
});
