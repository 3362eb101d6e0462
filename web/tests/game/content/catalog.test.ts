import { describe, expect, it } from 'vitest';
import { behaviourTable } from '../../../src/game/content/catBehaviourTable';
import {
  behaviourTableFor,
  catCatalog,
  catDisplayName,
  catQuirksOf,
  contentCatalog,
  furnitureCatalog,
  grantFounderOutfit,
  lovesPlay,
  meetingAction,
  toyLove,
  toySlots,
  validateContent,
  type MeetingBody,
} from '../../../src/game/content/catalog';
import { newSave } from '../../../src/game/save/load';
import { newCatState } from '../../../src/game/save/catState';

describe('content tables', () => {
  // The multiplier leaves starter pieces out, so a fresh café must stand on them alone.
  it('a new café stands on exactly the pieces marked as starters', () => {
    const placed = new Set(newSave(0).cafe.placed.map((p) => p.defId));
    const starters = new Set(contentCatalog.furniture.filter((f) => f.starter).map((f) => f.id));
    expect(placed).toEqual(starters);
  });

  it('writes every name and hint with typographic quotes', () => {
    const texts = [...contentCatalog.cats.flatMap((c) => [c.name, c.hint ?? '']), ...contentCatalog.furniture.map((f) => f.name)];
    expect(texts.filter((text) => /['"]/.test(text))).toEqual([]);
  });

  const cats = [...catCatalog];
  const furniture = [...furnitureCatalog];
  it.each([
    ['a cat and a piece share an id', [...cats, { ...cats[1]!, id: 'rug' }], furniture, 'duplicate content id: rug'],
    [
      'requires names no piece',
      [...cats, { ...cats[1]!, id: 'zed', requires: ['hammock'] }],
      furniture,
      'zed requires unknown furniture: hammock',
    ],
    [
      'unknown season on a piece',
      cats,
      [...furniture, { ...furniture[0]!, id: 'x', season: 'monsoon' }],
      'furniture x: season: unknown season',
    ],
    ['a negative price', cats, [...furniture, { ...furniture[0]!, id: 'x', price: -1 }], 'furniture x: price'],
    ['an empty requires list', [...cats, { ...cats[1]!, id: 'zed', requires: [] }], furniture, 'cat zed: requires'],
    ['a blank credit', [...cats, { ...cats[1]!, id: 'zed', designedBy: '   ' }], furniture, 'cat zed: designedBy'],
  ])('%s fails the start-up check', (_name, c, f, message) => {
    expect(() => validateContent(c, f)).toThrow(message);
  });

  it('drops keys a row does not define', () => {
    const got = validateContent([{ ...cats[0]!, sparkle: 1 }], furniture);
    expect('sparkle' in got.cats[0]!).toBe(false);
  });
});

describe('lookups', () => {
  it.each([
    ['own cat name falls back to the id', () => catDisplayName('own-1'), 'own-1'],
    ['catalogue name', () => catDisplayName('pepper'), 'Pepper'],
    ['nami loves her yarn basket', () => toyLove('nami', 'yarn_basket'), 1],
    ['nami, other toys', () => toyLove('nami', 'scratching_post'), 0.35],
    ['a rug is no toy', () => toyLove('nami', 'rug'), 0],
    ['biscuit and yarn match', () => toyLove('biscuit', 'yarn_ball'), 0.65],
    ['biscuit and the mouse', () => toyLove('biscuit', 'toy_mouse'), 0.35],
    ['an own cat loves every toy a bit', () => toyLove('own-1', 'feather_wand'), 0.35],
    ['benji loves play', () => lovesPlay('benji'), true],
    ['an unknown cat does not', () => lovesPlay('own-1'), false],
    ['a tunnel holds one cat', () => toySlots('play_tunnel'), 1],
    ['a yarn ball holds two', () => toySlots('yarn_ball'), 2],
  ])('%s', (_name, look, expected) => {
    expect(look()).toBe(expected);
  });

  it('adds quirk weights to a copy of the behaviour table', () => {
    const before = structuredClone(behaviourTable);
    const nami = behaviourTableFor(catQuirksOf('nami'));
    expect(nami.idle!.next).toEqual({ walk: 5, sit: 3, stretch: 1, sleep: 1, roll: 1.2 });
    expect(nami.sit!.next.roll).toBe(1);
    expect(behaviourTable).toEqual(before);
    expect(behaviourTableFor(catQuirksOf('benji'))).toBe(behaviourTable);
  });
});

describe('grantFounderOutfit', () => {
  it.each([
    ['nami gets the collar in its default colour', 'nami', 'rose', {}, { neck: 'tag_collar' }, undefined],
    ['benji gets the bonnet in pink', 'benji', 'white-petal', {}, { head: 'petal_bonnet' }, { petal_bonnet: 'pink-petal' }],
    ['a taken slot stays as it was', 'nami', 'rose', { neck: 'bow_tie' }, { neck: 'bow_tie' }, undefined],
  ])('%s', (_name, catId, defaultVariant, worn, outfit, colours) => {
    const save = newSave(0);
    save.cats[catId] = { ...newCatState('x'), outfit: { ...worn } };
    expect(grantFounderOutfit(save, catId, defaultVariant)).toBe(true);
    expect(save.cats[catId]!.outfit).toEqual(outfit);
    expect(save.cats[catId]!.outfitColors).toEqual(colours);
    expect(save.ownedOutfits).toHaveLength(1);
  });

  it('refuses a cat without a founder outfit or a state', () => {
    const save = newSave(0);
    expect(grantFounderOutfit(save, 'mochi', undefined)).toBe(false);
    expect(grantFounderOutfit(save, 'nami', 'rose')).toBe(false);
  });
});

describe('meetingAction', () => {
  const body = (id: string, x: number, dir: 1 | -1, walking = true): MeetingBody => ({ id, x, dir, walking });
  it.each([
    ['larger id sits on a low roll', body('b', 0, 1), [body('a', 18, -1)], 0.1, 'sit'],
    ['larger id turns on a high roll', body('b', 0, 1), [body('a', 18, -1)], 0.9, 'turn'],
    ['smaller id keeps going', body('a', 0, 1), [body('b', 18, -1)], 0.1, 'none'],
    ['close to a cat that does not walk', body('a', 0, 1), [body('b', 15, 1, false)], 0.5, 'turn'],
    ['facing away', body('a', 0, -1), [body('b', 15, 1, false)], 0.5, 'none'],
    ['itself is skipped', body('a', 0, 1), [body('a', 0, 1)], 0.5, 'none'],
    ['not walking', body('a', 0, 1, false), [body('b', 5, -1)], 0.5, 'none'],
  ])('%s', (_name, cat, others, roll, expected) => {
    expect(meetingAction(cat, others, roll)).toBe(expected);
  });
});
