// The fixed set of named sprite colours. Everything drawn from code (room
// shell, placeholders, effects, icons) and every cat coat recolouring picks
// its colours from here. Imports nothing from the renderer or the DOM: the
// game rules use it too.
import type { RoomPalette } from '../game/content/roomPalette';

export type { RoomPalette };

export interface PaletteEntry {
  readonly name: string;
  readonly hex: string;
}

const HEX = /^#[0-9a-fA-F]{6}$/;

// Order matters: lookups take the first matching entry.
const RAW: readonly PaletteEntry[] = [
  { name: 'sprite-outline', hex: '#1E1A1E' },
  { name: 'sprite-white', hex: '#F2F1F4' },
  { name: 'sprite-white-shade', hex: '#C9C7D1' },
  { name: 'sprite-pink', hex: '#E39A9A' },
  { name: 'sprite-pink-deep', hex: '#C97878' },
  { name: 'sprite-eye-green', hex: '#5FAE4E' },
  { name: 'sprite-eye-yellow', hex: '#C9C04A' },
  { name: 'sprite-tabby-light', hex: '#8B7B6E' },
  { name: 'sprite-tabby', hex: '#6B5A4A' },
  { name: 'sprite-tabby-dark', hex: '#3F342C' },
  { name: 'sprite-ginger-light', hex: '#F0B27A' },
  { name: 'sprite-ginger', hex: '#E09A5C' },
  { name: 'sprite-ginger-dark', hex: '#9A6A44' },
  { name: 'sprite-tortie-red', hex: '#9A5A2C' },
  { name: 'sprite-tortie-dark', hex: '#3A2A22' },
  { name: 'sprite-grey-light', hex: '#A3A3AB' },
  { name: 'sprite-grey', hex: '#7A7A82' },
  { name: 'sprite-grey-dark', hex: '#4E4E56' },
  { name: 'sprite-black', hex: '#26222A' },
  { name: 'sprite-cream', hex: '#F2C9A0' },
  { name: 'sprite-flower', hex: '#F2A3B8' },
  { name: 'sprite-rose', hex: '#E07A7A' },
  { name: 'sprite-wood', hex: '#7A5238' },
  { name: 'sprite-wood-dark', hex: '#4F3424' },
  { name: 'sprite-sage', hex: '#A9B47A' },
  { name: 'sprite-sage-dark', hex: '#7F8B59' },
  { name: 'sprite-wall-cream', hex: '#F4E6CC' },
  { name: 'sprite-wall-shade', hex: '#DCC4A3' },
  { name: 'sprite-wall-dark', hex: '#B89A7C' },
  { name: 'sprite-wood-light', hex: '#BC7A4A' },
  { name: 'sprite-glass', hex: '#9DBAC4' },
  { name: 'sprite-leaf-dark', hex: '#3F7044' },
];

/** Keeps only well-formed entries, so lookups never meet a broken colour. */
export function validPaletteEntries(entries: readonly unknown[]): PaletteEntry[] {
  const out: PaletteEntry[] = [];
  for (const e of entries) {
    if (typeof e !== 'object' || e === null) continue;
    const { name, hex } = e as { name?: unknown; hex?: unknown };
    if (typeof name !== 'string' || typeof hex !== 'string' || !HEX.test(hex)) continue;
    out.push({ name, hex });
  }
  return out;
}

export const spritePalette: readonly PaletteEntry[] = Object.freeze(validPaletteEntries(RAW));

/** "#RRGGBB" → 0xRRGGBB (either letter case). */
export function hexColour(hex: string): number {
  return parseInt(hex.slice(1), 16);
}

/** The colour of the palette entry called `name` (with or without the "sprite-" prefix). */
export function namedColour(name: string, palette: readonly PaletteEntry[] = spritePalette): number | undefined {
  const full = name.startsWith('sprite-') ? name : `sprite-${name}`;
  const e = palette.find((p) => p.name === full);
  return e ? hexColour(e.hex) : undefined;
}

/** Magenta makes a missing colour visible in the art instead of failing. */
export const MISSING_COLOUR = 0xff00ff;

export function paletteColour(
  patterns: readonly (RegExp | string)[],
  fallbackName: string,
  palette: readonly PaletteEntry[] = spritePalette,
  missing: number = MISSING_COLOUR,
): number {
  for (const p of patterns) {
    const re = typeof p === 'string' ? new RegExp(p) : p;
    const hit = palette.find((e) => re.test(e.name));
    if (hit) return hexColour(hit.hex);
  }
  const fb = palette.find((e) => e.name === fallbackName);
  return fb ? hexColour(fb.hex) : missing;
}

export function roomPalette(palette: readonly PaletteEntry[] = spritePalette): RoomPalette {
  const c = (patterns: string[], fallback: string) => paletteColour(patterns, fallback, palette);
  const sage = c(['sage(?!.*(dark|shade|deep))', 'sage', 'moss|olive'], 'sprite-eye-green');
  const sageDark = c(['sage.*(dark|shade|deep)', 'moss.*dark'], 'sprite-tabby');
  const hasSage = palette.some((e) => /sage/.test(e.name));
  return {
    outline: c([], 'sprite-outline'),
    wallLight: c(['wall.*(cream|light)(?!.*shade)', 'cream.*wall', '^wall$', 'iso-wall(?!.*shade)'], 'sprite-cream'),
    wallShade: c(['wall.*(shade|dark|shadow)', 'cream.*shade'], 'sprite-ginger-light'),
    wallTopLine: c(['wall.*(shade|dark|shadow)'], 'sprite-ginger-light'),
    cap: c(['trim(?!.*shade)', 'wall.*cap', 'cream.*light'], 'sprite-white'),
    capShade: c(['trim.*shade', 'wall.*cream'], 'sprite-white-shade'),
    endFace: c(['wall.*dark', 'wall.*(shade|shadow)'], 'sprite-ginger-light'),
    wainscotL: hasSage ? sage : c([], 'sprite-ginger'),
    wainscotR: hasSage ? sageDark : c([], 'sprite-ginger-dark'),
    wainscotLine: hasSage ? sageDark : c([], 'sprite-ginger-dark'),
    wainscotLineR: hasSage ? c(['leaf.*dark'], 'sprite-tabby') : c([], 'sprite-wood'),
    rail: c([], 'sprite-wood'),
    railShade: c([], 'sprite-wood-dark'),
    baseboard: c([], 'sprite-wood'),
    baseboardTop: c([], 'sprite-wood-dark'),
    plank: c(['floor(?!.*(dark|shade|alt))', 'plank(?!.*(dark|shade|alt))', 'wood-light'], 'sprite-ginger'),
    plankAlt: c(['floor.*(alt|light)', 'plank.*(alt|light)'], 'sprite-ginger-dark'),
    seam: c(['floor.*(dark|shade)', 'plank.*(dark|shade)'], 'sprite-wood'),
    slabL: c([], 'sprite-wood'),
    slabR: c([], 'sprite-wood-dark'),
    slabLip: c([], 'sprite-ginger-dark'),
    grid: c([], 'sprite-wood-dark'),
    sage,
    glass: c(['glass(?!.*(light|hi))', 'sky|blue(?!.*light)'], 'sprite-grey-light'),
    glassLight: c(['glass.*(light|hi)', 'blue.*light'], 'sprite-white'),
    valid: c(['sage(?!.*(dark|shade|deep))'], 'sprite-eye-green'),
    invalid: c([], 'sprite-rose'),
    highlight: c([], 'sprite-white'),
    wood: c([], 'sprite-wood'),
    woodDark: c([], 'sprite-wood-dark'),
  };
}
