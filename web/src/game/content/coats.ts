// The coat model of own cats: the choices, which combinations exist, their names,
// and the recipe that recolours one of five base sheets into the chosen coat.
import { messageText, textLocale as contentLocale } from '../../core/i18n/port';

export const coatPatterns = ['tabby', 'tuxedo', 'calico', 'colourpoint', 'solid'] as const;
export const coatColours = ['black', 'white', 'grey', 'silver', 'cream', 'ginger', 'brown'] as const;
export const whiteAmounts = ['none', 'some', 'lots'] as const;
export const eyeColours = ['green', 'gold', 'blue', 'amber'] as const;

export type CoatPattern = (typeof coatPatterns)[number];
export type CoatColour = (typeof coatColours)[number];
export type WhiteAmount = (typeof whiteAmounts)[number];
export type EyeColour = (typeof eyeColours)[number];

export interface Coat {
  pattern: CoatPattern;
  color: CoatColour;
  white: WhiteAmount;
  eyes: EyeColour;
}

export const defaultCoat: Readonly<Coat> = Object.freeze({ pattern: 'tabby', color: 'ginger', white: 'none', eyes: 'green' });

/** Allowed colours per pattern; the first is the fallback. */
export const coatColoursByPattern: Readonly<Record<CoatPattern, readonly CoatColour[]>> = {
  tabby: ['brown', 'grey', 'silver', 'ginger', 'cream'],
  tuxedo: ['black', 'grey', 'brown', 'ginger', 'cream'],
  calico: ['black', 'grey', 'brown'],
  colourpoint: ['black', 'brown', 'grey', 'silver', 'ginger', 'cream'],
  solid: ['black', 'white', 'grey', 'brown', 'ginger', 'cream'],
};

export function whiteOptions(pattern: CoatPattern, colour: CoatColour): WhiteAmount[] {
  if ((pattern === 'tabby' || pattern === 'solid') && colour !== 'white') return [...whiteAmounts];
  return [];
}

export function normalizeCoat(coat: Coat): Coat {
  const allowed = coatColoursByPattern[coat.pattern];
  const color = allowed.includes(coat.color) ? coat.color : allowed[0]!;
  const white = whiteOptions(coat.pattern, color).includes(coat.white) ? coat.white : 'none';
  return { pattern: coat.pattern, color, white, eyes: coat.eyes };
}

const oneOf = <T extends string>(list: readonly T[], v: unknown): v is T => list.includes(v as T);

export function parseCoat(value: unknown): Coat | undefined {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return undefined;
  const v = value as Record<string, unknown>;
  if (!oneOf(coatPatterns, v.pattern) || !oneOf(coatColours, v.color) || !oneOf(eyeColours, v.eyes)) return undefined;
  let white: WhiteAmount = 'none';
  if (v.white !== undefined) {
    if (!oneOf(whiteAmounts, v.white)) return undefined;
    white = v.white;
  }
  return normalizeCoat({ pattern: v.pattern, color: v.color, white, eyes: v.eyes });
}

export function coatKey(coat: Coat): string {
  const c = normalizeCoat(coat);
  return `${c.pattern}.${c.color}.${c.white}.${c.eyes}`;
}

// Names and descriptions -------------------------------------------------------

const patternNames: Record<CoatPattern, string> = {
  tabby: 'Tabby',
  tuxedo: 'Tuxedo',
  calico: 'Calico',
  colourpoint: 'Colourpoint',
  solid: 'Solid',
};
const colourNames: Record<CoatColour, string> = {
  black: 'Black',
  white: 'White',
  grey: 'Grey',
  silver: 'Silver',
  cream: 'Cream',
  ginger: 'Ginger',
  brown: 'Brown',
};
const calicoNames: Partial<Record<CoatColour, string>> = {
  black: 'Black & ginger',
  grey: 'Blue & cream',
  brown: 'Brown & ginger',
};
const pointNames: Partial<Record<CoatColour, string>> = {
  black: 'Seal',
  brown: 'Chocolate',
  grey: 'Blue',
  silver: 'Lilac',
  ginger: 'Flame',
  cream: 'Cream',
};
const whiteNames: Record<WhiteAmount, string> = { none: 'None', some: 'Chest', lots: 'Chest & socks' };
const eyeNames: Record<EyeColour, string> = { green: 'Green', gold: 'Gold', blue: 'Blue', amber: 'Amber' };

const descriptions: Record<CoatPattern, string> = {
  tabby: '{white, select, some {{c} tabby with a white chest} lots {{c} tabby with a white chest and socks} other {{c} tabby}}',
  solid: '{white, select, some {{c} cat with a white chest} lots {{c} cat with a white chest and socks} other {{c} cat}}',
  tuxedo: '{color, select, black {tuxedo} other {{c} and white tuxedo}}',
  calico: '{color, select, black {calico} other {calico ({c})}}',
  colourpoint: '{c} point',
};

