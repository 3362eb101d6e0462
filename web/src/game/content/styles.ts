// Café styles: four slots of choices, the default look, and the repainting of the
// room's colour table for a chosen look.
import { z } from 'zod';
import type { RoomPalette } from './roomPalette';
import type { CafeStyle } from '../save/cafe';
import { parseRows } from './check';

export const styleSlots = ['wallColor', 'wallpaper', 'floor', 'trim'] as const;
export type StyleSlot = (typeof styleSlots)[number];

export const styleSlotInfo: Readonly<Record<StyleSlot, { prefix: string; label: string }>> = {
  wallColor: { prefix: 'wall', label: 'Wall colour' },
  wallpaper: { prefix: 'paper', label: 'Wallpaper' },
  floor: { prefix: 'floor', label: 'Floor' },
  trim: { prefix: 'trim', label: 'Trim' },
};

export const defaultStyle: Readonly<CafeStyle> = Object.freeze({
  wallColor: 'cream',
  wallpaper: 'plain',
  floor: 'planks',
  trim: 'walnut',
});

const lowerHex = z.string().regex(/^#[0-9a-f]{6}$/);

export const StyleDefSchema = z.object({
  id: z.string().regex(/^(wall|paper|floor|trim):[a-z0-9_-]+$/),
  slot: z.enum(styleSlots),
  key: z.string().min(1),
  name: z.string().min(1),
  price: z.number().int().min(0),
  blurb: z.string().min(1),
  swatch: z.array(lowerHex).min(1).max(4),
});

export type StyleDef = z.infer<typeof StyleDefSchema>;

export interface WallPaint {
  base: number;
  ink: number;
  accent: number;
  leaf: number;
  deep: number;
  deepShade: number;
}

export const wallPaints: Readonly<Record<string, WallPaint>> = {
  cream: { base: 0xf4e6cc, ink: 0xe9d6b6, accent: 0xd9a98a, leaf: 0xa9b47a, deep: 0xa9b47a, deepShade: 0x7f8b59 },
  blush: { base: 0xf4dcd2, ink: 0xecc8bc, accent: 0xd99a94, leaf: 0x9fae78, deep: 0xc99286, deepShade: 0xa06e64 },
  butter: { base: 0xf6e7b4, ink: 0xecd696, accent: 0xd6ac62, leaf: 0x9aa86a, deep: 0xc9935a, deepShade: 0x9a6a44 },
  sage: { base: 0xdfe3c2, ink: 0xcfd5ab, accent: 0x9aa476, leaf: 0x6f8a52, deep: 0x8f9a64, deepShade: 0x6a7448 },
  sky: { base: 0xd8e6e6, ink: 0xc2d6d9, accent: 0x8eacb6, leaf: 0x86a07a, deep: 0x8aa6b0, deepShade: 0x67808c },
  lilac: { base: 0xe4dbea, ink: 0xd3c6de, accent: 0xa996bd, leaf: 0x93a47e, deep: 0x9e8cb4, deepShade: 0x77688c },
  clay: { base: 0xecc3a6, ink: 0xe2ae8e, accent: 0xb87250, leaf: 0x7f8b59, deep: 0xa8643f, deepShade: 0x7e4a30 },
  midnight: { base: 0x4d5170, ink: 0x585d7e, accent: 0xc9a98a, leaf: 0x8f9a64, deep: 0x343750, deepShade: 0x272940 },
};

export const trims: Readonly<Record<string, { main: number; dark: number }>> = {
  walnut: { main: 0x7a5238, dark: 0x4f3424 },
  white: { main: 0xf2f1f4, dark: 0xc9c7d1 },
  honey: { main: 0xbc7a4a, dark: 0x9a6a44 },
  sage: { main: 0xa9b47a, dark: 0x7f8b59 },
  rose: { main: 0xc97878, dark: 0x9a5a5a },
  charcoal: { main: 0x4e4e56, dark: 0x26222a },
};

export type FloorKind = 'planks' | 'checker' | 'tiles' | 'herringbone' | 'carpet' | 'stone';

export interface FloorStyle {
  kind: FloorKind;
  a: number;
  b: number;
  line: number;
  cell?: number;
  extra: readonly number[];
}

export const floors: Readonly<Record<string, FloorStyle>> = {
  planks: { kind: 'planks', a: 0xe09a5c, b: 0x9a6a44, line: 0x7a5238, extra: [] },
  oak: { kind: 'planks', a: 0xe2bf8c, b: 0xd2a874, line: 0xa67a52, extra: [] },
  checker: { kind: 'checker', a: 0xf0e4cc, b: 0xbdb5ae, line: 0x9a938e, cell: 16, extra: [] },
  terracotta: { kind: 'tiles', a: 0xcf8058, b: 0xc47852, line: 0xdcb08c, cell: 32, extra: [] },
  herringbone: { kind: 'herringbone', a: 0xc68e5c, b: 0xb98352, line: 0x8a5e40, extra: [] },
  carpet: { kind: 'carpet', a: 0xc28a88, b: 0xb07a78, line: 0x9a6664, extra: [] },
  stone: { kind: 'stone', a: 0xb4b1b6, b: 0xa5a2aa, line: 0x7a7a82, extra: [0xbdb8b4] },
  pastel: { kind: 'tiles', a: 0xcfe3cc, b: 0xf2d6d4, line: 0xf7f0e4, cell: 16, extra: [0xf3e7bc, 0xd3e3e8] },
};

export const brickColours = Object.freeze({ a: 0xc27a5c, b: 0xb06c50 });
export const panelColours = Object.freeze({ a: 0xc48a58, groove: 0x9a6a44, rail: 0x7a5238, railTop: 0xbc7a4a });

/** Multiplies each channel by its factor, rounding half up and capping at 255. */
export function scaleColour(colour: number, fr: number, fg: number, fb: number): number {
  const ch = (shift: number, f: number): number => Math.min(255, Math.floor(((colour >> shift) & 255) * f + 0.5));
  return (ch(16, fr) << 16) | (ch(8, fg) << 8) | ch(0, fb);
}

export const rightWallShade = (colour: number): number => scaleColour(colour, 0.902, 0.852, 0.799);
export const shadeColour = (colour: number): number => scaleColour(colour, 0.84, 0.79, 0.76);

const hex = (c: number): string => `#${c.toString(16).padStart(6, '0')}`;

type StyleRow = [StyleSlot, string, string, number, string];

const styleRows: readonly StyleRow[] = [
  ['wallColor', 'cream', 'Cream', 0, 'The original warm cream.'],
  ['wallColor', 'blush', 'Blush', 0, 'A soft strawberry-milk pink.'],
  ['wallColor', 'butter', 'Butter', 50, 'Sunny, like toast at noon.'],
  ['wallColor', 'sage', 'Sage', 60, 'Calm green, good for naps.'],
  ['wallColor', 'sky', 'Sky', 80, 'A pale morning blue.'],
  ['wallColor', 'lilac', 'Lilac', 100, 'Lavender-tea purple.'],
  ['wallColor', 'clay', 'Clay', 120, 'Sun-baked terracotta.'],
  ['wallColor', 'midnight', 'Midnight', 200, 'A deep, cosy after-hours blue.'],
  ['wallpaper', 'plain', 'Plain paint', 0, 'Just the wall colour.'],
  ['wallpaper', 'stripes', 'Stripes', 0, 'Tall soft stripes.'],
  ['wallpaper', 'polka', 'Polka dots', 80, 'Little dots in rows.'],
  ['wallpaper', 'panel', 'Wood panelling', 150, 'Honey boards with a plate rail.'],
  ['wallpaper', 'brick', 'Brick', 200, 'Exposed brick; the paint shows in the mortar.'],
  ['wallpaper', 'botanical', 'Botanical', 250, 'Leafy sprigs all over.'],
  ['wallpaper', 'paw', 'Paw print', 300, 'Someone walked up the wall.'],
  ['wallpaper', 'fish', 'Fish print', 400, 'Every cat’s favourite wallpaper.'],
  ['floor', 'planks', 'Warm planks', 0, 'The original honey boards.'],
  ['floor', 'oak', 'Light oak', 0, 'Pale, airy oak boards.'],
  ['floor', 'checker', 'Checkerboard', 100, 'Classic diner tiles.'],
  ['floor', 'carpet', 'Cozy carpet', 120, 'Soft underpaw.'],
  ['floor', 'terracotta', 'Terracotta', 150, 'Warm clay tiles.'],
  ['floor', 'stone', 'Stone', 200, 'Cool flagstones, staggered.'],
  ['floor', 'herringbone', 'Herringbone', 250, 'Parquet in a zigzag.'],
  ['floor', 'pastel', 'Pastel tiles', 350, 'Mint, blush, butter and sky.'],
  ['trim', 'walnut', 'Walnut', 0, 'The original dark wood.'],
  ['trim', 'white', 'White', 0, 'Crisp painted trim.'],
  ['trim', 'honey', 'Honey', 50, 'Light warm wood.'],
  ['trim', 'sage', 'Sage', 60, 'Painted green.'],
  ['trim', 'rose', 'Rose', 80, 'Painted dusty pink.'],
  ['trim', 'charcoal', 'Charcoal', 100, 'Near-black, very smart.'],
];

function swatchOf(slot: StyleSlot, key: string): number[] {
  const cream = wallPaints.cream!;
  switch (slot) {
    case 'wallColor': {
      const base = wallPaints[key]!.base;
      return [base, rightWallShade(base)];
    }
    case 'wallpaper':
      if (key === 'brick') return [brickColours.a, cream.base];
      if (key === 'panel') return [panelColours.a, panelColours.groove];
      if (key === 'botanical') return [cream.base, cream.leaf];
      if (key === 'plain') return [cream.base];
      if (key === 'stripes' || key === 'polka') return [cream.base, cream.ink];
      return [cream.base, cream.accent];
    case 'floor': {
      const f = floors[key]!;
      return [f.a, f.b, ...f.extra];
    }
    case 'trim':
      return [trims[key]!.main, trims[key]!.dark];
  }
}

export function styleId(slot: StyleSlot, key: string): string {
  return `${styleSlotInfo[slot].prefix}:${key}`;
}

export const styleCatalog: readonly StyleDef[] = parseRows(
  'style',
  StyleDefSchema,
  styleRows.map(([slot, key, name, price, blurb]) => ({
    id: styleId(slot, key),
    slot,
    key,
    name,
    price,
    blurb,
    swatch: swatchOf(slot, key).map(hex),
  })),
);

export function styleById(id: string): StyleDef | undefined {
  return styleCatalog.find((s) => s.id === id);
}

export function stylesForSlot(slot: StyleSlot): StyleDef[] {
  return styleCatalog.filter((s) => s.slot === slot);
}

/** The ledger label of a style purchase, with the English name. */
export function styleLabel(def: StyleDef): string {
  return `${styleSlotInfo[def.slot].label}: ${def.name}`;
}

export function normalizeStyle(style: Partial<CafeStyle> | null | undefined): CafeStyle {
  const pick = (slot: StyleSlot): string => {
    const key = style?.[slot];
    return typeof key === 'string' && styleById(styleId(slot, key)) ? key : defaultStyle[slot];
  };
  return { wallColor: pick('wallColor'), wallpaper: pick('wallpaper'), floor: pick('floor'), trim: pick('trim') };
}

export function sameStyle(a: CafeStyle, b: CafeStyle): boolean {
  return styleSlots.every((slot) => a[slot] === b[slot]);
}

export interface StyledRoomColours {
  colors: RoomPalette;
  wallpaper: string;
  paint: WallPaint;
  floor: FloorStyle;
  starterFloor: boolean;
}

export function styleRoomColours(roomColours: RoomPalette, style: Partial<CafeStyle> | null | undefined): StyledRoomColours {
  const s = normalizeStyle(style);
  const c: RoomPalette = { ...roomColours };
  const p = wallPaints[s.wallColor]!;
  if (s.wallColor !== 'cream') {
    const w = rightWallShade(p.base);
    c.wallLight = p.base;
    c.wallShade = w;
    c.wallTopLine = p.base < 0x808080 ? shadeColour(w) : w;
    c.endFace = shadeColour(w);
    c.wainscotL = p.deep;
    c.wainscotR = p.deepShade;
    c.wainscotLine = p.deepShade;
    c.wainscotLineR = shadeColour(p.deepShade);
  }
  if (s.trim !== 'walnut') {
    const t = trims[s.trim]!;
    c.rail = t.main;
    c.railShade = t.dark;
    c.baseboard = t.main;
    c.baseboardTop = t.dark;
  }
  const f = floors[s.floor]!;
  const starterFloor = s.floor === 'planks';
  if (!starterFloor && f.kind === 'planks') {
    c.plank = f.a;
    c.plankAlt = f.b;
    c.seam = f.line;
  }
  return { colors: c, wallpaper: s.wallpaper, paint: { ...p, base: c.wallLight }, floor: f, starterFloor };
}
