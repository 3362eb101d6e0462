// What viewers may type in chat: "!visit", "!hat" and "!outfit <name>", and
// the outfits a guest may wear (the cheap, everyday part of the catalogue).
import { outfitCatalog, type OutfitDef, type OutfitSlotName } from '../game/content/outfits';

export type ChatCommand = { kind: 'visit' } | { kind: 'hat' } | { kind: 'outfit'; name: string };

/** What a guest wears: slot → outfit id. */
export type GuestOutfit = Partial<Record<OutfitSlotName, string>>;

const COMMAND_MAX = 200;
const OUTFIT_NAME_MAX = 40;
const GUEST_PRICE_MAX = 120;

export const COMMAND_LIST: readonly string[] = ['!visit', '!hat', '!outfit <name>'];

export function parseCommand(text: string): ChatCommand | null {
  const trimmed = text.trim();
  if (!trimmed.startsWith('!') || trimmed.length > COMMAND_MAX) return null;
  const [first, ...rest] = trimmed.split(/\s+/);
  switch (first!.toLowerCase()) {
    case '!visit':
      return { kind: 'visit' };
    case '!hat':
      return { kind: 'hat' };
    case '!outfit':
      return { kind: 'outfit', name: rest.join(' ').slice(0, OUTFIT_NAME_MAX) };
    default:
      return null;
  }
}

export function guestWardrobe(catalog: readonly OutfitDef[] = outfitCatalog): OutfitDef[] {
  return catalog.filter((o) => o.grant === undefined && o.price <= GUEST_PRICE_MAX);
}

const OFF_WORDS = new Set(['off', 'none', 'remove']);

const outfitKey = (text: string) =>
  text
    .toLowerCase()
    .replace(/['\u2018\u2019]/g, '')
    .replace(/[^a-z0-9]/g, '');

/** The outfit a viewer names ("off" takes everything off): exact id or name first, then a part of one. */
export function findOutfit(name: string, wardrobe: readonly OutfitDef[]): OutfitDef | 'off' | null {
  const key = outfitKey(name);
  if (key === '') return null;
  if (OFF_WORDS.has(key)) return 'off';
  const exact = wardrobe.find((o) => outfitKey(o.id) === key || outfitKey(o.name) === key);
  if (exact) return exact;
  if (key.length < 3) return null;
  return wardrobe.find((o) => outfitKey(o.name).includes(key) || outfitKey(o.id).includes(key)) ?? null;
}

/** The head outfit after `current` in catalogue order, wrapping; the first when `current` is none or no hat. */
export function nextHat(current: string | undefined, wardrobe: readonly OutfitDef[]): OutfitDef | null {
  const hats = wardrobe.filter((o) => o.slot === 'head');
  const at = hats.findIndex((o) => o.id === current);
  return hats[at < 0 ? 0 : (at + 1) % hats.length] ?? null;
}
