import { describe, expect, it } from 'vitest';
import { hexColour, paletteColour, roomPalette, spritePalette, validPaletteEntries } from '../../src/stage/palette';

describe('sprite palette', () => {
  it('keeps all 32 entries and drops malformed ones', () => {
    expect(spritePalette).toHaveLength(32);
    expect(
      validPaletteEntries([
        { name: 'a', hex: '#12345' },
        { name: 3, hex: '#123456' },
        { name: 'b', hex: '#abcdef' },
      ]),
    ).toEqual([{ name: 'b', hex: '#abcdef' }]);
  });

  it('reads hex in either case', () => {
    expect(hexColour('#F2F1F4')).toBe(0xf2f1f4);
    expect(hexColour('#f2f1f4')).toBe(0xf2f1f4);
  });

  it.each([
    ['first pattern wins over list order', ['wall.*dark', 'wall.*(shade|shadow)'], 'sprite-ginger-light', 0xb89a7c],
    ['fallback by exact name', [], 'sprite-wood', 0x7a5238],
    ['missing fallback gives magenta', [], 'sprite-nope', 0xff00ff],
  ] as const)('paletteColour: %s', (_n, patterns, fb, want) => {
    expect(paletteColour([...patterns], fb)).toBe(want);
  });

  it('room palette with the built-in colours', () => {
    const r = roomPalette();
    expect(Object.keys(r)[0]).toBe('outline');
    expect(r).toMatchObject({
      wallLight: 0xf4e6cc,
      wallShade: 0xdcc4a3,
      endFace: 0xb89a7c,
      capShade: 0xf4e6cc,
      wainscotL: 0xa9b47a,
      wainscotR: 0x7f8b59,
      wainscotLineR: 0x3f7044,
      plank: 0xbc7a4a,
      plankAlt: 0x9a6a44,
      glass: 0x9dbac4,
      glassLight: 0xf2f1f4,
      valid: 0xa9b47a,
      invalid: 0xe07a7a,
    });
  });

  it('room palette without any sage colour falls back to gingers and wood', () => {
    const r = roomPalette(spritePalette.filter((e) => !e.name.includes('sage')));
    expect(r.wainscotL).toBe(0xe09a5c);
    expect(r.wainscotR).toBe(0x9a6a44);
    expect(r.wainscotLine).toBe(0x9a6a44);
    expect(r.wainscotLineR).toBe(0x7a5238);
    expect(r.sage).toBe(0x5fae4e);
    expect(r.valid).toBe(0x5fae4e);
  });
});