export function coatPatternName(pattern: CoatPattern): string {
  return messageText(`coat.pattern.${pattern}`, patternNames[pattern]);
}

export function coatPatternShortName(pattern: CoatPattern): string {
  return pattern === 'colourpoint' ? messageText('coat.patternShort.colourpoint', 'Points') : coatPatternName(pattern);
}

export function coatColourName(pattern: CoatPattern, colour: CoatColour): string {
  if (pattern === 'calico' && calicoNames[colour]) return messageText(`coat.color.calico.${colour}`, calicoNames[colour]);
  if (pattern === 'colourpoint' && pointNames[colour]) return messageText(`coat.color.colourpoint.${colour}`, pointNames[colour]);
  return messageText(`coat.color.${colour}`, colourNames[colour]);
}

export function coatWhiteName(white: WhiteAmount): string {
  return messageText(`coat.white.${white}`, whiteNames[white]);
}

export function coatEyeName(eyes: EyeColour): string {
  return messageText(`coat.eye.${eyes}`, eyeNames[eyes]);
}

export function describeCoat(coat: Coat): string {
  const c = normalizeCoat(coat);
  const colour = coatColourName(c.pattern, c.color).toLocaleLowerCase(contentLocale());
  return messageText(`coat.desc.${c.pattern}`, descriptions[c.pattern], { white: c.white, color: c.color, c: colour });
}

// Recolouring ------------------------------------------------------------------

interface Fur {
  base: string;
  dark: string;
  light: string;
}

export const furColours: Readonly<Record<CoatColour, Fur>> = {
  black: { base: 'black', dark: 'outline', light: 'grey-dark' },
  white: { base: 'white', dark: 'white-shade', light: 'white' },
  grey: { base: 'grey', dark: 'grey-dark', light: 'grey-light' },
  silver: { base: 'white-shade', dark: 'grey-dark', light: 'white' },
  cream: { base: 'cream', dark: 'ginger-light', light: 'wall-cream' },
  ginger: { base: 'ginger', dark: 'ginger-dark', light: 'ginger-light' },
  brown: { base: 'tabby', dark: 'tabby-dark', light: 'tabby-light' },
};

export const calicoColours: Readonly<Partial<Record<CoatColour, { a: string; b: string }>>> = {
  black: { a: 'black', b: 'ginger' },
  grey: { a: 'grey', b: 'cream' },
  brown: { a: 'tabby-dark', b: 'ginger' },
};

export const pointColours: Readonly<Partial<Record<CoatColour, { points: string; body: string; light: string }>>> = {
  black: { points: 'tortie-dark', body: 'cream', light: 'wall-cream' },
  brown: { points: 'tabby', body: 'wall-cream', light: 'white' },
  grey: { points: 'grey-dark', body: 'white', light: 'white' },
  silver: { points: 'grey', body: 'white', light: 'white' },
  ginger: { points: 'ginger', body: 'wall-cream', light: 'white' },
  cream: { points: 'ginger-light', body: 'wall-cream', light: 'white' },
};

export const eyePaletteColours: Readonly<Record<EyeColour, string>> = {
  green: 'eye-green',
  gold: 'eye-yellow',
  blue: 'glass',
  amber: 'ginger',
};

/** Each pattern recolours one catalogue cat's sheet; these are that sheet's own colours. */
export const coatBaseSheets = {
  tabby: { sheet: 'mochi', base: 'grey', dark: 'grey-dark', light: 'grey-light', eye: 'eye-green' },
  solid: { sheet: 'smoke', base: 'grey-dark', dark: 'black', light: 'grey', eye: 'eye-yellow' },
  tuxedo: { sheet: 'pepper-test', base: 'black', eye: 'eye-yellow' },
  calico: { sheet: 'biscuit', a: 'black', b: 'ginger', eye: 'eye-green' },
  colourpoint: { sheet: 'latte', body: 'cream', light: 'wall-cream', points: 'tabby-dark', eye: 'glass' },
} as const;

export function coatSwatch(pattern: CoatPattern, colour: CoatColour): string[] {
  if (pattern === 'calico') {
    const k = calicoColours[colour] ?? calicoColours.black!;
    return [k.a, k.b];
  }
  if (pattern === 'colourpoint') {
    const p = pointColours[colour] ?? pointColours.black!;
    return [p.body, p.points];
  }
  return [furColours[colour].base];
}

export interface CoatRecipe {
  sheet: string;
  /** Palette name (without the "sprite-" prefix) → palette name. */
  swaps: Record<string, string>;
  fur: string[];
  socks: boolean;
}

export interface ResolvedCoatRecipe {
  swaps: Map<number, number>;
  fur: Set<number>;
  socks?: number;
}

