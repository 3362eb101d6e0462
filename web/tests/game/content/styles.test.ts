import { describe, expect, it } from 'vitest';
import { roomPalette } from '../../../src/stage/palette';
import {
  defaultStyle,
  normalizeStyle,
  sameStyle,
  styleById,
  styleCatalog,
  styleLabel,
  styleRoomColours,
} from '../../../src/game/content/styles';

const room = roomPalette();

describe('style catalogue', () => {
  it.each([
    ['30 choices', () => styleCatalog.length, 30],
    ['brick under paper', () => styleById('paper:brick')?.price, 200],
    ['brick under the slot name', () => styleById('wallpaper:brick'), undefined],
    ['sage wall chips', () => styleById('wall:sage')?.swatch.join(' '), '#dfe3c2 #c9c19b'],
    ['pastel floor chips', () => styleById('floor:pastel')?.swatch.length, 4],
    ['ledger label', () => styleLabel(styleById('paper:brick')!), 'Wallpaper: Brick'],
    ['typographic blurb', () => styleById('paper:fish')?.blurb, 'Every cat’s favourite wallpaper.'],
  ])('%s', (_name, look, expected) => {
    expect(look()).toEqual(expected);
  });

  it('normalises unknown keys to the default look', () => {
    expect(normalizeStyle({ wallColor: 'teal', wallpaper: 'brick' })).toEqual({
      wallColor: 'cream',
      wallpaper: 'brick',
      floor: 'planks',
      trim: 'walnut',
    });
    expect(normalizeStyle(undefined)).toEqual(defaultStyle);
    expect(sameStyle(defaultStyle, { ...defaultStyle, trim: 'white' })).toBe(false);
  });
});

describe('styleRoomColours', () => {
  const changed = (style: object) => {
    const got = styleRoomColours(room, style).colors;
    return Object.keys(room).filter((k) => got[k as keyof typeof got] !== room[k as keyof typeof room]);
  };

  it.each([
    ['the default look changes nothing', {}, []],
    ['charcoal trim', { trim: 'charcoal' }, ['rail', 'railShade', 'baseboard', 'baseboardTop']],
    ['oak floor', { floor: 'oak' }, ['plank', 'plankAlt', 'seam']],
    ['checker floor', { floor: 'checker' }, []],
  ])('%s', (_name, style, keys) => {
    expect(changed(style)).toEqual(keys);
  });

  it('returns the checker floor with its cell, and darkens the top line only for midnight', () => {
    expect(styleRoomColours(room, { floor: 'checker' }).floor.cell).toBe(16);
    const midnight = styleRoomColours(room, { wallColor: 'midnight' }).colors;
    expect(midnight.wallTopLine).not.toBe(midnight.wallShade);
    const sage = styleRoomColours(room, { wallColor: 'sage' });
    expect(sage.colors.wallTopLine).toBe(sage.colors.wallShade);
    expect(sage.paint.base).toBe(0xdfe3c2);
    expect(room.wallLight).toBe(0xf4e6cc);
  });
});