export function coatRecipe(coat: Coat): CoatRecipe {
  const c = normalizeCoat(coat);
  const e = eyePaletteColours[c.eyes];
  const f = furColours[c.color];
  switch (c.pattern) {
    case 'tabby':
    case 'solid': {
      const s = coatBaseSheets[c.pattern];
      return {
        sheet: s.sheet,
        swaps: { [s.base]: f.base, [s.dark]: f.dark, [s.light]: c.white === 'none' ? f.light : 'white', [s.eye]: e },
        fur: [s.base, s.dark, s.light],
        socks: c.white === 'lots',
      };
    }
    case 'tuxedo':
      return { sheet: coatBaseSheets.tuxedo.sheet, swaps: { black: f.base, 'eye-yellow': e }, fur: ['black'], socks: false };
    case 'calico': {
      const k = calicoColours[c.color]!;
      return {
        sheet: coatBaseSheets.calico.sheet,
        swaps: { black: k.a, ginger: k.b, 'eye-green': e },
        fur: ['black', 'ginger'],
        socks: false,
      };
    }
    case 'colourpoint': {
      const p = pointColours[c.color]!;
      return {
        sheet: coatBaseSheets.colourpoint.sheet,
        swaps: { cream: p.body, 'wall-cream': p.light, 'tabby-dark': p.points, glass: e },
        fur: ['cream', 'wall-cream', 'tabby-dark'],
        socks: false,
      };
    }
  }
}

export function resolveCoatRecipe(
  recipe: CoatRecipe,
  palette: ReadonlyMap<string, number> | Record<string, number>,
): ResolvedCoatRecipe {
  const look = (name: string): number => {
    const got = palette instanceof Map ? palette.get(name) : (palette as Record<string, number>)[name];
    if (got === undefined) throw new Error(`coat: no palette colour "${name}"`);
    return got;
  };
  const swaps = new Map<number, number>();
  for (const [from, to] of Object.entries(recipe.swaps)) swaps.set(look(from), look(to));
  const fur = new Set(recipe.fur.map(look));
  const resolved: ResolvedCoatRecipe = { swaps, fur };
  if (recipe.socks) resolved.socks = look('white');
  return resolved;
}

/** A recoloured copy; every test reads the input as it was before any change. */
export function recolourPixels(
  rgba: Uint8Array | Uint8ClampedArray,
  width: number,
  height: number,
  cellWidth: number,
  cellHeight: number,
  resolved: ResolvedCoatRecipe,
): Uint8ClampedArray {
  const out = new Uint8ClampedArray(rgba);
  const rgbAt = (i: number): number => (rgba[i]! << 16) | (rgba[i + 1]! << 8) | rgba[i + 2]!;
  const put = (i: number, rgb: number): void => {
    out[i] = (rgb >> 16) & 255;
    out[i + 1] = (rgb >> 8) & 255;
    out[i + 2] = rgb & 255;
  };
  for (let i = 0; i < width * height * 4; i += 4) {
    if (rgba[i + 3]! === 0) continue;
    const to = resolved.swaps.get(rgbAt(i));
    if (to !== undefined) put(i, to);
  }
  if (resolved.socks === undefined || cellWidth <= 0 || cellHeight <= 0) return out;
  const isFur = (x: number, y: number): boolean => {
    const i = (y * width + x) * 4;
    return rgba[i + 3]! > 0 && resolved.fur.has(rgbAt(i));
  };
  for (let cy = 0; cy + cellHeight <= height; cy += cellHeight) {
    for (let cx = 0; cx + cellWidth <= width; cx += cellWidth) {
      for (let x = cx; x < cx + cellWidth; x++) {
        let lowest = -1;
        for (let y = cy + cellHeight - 1; y >= cy; y--) {
          if (isFur(x, y)) {
            lowest = y;
            break;
          }
        }
        if (lowest < 0 || lowest < cy + cellHeight - 5) continue;
        for (let y = lowest; y >= lowest - 1 && y >= cy && isFur(x, y); y--) put((y * width + x) * 4, resolved.socks);
      }
    }
  }
  return out;
}

// Own-cat ids and names --------------------------------------------------------

export const ownCatIdPattern = /^own-[1-9]\d?$/;

export function isOwnCatId(id: string): boolean {
  return ownCatIdPattern.test(id);
}

// Control characters are exactly what this strips from player-written names.
const HIDDEN_CHARS = /[\u0000-\u001F\u007F-\u009F\u200B-\u200F\u202A-\u202E\u2060-\u2069\uFEFF]/g;

export const catNameMaxCodePoints = 16;

/** A cleaned display name, or undefined when nothing readable remains. */
export function sanitizeCatName(value: unknown): string | undefined {
  if (typeof value !== 'string') return undefined;
  const spaced = value.replace(HIDDEN_CHARS, '').replace(/\s+/gu, ' ').trim();
  const kept = Array.from(spaced).slice(0, catNameMaxCodePoints).join('').trim();
  return kept === '' ? undefined : kept;
}
